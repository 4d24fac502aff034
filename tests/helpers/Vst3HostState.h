#pragma once

// What JUCE's VST3 hosting keeps of a module's state, taken apart.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pulsotrope::testing
{
/** The host keeps the module's state as XML with the component state in base64; inside
    that is the plug-in's own block (magic number, length, XML text). */
inline std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostBlock)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return nullptr;

    juce::MemoryBlock component;
    component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}
} // namespace pulsotrope::testing
