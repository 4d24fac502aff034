// Talks to the built Pulsotrope.vst3 through the bare VST3 interfaces, below JUCE's hosting
// layer, for what that layer does not show: the program list and the raw parameter flags.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The macro is defined only around this include, so the interface declarations come in while the
// includes after it are unaffected.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

namespace
{
using namespace Steinberg;
using namespace pulsotrope::testing;

// The reinterpret_cast relies on a VST3 string unit and JUCE's UTF-16 character being the same
// 16-bit size. The conversion stops at the first zero unit, so an all-zero buffer gives an empty
// string, which the program-name test depends on.
juce::String toJuceString (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** Loads the module and creates its component and controller, connected, as a host does. */
class Vst3InterfaceTest : public ::testing::Test
{
protected:
    // The steps follow the order a host uses: load the module, call ModuleEntry, get the factory,
    // create and initialize the component, create the controller from the class id the component
    // names, then connect the two. A failed ASSERT returns from SetUp and gtest skips the test
    // body. The pointers not yet set stay null, which TearDown checks.
    void SetUp() override
    {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's text
        // rather than partway through a test. RTLD_LOCAL keeps the module's symbols out of the
        // process-wide namespace.
        handle = ::dlopen (PULSOTROPE_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << ::dlerror();

        // Both entry points are looked up by their exported C names. ModuleEntry receives the
        // handle and must succeed before the factory is used.
        auto moduleEntry = reinterpret_cast<bool (*) (void*)> (::dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (::dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (moduleEntry, nullptr);
        ASSERT_NE (getFactory, nullptr);
        ASSERT_TRUE (moduleEntry (handle));

        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        // Only the class whose category is the audio-effect category is created here. The
        // controller is never picked from this list; it comes from the id the component reports.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);

            if (juce::String (info.category) == kVstAudioEffectClass)
            {
                ASSERT_EQ (factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)), kResultOk);
            }
        }

        ASSERT_NE (component, nullptr);
        // A null host context is passed, so nothing the plug-in does here can depend on host
        // callbacks.
        ASSERT_EQ (component->initialize (nullptr), kResultOk);

        TUID controllerId;
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        // Each side is connected to the other, as a host does, so component and controller can
        // message each other. Each queryInterface adds a reference that TearDown releases
        // separately.
        ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint)), kResultOk);
        ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint)), kResultOk);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    // TearDown undoes only what SetUp reached, in reverse. It disconnects both points, releases
    // the connection-point references, terminates and releases the controller before the
    // component, and releases the factory. Then it calls ModuleExit and closes the library last,
    // because every object's code lives inside it.
    void TearDown() override
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (FUnknown* object : std::initializer_list<FUnknown*> { componentPoint, controllerPoint })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)  { controller->terminate(); controller->release(); }
        if (component != nullptr)   { component->terminate();  component->release(); }
        if (factory != nullptr)     factory->release();

        if (handle != nullptr)
        {
            if (auto moduleExit = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit")))
                moduleExit();

            ::dlclose (handle);
        }
    }

    // Each pointer starts null and is set only once SetUp gets past that step.
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};
} // namespace

// Every class the factory lists must carry the plug-in's name, not only the audio-effect one.
TEST_F (Vst3InterfaceTest, FactoryNamesTheVendorAndTwoClasses)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Velmoran");

    // This is an ASSERT, so the loop below, which is fixed at two, never asks for a class index
    // that does not exist.
    ASSERT_EQ (factory->countClasses(), 2);

    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo classInfo;
        ASSERT_EQ (factory->getClassInfo (i, &classInfo), kResultOk);
        EXPECT_STREQ (classInfo.name, "Pulsotrope");
    }
}

