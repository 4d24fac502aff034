// The sheets of the top bar, its buttons, the preset and help menus' dialogs and message
// boxes, and the preferences.

#include "tools/gallery/GalleryDisplay.h"
#include "tools/gallery/GallerySheet.h"
#include "ui/editor/HelpLinks.h"
#include "ui/editor/OptionsPanel.h"
#include "ui/editor/PresetDialogs.h"
#include "ui/editor/TopPanel.h"

#include <iostream>

namespace gallery
{
namespace
{
// Without the CharPointer_UTF8 wrapper, JUCE would take the bytes of a char pointer as ASCII
// rather than UTF-8.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** A top bar on a processor of its own, so that each cell can show another state. */
class TopBarCell : public juce::Component
{
public:
    /** `prepare` puts the processor in the state to show before the bar is built. */
    TopBarCell (int width, int height, const std::function<void (PulsotropeProcessor&)>& prepare)
    {
        // prepare runs before TopPanel is constructed, so the bar is created on the processor
        // state that was already changed.
        prepare (processor);
        topPanel = std::make_unique<TopPanel> (processor);
        addAndMakeVisible (*topPanel);
        setSize (width, height);
        topPanel->setBounds (getLocalBounds());
    }

    // Resetting in the destructor body destroys the bar before any member, while the processor it
    // was built on still exists.
    ~TopBarCell() override { topPanel.reset(); }

private:
    // The processor is declared before topPanel, so it is destroyed after the bar.
    PulsotropeProcessor processor;
    std::unique_ptr<TopPanel> topPanel;
};

/** Holds a component that fills everything it may paint, so that it paints only its own cell. */
template <typename Held>
class Holder : public juce::Component
{
public:
    explicit Holder (std::unique_ptr<Held> heldIn) : held (std::move (heldIn))
    {
        // The holder copies the held component's current size, so the component has to be sized
        // before it is passed in. Its position is left as it is.
        setSize (held->getWidth(), held->getHeight());
        addAndMakeVisible (*held);
    }

