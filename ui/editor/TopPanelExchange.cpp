// The top bar's exchange of presets, banks and clipboard text with the outside.

#include "ui/editor/TopPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "processor/state/ExternalFiles.h"

#include <string_view>

namespace
{
using Kind = TopPanelDesktop::FileRequest::Kind;
using PresetDialogs::Failure;

const juce::Identifier bankType ("PresetBank");

constexpr const char* defaultBankFileName = "default_bank.xml";
} // namespace

juce::String TopPanel::defaultPresetFileName (const juce::String& slotName)
{
    // Leading dots would hide the file, and juce::File reads a leading "~" as the home
    // folder; a name with nothing visible left proposes "preset".
    auto stem = slotName.trimCharactersAtStart (".~");

    if (stem.trim().isEmpty())
        stem = "preset";

    // Path separators too, so that a name such as "m/s" proposes a file in the chosen folder.
    stem = stem.replaceCharacters (" /\\", "___");

    // A file name holds at most 255 bytes, and the file is written through a temporary
    // one beside it whose name is 13 bytes longer.
    const juce::String extension (".ptrope.xml");
    constexpr size_t maxFileNameBytes = 240;

    while (stem.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() > maxFileNameBytes)
        stem = stem.dropLastCharacters (1);

    return stem + extension;
}

void TopPanel::showFailure (Failure failure)
{
    desktop.showMessageBox (PresetDialogs::failureMessage (failure, this), {});
}

void TopPanel::importIntoChosenSlot (const juce::String& title, Failure failure, std::function<bool (int)> importInto)
{
    promptDestinationSlot (title, [this, failure, importInto] (int slot)
    {
        // An imported slot is loaded; the panels follow through their listeners.
        if (importInto (slot))
            processor.loadFromSlot (slot);
        else
            showFailure (failure);
    });
}

//==============================================================================
void TopPanel::onExportClicked()
{
    const auto slot = processor.getCurrentSlot();

    if (! processor.isSlotUsed (slot))
        return;

    chooseFileThen ({ Kind::save, "Export preset to XML", lastChooserDir.getChildFile (defaultPresetFileName (processor.getSlotName (slot))) },
                    [this, slot] (const juce::File& file)
                    {
                        if (! processor.exportSlotToFile (slot, file))
                            showFailure (Failure::exportPreset);
                    });
}

void TopPanel::onImportClicked()
{
    if (processor.getCurrentSlot() == 0)
        return;

    chooseFileThen ({ Kind::open, "Import preset XML", lastChooserDir }, [this] (const juce::File& file)
    {
        // The file is read only once the destination is settled.
        importIntoChosenSlot ("Import preset into slot...", Failure::importPreset,
                              [this, file] (int slot) { return processor.importSlotFromFile (slot, file); });
    });
}

void TopPanel::copyCurrentSlot()
{
    const auto slot = processor.getCurrentSlot();

    if (! processor.isSlotUsed (slot))
        return;

    const auto text = processor.slotToXmlString (slot);

    if (text.isNotEmpty())
        desktop.copyTextToClipboard (text);
}

void TopPanel::onPasteClicked()
{
    // JUCE hands over the clipboard's bytes unchecked, and its own string operations step
    // past the end of malformed UTF-8: until the import's gate has checked them, they are
    // looked at as plain bytes only.
    const auto text = desktop.getClipboardText();
    const std::string_view bytes (text.toRawUTF8());

    if (bytes.empty())
        return;

    if (bytes.find ("<Slot") == std::string_view::npos)
    {
        showFailure (Failure::clipboardHoldsNoPreset);
        return;
    }

    // Refused before anything is asked or parsed.
    if (bytes.size() > maxExternalXmlBytes)
    {
        showFailure (Failure::pasteRefused);
        return;
    }

    importIntoChosenSlot ("Paste preset into slot...", Failure::pasteRefused,
                          [this, text] (int slot) { return processor.importSlotFromXmlString (slot, text); });
}

//==============================================================================
void TopPanel::onImportBankClicked()
{
    chooseFileThen ({ Kind::open, "Import preset bank (replaces all slots)", lastChooserDir.getChildFile (defaultBankFileName) },
                    [this] (const juce::File& file)
                    {
                        int usedSlots = 0;

                        for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
                            if (processor.findSlotChild (slot).isValid())
                                ++usedSlots;

                        desktop.showMessageBox (PresetDialogs::bankReplaceConfirmation (usedSlots, this),
                                                whileAlive ([this, file] (int result)
                                                {
                                                    if (result == 1)
                                                        replaceBankFromFile (file);
                                                }));
                    });
}

void TopPanel::replaceBankFromFile (const juce::File& file)
{
    if (! processor.importBankFromFile (file))
        showFailure (Failure::importBank);
}

//==============================================================================
void TopPanel::onExportBankClicked()
{
    chooseFileThen ({ Kind::save, "Export preset bank to XML", lastChooserDir.getChildFile (defaultBankFileName) },
                    [this] (const juce::File& file) { exportBankToFile (file); });
}

void TopPanel::exportBankToFile (const juce::File& file)
{
    // Slots 1 to 127 in order, the first element of each number only.
    juce::ValueTree bank (bankType);

    {
        const juce::ScopedLock lock (processor.presetBankLock);

        for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
            if (const auto stored = processor.findSlotChild (slot); stored.isValid())
                bank.appendChild (stored.createCopy(), nullptr);
    }

    const auto xml = bank.createXml();
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";

    if (xml == nullptr || ! replaceFileWithText (file, xml->toString (format)))
        showFailure (Failure::exportBank);
}
