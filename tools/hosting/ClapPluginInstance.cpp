/*
 * Wraps a ClapInstance as a juce::AudioPluginInstance: the plug-in's audio ports become JUCE
 * buses, each CLAP parameter becomes a hosted JUCE parameter, and the descriptor fills the plug-in
 * description. JUCE parameter changes are marked pending and reach the plug-in either through an
 * immediate params flush (inactive, main thread) or as parameter events at the start of the next
 * processed block. processBlock splits the buffer into chunks of at most the activated frame
 * count, turns MIDI into note or raw MIDI events, maps buses onto CLAP port buffers, and feeds
 * parameter values and gestures the plug-in sends back into the JUCE parameters.
 */
#include "tools/hosting/ClapPluginInstance.h"

#include <cmath>
#include <limits>

namespace pulsotrope::hosting
{
namespace
{
// JUCE's standard layout for that channel count.
juce::AudioChannelSet channelSetFor (uint32_t numChannels)
{
    return juce::AudioChannelSet::canonicalChannelSet ((int) numChannels);
}

// Empty when the plug-in has no audio-ports extension; ports whose `get` fails are skipped, so a
// vector index need not equal the CLAP port index.
std::vector<clap_audio_port_info> audioPorts (const ClapInstance& clap, bool isInput)
{
    std::vector<clap_audio_port_info> ports;

    if (auto* extension = clap.getExtension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS))
    {
        const auto count = extension->count (&clap.getPlugin(), isInput);

        for (uint32_t i = 0; i < count; ++i)
        {
            clap_audio_port_info info {};

            if (extension->get (&clap.getPlugin(), i, isInput, &info))
                ports.push_back (info);
        }
    }

    return ports;
}

// Zero when the note-ports extension is absent, which makes acceptsMidi and producesMidi false.
uint32_t notePortCount (const ClapInstance& clap, bool isInput)
{
    auto* extension = clap.getExtension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    return extension != nullptr ? extension->count (&clap.getPlugin(), isInput) : 0;
}
} // namespace

//==============================================================================
/** A CLAP parameter as a JUCE parameter: normalised 0..1 over the CLAP range. */
class ClapPluginInstance::Parameter : public juce::HostedAudioProcessorParameter
{
public:
    // The value starts at the plug-in's default; addParameters then replaces it with the value the
    // plug-in reports.
    Parameter (ClapPluginInstance& ownerIn, const clap_param_info& info)
        : owner (ownerIn), id (info.id), flags (info.flags), cookie (info.cookie),
          name (juce::String::fromUTF8 (info.name)),
          minValue (info.min_value), maxValue (info.max_value), defaultValue (info.default_value),
          hostValue (info.default_value)
    {
    }

    clap_id getClapId() const noexcept { return id; }
    void* getCookie() const noexcept { return cookie; }
    bool isStepped() const noexcept { return (flags & CLAP_PARAM_IS_STEPPED) != 0; }
    bool isBypass() const noexcept { return (flags & CLAP_PARAM_IS_BYPASS) != 0; }

    double getHostValue() const noexcept { return hostValue.load(); }

    /** A value the plug-in reported; tells the JUCE listeners when it changed. */
    void updateFromPlugin (double value)
    {
        // Skipping equal values keeps listeners from being told about non-changes, for instance
        // when the reported initial value equals the default.
        if (value == hostValue.load())
            return;

        hostValue = value;
        sendValueChangedMessageToListeners (getValue());
    }

    // The exchange clears the flag in the same step it is read, so several setValue calls before
    // one block collapse into a single event carrying the latest value.
    bool takePendingChange (double& value) noexcept
    {
        if (! pending.exchange (false))
            return false;

        value = hostValue.load();
        return true;
    }

