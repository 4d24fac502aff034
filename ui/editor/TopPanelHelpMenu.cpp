// The top bar's help menu: links to the documentation, the preferences, "Refresh
// controls" and the About box.

#include "ui/editor/TopPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/editor/HelpLinks.h"

namespace
{
// The options both help failures use: a warning box titled "Help" with a single OK button, tied to
// the top bar.
juce::MessageBoxOptions helpMessage (const juce::String& message, juce::Component* associated)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Help")
        .withMessage (message)
        .withButton ("OK")
        .withAssociatedComponent (associated);
}
} // namespace

juce::PopupMenu TopPanel::createHamburgerMenu() const
{
    juce::PopupMenu menu;

    // Each help link brings its own menu id. handleHamburgerMenuResult tries these ids before the
    // fixed HelpMenuId values.
    for (const auto& link : HelpLinks::getLinks())
        menu.addItem (link.menuId, link.text);

    menu.addSeparator();
    menu.addItem (helpPreferences, "Preferences");
    menu.addSeparator();
    menu.addItem (helpRefreshControls, "Refresh controls");
    menu.addSeparator();
    menu.addItem (helpAbout, "about");
    return menu;
}

void TopPanel::showHamburgerMenu()
{
    // The answer comes back asynchronously and is dropped if the top bar is deleted meanwhile,
    // since showMenu wraps it in whileAlive.
    showMenu (createHamburgerMenu(), hamburgerButton, &TopPanel::handleHamburgerMenuResult);
}

void TopPanel::handleHamburgerMenuResult (int menuId)
{
    // Link ids are matched first, and a match returns at once. Only an id no link uses reaches the
    // switch.
    for (const auto& link : HelpLinks::getLinks())
    {
        if (link.menuId == menuId)
        {
            openHelpSection (link);
            return;
        }
    }

    switch (menuId)
    {
        case helpAbout:
            desktop.showMessageBox (juce::MessageBoxOptions()
                                        .withIconType (juce::MessageBoxIconType::InfoIcon)
                                        .withTitle ("About Pulsotrope")
                                        .withMessage (HelpLinks::getAboutMessage())
                                        .withButton ("OK")
                                        .withAssociatedComponent (this),
                                    {});
            break;

        case helpRefreshControls:
            refreshControls();
            break;

        case helpPreferences:
            // Passes the help button's bounds in screen coordinates. Nothing happens when no
            // handler is set.
            if (onShowPreferences)
                onShowPreferences (hamburgerButton.getScreenBounds());
            break;

        default:
            break;
    }
}

void TopPanel::openHelpSection (const HelpLinks::Link& link)
{
    // The page is checked before any browser is asked. A missing page shows a message naming the
    // help folder instead.
    const auto page = HelpLinks::getSectionPage (link, desktop.helpFolder);

    if (! page.existsAsFile())
    {
        desktop.showMessageBox (helpMessage ("The help is missing. It is installed with the plug-in, in "
                                                 + desktop.helpFolder.getFullPathName() + ".",
                                             this),
                                {});
        return;
    }

    // The browser answers later. The answer is dropped if the top bar is gone, and only a failure
    // shows a message, which names the main help page rather than the section's.
    desktop.openInBrowser (juce::URL (page), whileAlive ([this] (bool opened)
    {
        if (! opened)
            desktop.showMessageBox (helpMessage ("The desktop could not open a web browser for the help. To read it, open "
                                                     + HelpLinks::getHelpPage (desktop.helpFolder).getFullPathName()
                                                     + " in a browser.",
                                                 this),
                                    {});
    }));
}

void TopPanel::refreshControls()
{
    // Every parameter tells the host and the controls its value again; nothing changes,
    // and no undo step is recorded meanwhile.
    processor.suppressUndo = true;

    // Only ranged parameters are re-sent. Each is set to its own current value, so the host and
    // listeners are told again without any value changing.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getValue());

    // The flag is cleared before the change message goes out. JUCE delivers change messages
    // asynchronously, so its listeners run later in any case.
    processor.suppressUndo = false;
    processor.sendChangeMessage();

    // The owner's hook runs last, after the processor has sent its change message.
    if (onRefreshControls)
        onRefreshControls();
}
