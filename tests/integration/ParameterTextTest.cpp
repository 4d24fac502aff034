// The text a host shows for a parameter's value, read back, gives a value with the same
// text, through both built modules: the VST3 one through JUCE's VST3 hosting (the
// controller's value-to-string and string-to-value), the CLAP one through our CLAP host
// (value_to_text and text_to_value).

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::LoadedPlugin;

constexpr int valuesPerParameter = 2001;

class ParameterTextTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        plugin = juce::String (GetParam()) == "VST3" ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), 48000.0, 256)
                                                     : pulsotrope::hosting::loadClap (builtClapModule(), 48000.0, 256);
        ASSERT_TRUE (plugin) << plugin.error;
        ASSERT_EQ (plugin.instance->getParameters().size(), expectedParameterCount);
    }

    juce::AudioProcessorParameter& parameter (const char* id)
    {
        for (int i = 0; i < expectedParameterCount; ++i)
            if (juce::String (expectedLayout[i].id) == id)
                return *plugin.instance->getParameters()[i];

        throw std::runtime_error (std::string ("no parameter ") + id);
    }

    LoadedPlugin plugin;
};

std::string formatName (const ::testing::TestParamInfo<const char*>& info) { return info.param; }
} // namespace

TEST_P (ParameterTextTest, EveryValuesTextReadsBackToTheSameText)
{
    int roundTrips = 0;
    juce::StringArray changed;

    for (auto* p : plugin.instance->getParameters())
    {
        for (int i = 0; i < valuesPerParameter; ++i)
        {
            const auto value = (float) i / (float) (valuesPerParameter - 1);
            const auto text = p->getText (value, 1024);
            const auto again = p->getText (p->getValueForText (text), 1024);
            ++roundTrips;

            if (again != text)
                changed.add (p->getName (64) + " at " + juce::String (value, 6) + ": \"" + text + "\" became \"" + again + "\"");
        }
    }

    EXPECT_EQ (roundTrips, expectedParameterCount * valuesPerParameter);
    EXPECT_TRUE (changed.isEmpty()) << changed.size() << " of " << roundTrips << " texts changed, the first:\n"
                                    << changed.joinIntoString ("\n", 0, 10);
}

TEST_P (ParameterTextTest, GainTextsReadBackAsTheirNumber)
{
    struct Case { const char* id; const char* text; const char* shownAgain; };

    const Case cases[] = {
        { "dryGainA", "0.3028644", "0.3028644" }, // JUCE alone reads it a step of the 0..1 scale low
        { "wetGainB", "0.3028644", "0.3028644" },
        { "inGainA", "0.3", "0.3000000" },        // typed: the number, as JUCE reads it
        { "dryGainB", "1", "1.0000000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " \"" + c.text + "\"");
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getText (p.getValueForText (c.text), 1024), juce::String (c.shownAgain));
    }
}

// A host that reads "nan" as the text of a value gets no NaN to set: a continuous
// parameter reads it as the value it has (a switch or a choice reads it as any text it
// does not know).
TEST_P (ParameterTextTest, NanAsTextReadsAsNoNaN)
{
    for (auto* p : plugin.instance->getParameters())
    {
        const auto present = p->getValue();

        for (const auto* text : { "nan", "NaN", "-nan" })
        {
            SCOPED_TRACE (p->getName (64) + " \"" + text + "\"");
            const auto read = p->getValueForText (text);
            EXPECT_TRUE (std::isfinite (read));

            if (! p->isDiscrete() && ! p->isBoolean())
            {
                EXPECT_FLOAT_EQ (read, present);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BothModules, ParameterTextTest, ::testing::Values ("VST3", "CLAP"), formatName);
