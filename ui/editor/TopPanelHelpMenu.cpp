// The top bar's help menu: links to the documentation, the preferences, "Refresh
// controls" and the About box.

#include "ui/editor/TopPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/editor/HelpLinks.h"

juce::PopupMenu TopPanel::createHamburgerMenu() const
{
    juce::PopupMenu menu;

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
    showMenu (createHamburgerMenu(), hamburgerButton, &TopPanel::handleHamburgerMenuResult);
}

void TopPanel::handleHamburgerMenuResult (int menuId)
{
    for (const auto& link : HelpLinks::getLinks())
    {
        if (link.menuId == menuId)
        {
            desktop.openInBrowser (HelpLinks::getAddress (link));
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
            if (onShowPreferences)
                onShowPreferences (hamburgerButton.getScreenBounds());
            break;

        default:
            break;
    }
}

void TopPanel::refreshControls()
{
    // Every parameter tells the host and the controls its value again; nothing changes,
    // and no undo step is recorded meanwhile.
    processor.suppressUndo = true;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getValue());

    processor.suppressUndo = false;
    processor.sendChangeMessage();

    if (onRefreshControls)
        onRefreshControls();
}