    float getValue() const override              { return toNormalised (hostValue.load()); }
    float getDefaultValue() const override       { return toNormalised (defaultValue); }
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override       { return {}; }
    bool isDiscrete() const override             { return isStepped(); }
    bool isBoolean() const override              { return isStepped() && minValue == 0.0 && maxValue == 1.0; }
    bool isAutomatable() const override          { return (flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }
    juce::String getParameterID() const override { return juce::String (id); }

    int getNumSteps() const override
    {
        // A stepped range of 0 to 4 gives (int) 4 + 1 = 5 steps.
        return isStepped() ? (int) (maxValue - minValue) + 1 : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    void setValue (float newValue) override
    {
        // The value is kept in plug-in units; if the plug-in is inactive and this is the main
        // thread it is flushed now, otherwise processChunk sends it with the next block.
        hostValue = fromNormalised (newValue);
        pending = true;
        owner.flushIfIdle();
    }

    juce::String getText (float normalised, int maximumLength) const override
    {
        const auto text = owner.clap->valueToText (id, fromNormalised (normalised));
        return text ? juce::String::fromUTF8 (text->c_str()).substring (0, maximumLength) : juce::String();
    }

    float getValueForText (const juce::String& text) const override
    {
        const auto value = owner.clap->textToValue (id, text.toStdString());
        // Text the plug-in cannot parse leaves the current normalised value.
        return value ? toNormalised (*value) : getValue();
    }

private:
    float toNormalised (double value) const noexcept
    {
        // A range with max not above min always maps to 0.
        return maxValue > minValue ? (float) juce::jlimit (0.0, 1.0, (value - minValue) / (maxValue - minValue)) : 0.0f;
    }

    double fromNormalised (float normalised) const noexcept
    {
        // With a stepped range of 0 to 4, a normalised 0.6 gives 0 + 0.6 * 4 = 2.4, rounded to 2.
        const auto value = minValue + (double) juce::jlimit (0.0f, 1.0f, normalised) * (maxValue - minValue);
        return isStepped() ? std::round (value) : value;
    }

    ClapPluginInstance& owner;
    const clap_id id;
    const uint32_t flags;
    void* const cookie;
    const juce::String name;
    const double minValue, maxValue, defaultValue;
    // Atomic because setValue writes it while the audio thread reads it through takePendingChange.
    std::atomic<double> hostValue;
    // Set by setValue and cleared only by takePendingChange.
    std::atomic<bool> pending { false };
};

//==============================================================================
// The plug-in's audio ports, as JUCE buses.
ClapPluginInstance::BusesProperties ClapPluginInstance::busesFor (const ClapInstance& clap)
{
    // Static because the layout must exist before the AudioPluginInstance base is constructed;
    // every port becomes a bus enabled by default with its declared channel count.
    BusesProperties buses;

    for (const auto& port : audioPorts (clap, true))
        buses = buses.withInput (juce::String::fromUTF8 (port.name), channelSetFor (port.channel_count), true);

    for (const auto& port : audioPorts (clap, false))
        buses = buses.withOutput (juce::String::fromUTF8 (port.name), channelSetFor (port.channel_count), true);

    return buses;
}

std::unique_ptr<ClapPluginInstance> ClapPluginInstance::create (std::shared_ptr<ClapModule> module, juce::String& error)
{
    std::string reason;
    auto clap = ClapInstance::create (std::move (module), ClapHost::Extensions::usual, reason);

    if (clap == nullptr)
    {
        error = reason;
        return {};
    }

    const auto buses = busesFor (*clap);
    return std::unique_ptr<ClapPluginInstance> (new ClapPluginInstance (std::move (clap), buses));
}

ClapPluginInstance::ClapPluginInstance (std::unique_ptr<ClapInstance> instance, const BusesProperties& buses)
    : juce::AudioPluginInstance (buses), clap (std::move (instance))
{
    // Decides whether auxiliary inputs may be disabled in isBusesLayoutSupported and whether a
    // disabled input still gets a port in processChunk.
    hasPortActivation = clap->getExtension<clap_plugin_audio_ports_activation> (CLAP_EXT_AUDIO_PORTS_ACTIVATION) != nullptr;
    addParameters();

    auto& host = clap->getHost();
    // Both callbacks capture `this`; the destructor clears them before the plug-in goes.
    host.onFlushedEvents = [this] (const ClapOutputEvents& events) { applyPluginEvents (events); };
    host.onParamsRescan = [this] (uint32_t flags)
    {
        // Only value and full rescans reread the values; the parameter list itself is never
        // rebuilt.
        if ((flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL)) != 0)
            rereadParameterValues();
    };
}

ClapPluginInstance::~ClapPluginInstance()
{
    auto& host = clap->getHost();
    host.onFlushedEvents = nullptr;
    host.onParamsRescan = nullptr;
    // Destroys the plug-in first, with the callbacks already cleared and every other member still
    // alive.
    clap.reset();
}

void ClapPluginInstance::addParameters()
{
    // JUCE takes ownership of each parameter, while clapParameters keeps a raw pointer in the
    // plug-in's order for lookups and event building.
    for (const auto& info : clap->getParameterInfos())
    {
        auto parameter = std::make_unique<Parameter> (*this, info);

        // When the plug-in cannot report a value the default stays.
        if (auto value = clap->getParameterValue (info.id))
            parameter->updateFromPlugin (*value);

        clapParameters.push_back (parameter.get());
        addHostedParameter (std::move (parameter));
    }
}

// Linear search; null for an id that is not listed, so events for unknown parameters are dropped.
ClapPluginInstance::Parameter* ClapPluginInstance::findParameter (clap_id id) const
{
    for (auto* parameter : clapParameters)
        if (parameter->getClapId() == id)
            return parameter;

    return nullptr;
}

void ClapPluginInstance::serviceMainThread()
{
    clap->getHost().runPendingWork();
}

//==============================================================================
void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    const auto& descriptor = clap->getDescriptor();
    juce::StringArray features;

