#include "ui/editor/TopPanelDesktop.h"

TopPanelDesktop TopPanelDesktop::system()
{
    TopPanelDesktop desktop;
    desktop.getClipboardText = [] { return juce::SystemClipboard::getTextFromClipboard(); };
    desktop.copyTextToClipboard = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };

    desktop.showMessageBox = [] (const juce::MessageBoxOptions& options, MessageBoxCallback onResult)
    {
        juce::AlertWindow::showAsync (options, [onResult] (int result)
        {
            if (onResult)
                onResult (result);
        });
    };

    desktop.showDialog = [] (const TopPanelDialog& dialog, TopPanelDialog::AnswerCallback onAnswer)
    {
        TopPanelDialog::show (dialog, std::move (onAnswer));
    };

    desktop.openInBrowser = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return desktop;
}
