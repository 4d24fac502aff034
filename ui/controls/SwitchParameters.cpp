/*
 * Links editor switches to tree parameters: reading compares the raw value with 0.5, and writing
 * sets the normalised value to 0 or 1.
 */
#include "ui/controls/SwitchParameters.h"

namespace SwitchParameters
{
bool isOn (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    const auto* raw = tree.getRawParameterValue (parameterId);
    // A missing parameter reads as off, and so does a raw value of exactly 0.5.
    return raw != nullptr && raw->load() > 0.5f;
}

void write (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, bool on)
{
    if (auto* parameter = tree.getParameter (parameterId))
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}
} // namespace SwitchParameters
