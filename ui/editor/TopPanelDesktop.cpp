/*
 * Fills a TopPanelDesktop with the real desktop: the system clipboard, message boxes and dialogs
 * placed over the window that holds the owner, a browser launcher and the help folder. The message
 * box and dialog functions capture a SafePointer to the owner rather than a reference. A box or
 * dialog asked for after the owner is deleted therefore gets a null owner and opens wherever
 * juce::AlertWindow puts it, unplaced. chooseFile is left empty.
 */
#include "ui/editor/TopPanelDesktop.h"

#include "ui/editor/BrowserLauncher.h"
#include "ui/editor/DialogPlacement.h"
#include "ui/editor/HelpLinks.h"

namespace
{
void showMessageBoxOver (juce::Component* owner, const juce::MessageBoxOptions& options,
                         TopPanelDesktop::MessageBoxCallback onResult)
{
    // An empty onResult is allowed; the pressed button's result is then dropped.
    auto* callback = juce::ModalCallbackFunction::create ([onResult] (int result)
    {
        if (onResult)
            onResult (result);
    });

    // With no owner left, or with native alert windows in use, the box is shown the ordinary way
    // and is not placed over the owner.
    if (owner == nullptr || juce::LookAndFeel::getDefaultLookAndFeel().isUsingNativeAlertWindows())
    {
        juce::AlertWindow::showAsync (options, callback);
        return;
    }

    // Built as juce::AlertWindow::showAsync builds it (the buttons answer as there), and
    // placed once it is on the desktop: it lays itself out again when it gets there.
    auto* associated = options.getAssociatedComponent();
    // The associated component's look and feel builds the window when there is one, else the
    // default look and feel does.
    auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    auto* window = lookAndFeel.createAlertWindow (options.getTitle(), options.getMessage(), options.getButtonText (0),
                                                  options.getButtonText (1), options.getButtonText (2),
                                                  options.getIconType(), options.getNumButtons(), associated);
    // The third argument has the window deleted when it is dismissed.
    window->enterModalState (true, callback, true);
    DialogPlacement::placeOver (*window, *owner);
}
} // namespace

TopPanelDesktop TopPanelDesktop::system (juce::Component& owner)
{
    // A SafePointer, so the functions below see null once the owner is deleted instead of a
    // dangling reference.
    const juce::Component::SafePointer<juce::Component> safeOwner (&owner);

    TopPanelDesktop desktop;
    desktop.getClipboardText = [] { return juce::SystemClipboard::getTextFromClipboard(); };
    desktop.copyTextToClipboard = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };

    desktop.showMessageBox = [safeOwner] (const juce::MessageBoxOptions& options, MessageBoxCallback onResult)
    {
        showMessageBoxOver (safeOwner.getComponent(), options, std::move (onResult));
    };

    desktop.showDialog = [safeOwner] (const TopPanelDialog& dialog, TopPanelDialog::AnswerCallback onAnswer)
    {
        TopPanelDialog::show (dialog, safeOwner.getComponent(), std::move (onAnswer));
    };

    // One launcher is shared by every copy of this desktop's openInBrowser, and the shared_ptr
    // keeps it alive as long as any copy exists.
    const auto browser = std::make_shared<BrowserLauncher>();
    desktop.openInBrowser = [browser] (const juce::URL& address, BrowserCallback onDone)
    {
        browser->open (address, std::move (onDone));
    };

    desktop.helpFolder = HelpLinks::getHelpFolder();
    return desktop;
}