    // The features list ends with a null entry; a null list yields no features.
    for (auto* const* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.add (juce::String::fromUTF8 (*feature));

    description.name = juce::String::fromUTF8 (descriptor.name);
    description.descriptiveName = juce::String::fromUTF8 (descriptor.description);
    description.pluginFormatName = "CLAP";
    description.category = features.joinIntoString ("|");
    description.manufacturerName = juce::String::fromUTF8 (descriptor.vendor);
    description.version = juce::String::fromUTF8 (descriptor.version);
    description.fileOrIdentifier = juce::String (clap->getModule().getPath());
    // The CLAP id string is hashed because JUCE wants an integer id.
    description.uniqueId = description.deprecatedUid = juce::String::fromUTF8 (descriptor.id).hashCode();
    description.isInstrument = features.contains ("instrument");
    // Channel counts come from the first bus's declared layout only.
    description.numInputChannels = getBusCount (true) > 0 ? getBus (true, 0)->getDefaultLayout().size() : 0;
    description.numOutputChannels = getBusCount (false) > 0 ? getBus (false, 0)->getDefaultLayout().size() : 0;
    description.hasSharedContainer = false;
}

const juce::String ClapPluginInstance::getName() const
{
    return juce::String::fromUTF8 (clap->getDescriptor().name);
}

bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    for (const bool isInput : { true, false })
    {
        const auto& requested = isInput ? layouts.inputBuses : layouts.outputBuses;

        // The bus count must equal the plug-in's ports, and each bus must keep its declared
        // layout, except that auxiliary inputs may be disabled when port activation is available;
        // the main input can never be off.
        if (requested.size() != getBusCount (isInput))
            return false;

        for (int i = 0; i < requested.size(); ++i)
        {
            const auto declared = getBus (isInput, i)->getDefaultLayout();
            const bool canBeOff = isInput && i > 0 && hasPortActivation;

            if (requested[i] != declared && ! (canBeOff && requested[i].isDisabled()))
                return false;
        }
    }

    return true;
}

juce::AudioProcessorParameter* ClapPluginInstance::getBypassParameter() const
{
    for (auto* parameter : clapParameters)
        if (parameter->isBypass())
            return parameter;

    return nullptr;
}

