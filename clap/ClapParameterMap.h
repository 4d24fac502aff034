#pragma once

#include "clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace pulsotrope::clap
{
/** One of the processor's parameters as a CLAP host sees it. Its address is the cookie
    the host hands back with events for it. */
struct ClapParameter
{
    juce::AudioProcessorParameter* parameter = nullptr;
    int index = 0;
    clap_id id = CLAP_INVALID_ID;
    uint32_t flags = 0;

    /** Whole-number parameters (switches, choices, integers) show the host their own
        values (a choice's index, the integer itself); all others show JUCE's normalised
        0..1 scale, which keeps their skew when a host moves them. */
    bool hasPlainScale = false;
    double minValue = 0.0, maxValue = 1.0, defaultValue = 0.0;

    double toHostValue (float normalised) const noexcept;
    float toNormalised (double hostValue) const noexcept;
};

/** The processor's parameters in creation order, with the stable ids, ranges, flags and
    value/text conversions the CLAP params extension reports.

    Ids are the masked string hash JUCE's VST3 client uses, so both modules number the
    parameters alike. Lookups by id or cookie take no lock and allocate nothing. */
class ClapParameterMap
{
public:
    explicit ClapParameterMap (juce::AudioProcessor&);

    /** JUCE's VST3 parameter id for a parameter identifier: its hash with the top bit clear. */
    static clap_id idForParameterID (const juce::String& parameterID) noexcept;

    uint32_t size() const noexcept { return (uint32_t) parameters.size(); }
    const ClapParameter* atIndex (uint32_t index) const noexcept;
    const ClapParameter* find (clap_id id) const noexcept;

    /** The parameter an event addresses: its cookie when the host echoes ours, else its id. */
    const ClapParameter* find (clap_id id, const void* cookie) const noexcept;

    bool getInfo (uint32_t index, clap_param_info& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

private:
    std::vector<ClapParameter> parameters;
    std::vector<std::pair<clap_id, uint32_t>> indexById; // sorted by id
};
} // namespace pulsotrope::clap
