// The sheets of the centre panel and the maker logos.

#include "tools/gallery/GallerySheet.h"
#include "ui/editor/CenterPanel.h"

#include <PulsotropeResources.h>

namespace gallery
{
namespace
{
// Sets an on/off parameter through its normalised value, 1 for on and 0 for off, and notifies the
// parameter's listeners so controls bound to it follow.
void setSwitch (PulsotropeProcessor& processor, const char* id, bool on)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

/** The panel on the editor's background, with a margin that shows its corners. */
class OnEditorBackground : public juce::Component
{
public:
    OnEditorBackground (PulsotropeProcessor& processor, int width, int height) : panel (processor)
    {
        addAndMakeVisible (panel);
        panel.setBounds (margin, margin, width, height);
        // The component is the panel plus the margin on each side: the default 124 x 727 panel
        // gives 132 x 735.
        setSize (width + 2 * margin, height + 2 * margin);
        // Each readout's timer callback runs once by hand, so it takes the processor's delay
        // values before the sheet paints it.
        panel.readoutA.timerCallback();
        panel.readoutB.timerCallback();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff0c1318));
        g.fillRect (getLocalBounds()); // the sheet does not clip a cell to its bounds
    }

    CenterPanel panel;

private:
    static constexpr int margin = 4;
};

/** A panel built on the processor's current values. */
CenterPanel& addPanel (Sheet& sheet, PulsotropeProcessor& processor, bool fafo, const juce::String& caption,
                       int width = 124, int height = 727)
{
    // The panel is built on whatever the processor holds at this moment, so callers set the
    // switches before calling this.
    auto& panel = sheet.add (std::make_unique<OnEditorBackground> (processor, width, height), caption).panel;
    panel.showFafoControls (fafo);
    return panel;
}

Sheet makePanelSheet (PulsotropeProcessor& processor)
{
    Sheet sheet ("Centre panel", 4, 140, 740);

    // The delays are stored before any panel is built, so every readout shows these values.
    processor.delayMsA.store (375.2f);
    processor.delayMsB.store (1125.8f);
    // All four switches are turned off first, so the SANE panel does not depend on what earlier
    // code left in the shared processor.
    setSwitch (processor, PulsotropeProcessor::PID_FAFO_MODE, false);
    setSwitch (processor, PulsotropeProcessor::PID_HOLD_MODE, false);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_DELAY, false);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_AUDIO, false);

    addPanel (sheet, processor, false, "SANE");

    setSwitch (processor, PulsotropeProcessor::PID_FAFO_MODE, true);
    addPanel (sheet, processor, true, "FAFO");

    // One onset of channel A dims the logo; the hint is half way through its fade.
    setSwitch (processor, PulsotropeProcessor::PID_HOLD_MODE, true);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_DELAY, true);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_AUDIO, true);
    auto& busy = addPanel (sheet, processor, true, "Hold, Freeze, onset, hint");
    busy.linkAllButton.setToggleState (true, juce::dontSendNotification);
    // The count goes up by one before the panel's timer callback runs, so the callback sees
    // exactly one new onset of channel A.
    processor.onsetCountA.fetch_add (1);
    busy.timerCallback();
    // The hint fade is set only after the callback has run.
    busy.modeButton.hintFade = 0.5f;

    // The switches go back off so that later sheets built on the same processor start from SANE
    // with nothing held.
    setSwitch (processor, PulsotropeProcessor::PID_HOLD_MODE, false);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_DELAY, false);
    setSwitch (processor, PulsotropeProcessor::PID_LOCK_AUDIO, false);
    setSwitch (processor, PulsotropeProcessor::PID_FAFO_MODE, false);

    addPanel (sheet, processor, true, "FAFO, minimum size", 83, 470);

    return sheet;
}

std::unique_ptr<juce::ImageComponent> logoAt (const void* data, int size, int width, int height)
{
    auto logo = sized<juce::ImageComponent> (width, height);
    // The centred placement fits the image into the component with its proportions kept: the 535 x
    // 535 initials shrink to 81 x 81.
    logo->setImage (juce::ImageCache::getFromMemory (data, size), juce::RectanglePlacement::centred);
    return logo;
}

Sheet makeLogoSheet()
{
    Sheet sheet ("Maker logos", 2, 420, 280);

    using namespace PulsotropeResources;
    sheet.add (logoAt (velmoran_VQ_only_535x535trans_png, velmoran_VQ_only_535x535trans_pngSize, 268, 268),
               "initials, half size");
    sheet.add (logoAt (velmoran_VQ_only_535x535trans_png, velmoran_VQ_only_535x535trans_pngSize, 81, 81),
               "initials as the centre panel shows them");
    sheet.add (logoAt (VelmoranLight740x371_png, VelmoranLight740x371_pngSize, 370, 186), "maker logo, half size");
    sheet.add (logoAt (VelmoranLight740x371_png, VelmoranLight740x371_pngSize, 418, 209),
               "maker logo as the editor shows it");
    return sheet;
}
} // namespace

Sheets makeCenterPanelSheets (PulsotropeProcessor& processor, const PulsotLookAndFeel&)
{
    Sheets sheets;
    // The panel sheet runs first; it resets the switches it changed before the logo sheet is made.
    sheets.push_back (makePanelSheet (processor));
    sheets.push_back (makeLogoSheet());
    return sheets;
}
} // namespace gallery