//==============================================================================
void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Deactivating first lets the port activation and the parameter flush below happen while the
    // plug-in is inactive.
    clap->deactivate();
    serviceMainThread();

    // Tells the plug-in which auxiliary inputs are in use, as 32-bit float buffers.
    if (auto* activation = clap->getExtension<clap_plugin_audio_ports_activation> (CLAP_EXT_AUDIO_PORTS_ACTIVATION))
        for (int i = 1; i < getBusCount (true); ++i)
            activation->set_active (&clap->getPlugin(), true, (uint32_t) i, getBus (true, i)->isEnabled(), 32);

    flushIfIdle();

    // At least 1, so the chunk loop in processBlock always advances.
    maxFrames = (uint32_t) juce::jmax (1, maximumExpectedSamplesPerBlock);
    setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    // Two zeroed channels that stand in for disabled or missing input channels.
    silence.setSize (2, (int) maxFrames);
    silence.clear();
    // Room for one change per parameter plus 512 MIDI events, so most blocks add events without
    // reallocating.
    inEvents.reserve (clapParameters.size() + 512);

    // On failure the instance stays inactive and processBlock outputs silence; latency is read
    // only after a successful activation.
    if (! clap->activate (sampleRate, 1, maxFrames))
        return;

    if (auto* latency = clap->getExtension<clap_plugin_latency> (CLAP_EXT_LATENCY))
        setLatencySamples ((int) latency->get (&clap->getPlugin()));
}

void ClapPluginInstance::releaseResources()
{
    clap->deactivate();
    serviceMainThread();
}

void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ClapHost::AudioThreadScope audioThread;

    if (! clap->isActive())
    {
        buffer.clear();
        return;
    }

    // A 1000-sample buffer with maxFrames 256 runs as chunks of 256, 256, 256 and 232; pending
    // parameter changes go only with the first.
    for (int start = 0; start < buffer.getNumSamples(); start += (int) maxFrames)
        processChunk (buffer, midi, start, juce::jmin ((int) maxFrames, buffer.getNumSamples() - start), start == 0);
}

void ClapPluginInstance::processChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                       int start, int length, bool withParameters)
{
    inEvents.clear();
    outEvents.clear();

    if (withParameters)
        addPendingParameterChanges (inEvents);

    for (const auto metadata : midi)
    {
        // Events outside the chunk wait for their own chunk; times are relative to its start, so
        // sample 300 in the chunk starting at 256 becomes time 44.
        if (metadata.samplePosition < start || metadata.samplePosition >= start + length)
            continue;

        const auto message = metadata.getMessage();
        const auto time = (uint32_t) (metadata.samplePosition - start);

        // A note-on with velocity 0 is sent as a CLAP note-on with velocity 0; JUCE's channels 1
        // to 16 become 0 to 15.
        if (message.isNoteOn (true) || message.isNoteOff (false))
        {
            const auto type = message.isNoteOn (true) ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
            const auto event = makeNoteEvent (type, time, (int16_t) (message.getChannel() - 1),
                                              (int16_t) message.getNoteNumber(), message.getFloatVelocity());
            inEvents.add (event.header);
        }
        else if (message.getRawDataSize() <= 3)
        {
            const auto* bytes = message.getRawData();
            const auto size = message.getRawDataSize();
            const auto event = makeMidiEvent (time, bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0);
            inEvents.add (event.header);
        }
    }

    // Channels in JUCE's order: each enabled input bus in turn; the output shares the main input's.
    ClapPortBuffers inputs[2], outputs[1];
    uint32_t numInputs = 0;
    int channel = 0;

    // At most two input ports; without port activation a disabled bus ends the list, while with it
    // a disabled bus still gets a port of silence and takes no buffer channels.
    for (int bus = 0; bus < juce::jmin (2, getBusCount (true)); ++bus)
    {
        const auto declared = (uint32_t) getBus (true, bus)->getDefaultLayout().size();
        const bool enabled = getBus (true, bus)->isEnabled();

        if (! enabled && ! hasPortActivation)
            break;

        auto& port = inputs[numInputs++];
        port.numChannels = juce::jmin (declared, ClapPortBuffers::maxChannels);

        // Channels past the end of the buffer also read silence, wrapping over its two channels,
        // so several pointers can share one silent channel.
        for (uint32_t ch = 0; ch < port.numChannels; ++ch)
            port.channels[ch] = enabled && channel + (int) ch < buffer.getNumChannels()
                                    ? buffer.getWritePointer (channel + (int) ch, start)
                                    : silence.getWritePointer ((int) ch % silence.getNumChannels());

        if (enabled)
            channel += (int) declared;
    }

    // One output port whose channels are the buffer's first channels, the same memory the main
    // input reads.
    outputs[0].numChannels = juce::jmin ((uint32_t) getMainBusNumOutputChannels(), ClapPortBuffers::maxChannels);

    for (uint32_t ch = 0; ch < outputs[0].numChannels; ++ch)
        outputs[0].channels[ch] = buffer.getWritePointer ((int) ch, start);

    clap->process ((uint32_t) length, inputs, numInputs, outputs, 1, inEvents, outEvents);

    // Zeroes the silent channels again so the next chunk starts from silence even if the plug-in
    // wrote through those pointers.
    if (hasPortActivation)
        silence.clear();

    applyPluginEvents (outEvents);
}