    // Gives access to the held component after the holder has been handed to the sheet.
    Held& get() { return *held; }

private:
    std::unique_ptr<Held> held;
};

// Sets a parameter from a plain value without any change gesture, unlike drag below.
void setPlain (PulsotropeProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Wraps the change in begin and end gesture calls, the way a user drag would. The cells below use
// this where they expect undo to light.
void drag (PulsotropeProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

Sheet makeTopBarSheet()
{
    // One column of 1240 x 38 cells. The last bar is 834 x 32, so it is centred with (1240 - 834)
    // / 2 = 203 px on each side and 3 px above.
    Sheet sheet ("Top bar", 1, 1240, 38);

    sheet.add (std::make_unique<TopBarCell> (1240, 38, [] (PulsotropeProcessor&) {}),
               "slot 0, as stored, engaged, no history (editor at 1340 x 875)");
    sheet.add (std::make_unique<TopBarCell> (1240, 38, [] (PulsotropeProcessor& p)
               {
                   p.loadFromSlot (5);
                   drag (p, "feedbackA", 0.8f);
               }),
               "slot 5 modified: the marker; undo lit");
    sheet.add (std::make_unique<TopBarCell> (1240, 38, [] (PulsotropeProcessor& p)
               {
                   // The drag followed by undo leaves a step to redo. Slot 50 is loaded
                   // afterwards, and bypass is then set with no gesture.
                   drag (p, "feedbackA", 0.8f);
                   p.undo();
                   p.loadFromSlot (50);
                   setPlain (p, "bypass", 1.0f);
               }),
               "empty slot 50, bypassed (power unlit), redo lit");
    sheet.add (std::make_unique<TopBarCell> (834, 32, [] (PulsotropeProcessor& p) { p.loadFromSlot (42); }),
               "at the smallest editor size (834 x 32)");
    return sheet;
}

Sheet makeTopBarButtonSheet()
{
    Sheet sheet ("Top bar buttons", 8, 70, 70);

    // Each symbol is a UTF-8 byte string paired with a flag. When true, the flag picks the Unifont
    // button class.
    const std::pair<const char*, bool> symbols[] = {
        { "\xe2\x98\xb0", true }, { "\xf0\x9f\x93\x9a", false }, { "\xe2\x86\xa9", true }, { "\xe2\x86\xaa", true },
        { "\xe2\x8f\xbb", true }, { "?", false }, { "<", false }, { ">", false },
    };

    // Two passes, unlit and then lit, give 16 buttons in 2 rows of 8.
    for (const auto on : { false, true })
    {
        for (const auto& [symbol, unifont] : symbols)
        {
            std::unique_ptr<juce::TextButton> button;

            // The comparison is done on juce::String values. The symbol it matches gets
            // BooksIconButton whatever its flag says.
            if (utf8 (symbol) == utf8 ("\xf0\x9f\x93\x9a"))
                button = std::make_unique<BooksIconButton> (utf8 (symbol));
            else if (unifont)
                button = std::make_unique<UnifontTextButton> (utf8 (symbol));
            else
                button = std::make_unique<juce::TextButton> (utf8 (symbol));

            // The 56 x 56 buttons are centred in 70 x 70 cells, with 7 px on every side.
            button->setSize (56, 56);
            applyLinkButtonStyle (*button);
            // dontSendNotification sets the lit state without running any click handler.
            button->setToggleState (on, juce::dontSendNotification);
            sheet.add (std::move (button), on ? "lit, 2x" : "unlit, 2x");
        }
    }

    return sheet;
}

Sheet makePreferencesSheet (PulsotropeProcessor& processor)
{
    Sheet sheet ("Preferences", 2, 240, 154);

    // The states are set on the switches, not in the settings, which belong to the user.
    auto& fresh = sheet.add (std::make_unique<Holder<OptionsPanel>> (std::make_unique<OptionsPanel> (processor)),
                             "a fresh user: all sticky, starts on Main").get();
    // Both panels are built on the caller's processor. get() returns the OptionsPanel inside its
    // Holder.
    auto& changed = sheet.add (std::make_unique<Holder<OptionsPanel>> (std::make_unique<OptionsPanel> (processor)),
                               "two switches off, starts on MIDI").get();

    for (auto* panel : { &fresh, &changed })
    {
        // Only direct children are scanned, so any switch nested deeper keeps the panel's own
        // state. In the fresh panel every toggle is on. In the changed panel every toggle is on
        // except the two named ones.
        for (auto* child : panel->getChildren())
        {
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                toggle->setToggleState (panel == &fresh || (toggle->getButtonText() != "send/solo sticky"
                                                            && toggle->getButtonText() != "SC gain sticky"),
                                        juce::dontSendNotification);

            // Combo box ID 1 for the fresh panel and 3 for the changed one.
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                box->setSelectedId (panel == &fresh ? 1 : 3, juce::dontSendNotification);
        }
    }

    return sheet;
}

/** A message box as juce::AlertWindow::showAsync builds it. */
std::unique_ptr<juce::Component> messageBoxWindow (const juce::MessageBoxOptions& options)
{
    // The default look-and-feel builds the window the way showAsync would, but it is returned
    // rather than shown, and the caller owns it. The null last argument passes no associated
    // component.
    return std::unique_ptr<juce::Component> (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        options.getTitle(), options.getMessage(), options.getButtonText (0), options.getButtonText (1),
        options.getButtonText (2), options.getIconType(), options.getNumButtons(), nullptr));
}

Sheet makeDialogSheet()
{
    // Three columns of 640 x 260 cells. Each dialog is centred in its cell at the size it was
    // created with.
    Sheet sheet ("Preset and help dialogs", 3, 640, 260);
    using PresetDialogs::Failure;

    sheet.add (PresetDialogs::saveAs (50).createWindow(), "Save As...");
    sheet.add (PresetDialogs::rename (5, "FAFO: run away!").createWindow(), "Rename/Edit...");
    sheet.add (PresetDialogs::modifiedGuard (false).createWindow(), "modified guard on slot 0");
    sheet.add (PresetDialogs::modifiedGuard (true).createWindow(), "modified guard");
    sheet.add (PresetDialogs::destinationSlot ("Import preset into slot...", 50).createWindow(), "import destination");
    sheet.add (messageBoxWindow (PresetDialogs::overwriteConfirmation (5, "FAFO: run away!", nullptr)), "save, paste and import confirmation");
    sheet.add (messageBoxWindow (PresetDialogs::bankReplaceConfirmation (50, nullptr)), "bank import confirmation");

    // One message box per failure kind, six in all, each with its own caption.
    for (const auto& [failure, caption] : { std::pair<Failure, const char*> { Failure::exportPreset, "export preset failed" },
                                            { Failure::exportBank, "export bank failed" },
                                            { Failure::importPreset, "import preset failed" },
                                            { Failure::clipboardHoldsNoPreset, "paste: no preset" },
                                            { Failure::pasteRefused, "paste failed" },
                                            { Failure::importBank, "import bank failed" } })
        sheet.add (messageBoxWindow (PresetDialogs::failureMessage (failure, nullptr)), caption);

    // The about box is built directly from MessageBoxOptions, with HelpLinks supplying its
    // message.
    sheet.add (messageBoxWindow (juce::MessageBoxOptions()
                                     .withIconType (juce::MessageBoxIconType::InfoIcon)
                                     .withTitle ("About Pulsotrope")
                                     .withMessage (HelpLinks::getAboutMessage())
                                     .withButton ("OK")),
               "about");
    return sheet;
}
} // namespace

Sheets makeTopBarSheets (PulsotropeProcessor& processor, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makeTopBarSheet());
    sheets.push_back (makeTopBarButtonSheet());
    // Unlike the top bar cells, the preferences are built on the caller's processor.
    sheets.push_back (makePreferencesSheet (processor));

    // The dialogs are drawn only when JUCE reports a display to lay their windows out against.
    // Without one, a line goes to stdout and the other three sheets are still returned.
    if (hasDisplay())
        sheets.push_back (makeDialogSheet());
    else
        std::cout << "no display: the dialogs are not drawn\n";

    return sheets;
}
} // namespace gallery
