#pragma once

#include "ui/editor/TopPanelDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the top bar asks of the desktop: file choosers, the system clipboard, message
    boxes, its own dialogs, the web browser and where the help lies. Each is a function
    object (or a value), so that a test can put itself in the desktop's place; the top
    bar fills them with the real ones. */
struct TopPanelDesktop
{
    struct FileRequest
    {
        enum class Kind { open, save };

        Kind kind = Kind::open;
        juce::String title;
        /** The folder the chooser starts in, or a file in it that it proposes. */
        juce::File start;
    };

    /** Gets the chosen file, or juce::File() when the user cancelled. */
    using FileCallback = std::function<void (const juce::File&)>;

    /** Gets the result of the button the user pressed. */
    using MessageBoxCallback = std::function<void (int)>;

    /** Gets whether the desktop could open the address in a web browser. */
    using BrowserCallback = std::function<void (bool opened)>;

    std::function<void (const FileRequest&, FileCallback)> chooseFile;
    std::function<juce::String()> getClipboardText;
    std::function<void (const juce::String&)> copyTextToClipboard;
    std::function<void (const juce::MessageBoxOptions&, MessageBoxCallback)> showMessageBox;
    std::function<void (const TopPanelDialog&, TopPanelDialog::AnswerCallback)> showDialog;
    std::function<void (const juce::URL&, BrowserCallback)> openInBrowser;

    /** The help folder the help menu opens pages of. */
    juce::File helpFolder;

    /** The desktop's own clipboard, message boxes (juce::AlertWindow's), dialogs
        (TopPanelDialog::show) and browser (a BrowserLauncher, which lives as long as
        they do), and the help folder of the running module; no file chooser, which its
        owner keeps. The message boxes and dialogs open over the window that holds `owner`. */
    static TopPanelDesktop system (juce::Component& owner);
};