void ClapPluginInstance::addPendingParameterChanges (ClapInputEvents& events)
{
    for (auto* parameter : clapParameters)
    {
        double value = 0.0;

        if (parameter->takePendingChange (value))
        {
            // Each change is timed at the start of the chunk.
            const auto event = makeParamValueEvent (0, parameter->getClapId(), value, parameter->getCookie());
            events.add (event.header);
        }
    }
}

void ClapPluginInstance::flushIfIdle()
{
    // While active or off the main thread nothing is taken, so the pending values stay for the
    // next processed block.
    if (clap->isActive() || ! clap->getHost().isMainThread())
        return;

    ClapInputEvents changes;
    addPendingParameterChanges (changes);

    // No flush is made when no parameter changed.
    if (changes.size() == 0)
        return;

    ClapOutputEvents answers;
    clap->flushParams (changes, answers);
    applyPluginEvents (answers);
}

void ClapPluginInstance::applyPluginEvents (const ClapOutputEvents& events)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& header = events.at (i);

        // Events from other spaces are ignored, and each type is read only when its size covers
        // the struct.
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        if (header.type == CLAP_EVENT_PARAM_VALUE && header.size >= sizeof (clap_event_param_value))
        {
            const auto& event = events.as<clap_event_param_value> (i);

            if (auto* parameter = findParameter (event.param_id))
                parameter->updateFromPlugin (event.value);
        }
        else if ((header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END)
                 && header.size >= sizeof (clap_event_param_gesture))
        {
            if (auto* parameter = findParameter (events.as<clap_event_param_gesture> (i).param_id))
            {
                if (header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
                    parameter->beginChangeGesture();
                else
                    parameter->endChangeGesture();
            }
        }
    }
}

void ClapPluginInstance::rereadParameterValues()
{
    for (auto* parameter : clapParameters)
        if (auto value = clap->getParameterValue (parameter->getClapId()))
            parameter->updateFromPlugin (*value);
}

//==============================================================================
double ClapPluginInstance::getTailLengthSeconds() const
{
    auto* tail = clap->getExtension<clap_plugin_tail> (CLAP_EXT_TAIL);

    if (tail == nullptr)
        return 0.0;

    const auto samples = tail->get (&clap->getPlugin());

    // Tails of INT32_MAX samples or more count as infinite.
    if (samples >= (uint32_t) std::numeric_limits<int32_t>::max())
        return std::numeric_limits<double>::infinity();

    // Before a sample rate is known the tail is reported as 0.
    return getSampleRate() > 0.0 ? samples / getSampleRate() : 0.0;
}

bool ClapPluginInstance::acceptsMidi() const  { return notePortCount (*clap, true) > 0; }
bool ClapPluginInstance::producesMidi() const { return notePortCount (*clap, false) > 0; }

void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destination)
{
    // Pending values set while inactive reach the plug-in before its state is saved.
    flushIfIdle();

    // A failed save leaves the destination empty.
    if (auto bytes = clap->saveState())
        destination.replaceAll (bytes->data(), bytes->size());
    else
        destination.reset();
}

void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    // A negative size is treated as zero bytes.
    const std::vector<uint8_t> state (bytes, bytes + juce::jmax (0, sizeInBytes));

    // After a successful load the JUCE parameters take the plug-in's new values; requests the load
    // raised are served either way.
    if (clap->loadState (state))
        rereadParameterValues();

    serviceMainThread();
}
} // namespace pulsotrope::hosting