// At this level the raw flag bits can be checked. Exactly one parameter, the one at
// expectedBypassIndex, has kIsBypass, and none has kIsProgramChange.
TEST_F (Vst3InterfaceTest, ExactlyTheLayoutsParametersWithOnlyBypassFlagged)
{
    // The count is asserted first because the loop indexes expectedLayout by the controller's own
    // index.
    ASSERT_EQ (controller->getParameterCount(), expectedParameterCount);

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);

        EXPECT_EQ (toJuceString (info.title), expectedLayout[i].name) << "position " << i + 1;
        EXPECT_EQ ((info.flags & Vst::ParameterInfo::kIsBypass) != 0, i == expectedBypassIndex) << expectedLayout[i].id;
        // With no program-change parameter, JUCE's hosting lists no programs, which is what
        // Vst3ModuleTest's HostAnswers expects.
        EXPECT_EQ (info.flags & Vst::ParameterInfo::kIsProgramChange, 0) << expectedLayout[i].id;
    }
}

TEST_F (Vst3InterfaceTest, OneProgramWithAnEmptyName)
{
    // FUnknownPtr queries IUnitInfo from the controller and is empty if the controller does not
    // implement it, so the check must stop the test before any use.
    FUnknownPtr<Vst::IUnitInfo> units (controller);
    ASSERT_TRUE (units);

    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    // The buffer is zeroed, so even a call that writes nothing leaves a terminator for
    // toJuceString to stop at.
    Vst::String128 name {};
    // Programs are addressed by the list's id, not by its position, so the id read from the list
    // info is passed back.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toJuceString (name), "");
}

TEST_F (Vst3InterfaceTest, OneMidiEventInputAndNoEventOutput)
{
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    // There are two audio inputs, main at index 0 and sidechain at index 1, and one audio output.
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 2);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);

    Vst::BusInfo sidechain {};
    // Index 1 is the sidechain. It must be an aux bus, stereo, and not active by default, so a
    // host has to enable it, matching the disabled sidechain that Vst3ModuleTest sees.
    ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kInput, 1, sidechain), kResultOk);
    EXPECT_EQ (sidechain.busType, Vst::kAux);
    EXPECT_EQ (sidechain.channelCount, 2);
    EXPECT_EQ (sidechain.flags & Vst::BusInfo::kDefaultActive, 0u);
}

// Hosts draw a parameter with a step count as a stepped control and automate it on its
// steps; with none, the fraction indices showed in Ardour as continuous 0..1 controls.
TEST_F (Vst3InterfaceTest, WholeNumberParametersHaveOneStepPerValueAndShowTheirValues)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        const auto& row = expectedLayout[i];
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);

        // Continuous parameters report 0 steps. Others report end minus start, for example start 0
        // and end 3 give 3 steps covering the values 0, 1, 2 and 3. lround absorbs a float range
        // that is a hair off a whole number.
        const auto expectedSteps = row.kind == Kind::Float ? 0 : (int32) std::lround (row.end - row.start);
        EXPECT_EQ (info.stepCount, expectedSteps) << row.id;

        if (row.kind != Kind::Int)
            continue;

        // Each step shows its own whole number, and the default sits on its step.
        for (int32 step = 0; step <= info.stepCount; ++step)
        {
            Vst::String128 text {};
            // The cast to ParamValue comes before the division; integer division would give 0 for
            // every step but the last. For example, with 4 steps, step 2 is 0.5 and must show
            // start + 2.
            ASSERT_EQ (controller->getParamStringByValue (info.id, (Vst::ParamValue) step / info.stepCount, text), kResultOk);
            EXPECT_EQ (toJuceString (text), juce::String ((int) row.start + step)) << row.id;
        }

        // Scaling the normalized default by the step count turns it back into steps from start.
        // For example, start 1, end 5 and default 3 give 4 steps, a normalized value of 0.5, and
        // 0.5 × 4 = 2 = 3 − 1.
        EXPECT_NEAR (info.defaultNormalizedValue * info.stepCount, row.defaultValue - row.start, 1.0e-5) << row.id;
    }
}
