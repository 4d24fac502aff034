#pragma once

// The plug-in's own state block inside what JUCE's VST3 hosting keeps of the module, and
// a block around a text of a test's own making. (Our CLAP host keeps the plug-in's own
// block as it is.)

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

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

/** The host block with the component state replaced. */
inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlock, const juce::MemoryBlock& component)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());

    auto* componentElement = head->getChildByName ("IComponent");
    componentElement->deleteAllChildElements();
    componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

/** The plug-in's own block around some XML text: magic number, length, text, 0. The text
    is given as bytes, which need not be well-formed UTF-8. */
inline juce::MemoryBlock pluginBlockWithBytes (std::string_view text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock pluginBlockWithText (const juce::String& text)
{
    return pluginBlockWithBytes (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace pulsotrope::testing
