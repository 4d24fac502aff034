#include "ui/editor/TopPanelDialog.h"

#include "ui/editor/DialogPlacement.h"

#include "processor/state/OutsideText.h"

namespace
{
/** What a field takes in (typed, pasted, from an input method), with every byte that
    begins no well-formed UTF-8 sequence as U+FFFD. JUCE hands over the clipboard's bytes
    unchecked, and its editor and string operations step past the end of malformed text;
    the filter sees new text before any of them does. */
class WellFormedTextFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override
    {
        return withMalformedBytesReplaced (newInput);
    }
};

/** The dialog's window: it gives a field the keyboard focus a moment after it opens, on a
    timer of its own, so that nothing stays pending once the window is gone. */
class FocusingAlertWindow final : public juce::AlertWindow,
                           private juce::Timer
{
public:
    using juce::AlertWindow::AlertWindow;

    void focusAfter (int delayMs, const juce::String& fieldName)
    {
        focusField = fieldName;
        startTimer (delayMs);
    }

private:
    void timerCallback() override
    {
        stopTimer();

        if (auto* editor = getTextEditor (focusField))
            editor->grabKeyboardFocus();
    }

    juce::String focusField;
};
} // namespace

juce::String TopPanelDialog::Answer::field (const juce::String& name) const
{
    const auto found = fields.find (name);
    return found != fields.end() ? found->second : juce::String();
}

std::unique_ptr<juce::AlertWindow> TopPanelDialog::createWindow() const
{
    auto window = std::make_unique<FocusingAlertWindow> (title, message, icon, nullptr);

    for (const auto& field : fields)
    {
        window->addTextEditor (field.name, field.text, field.label);
        window->getTextEditor (field.name)->setInputFilter (new WellFormedTextFilter(), true);
    }

    for (const auto& button : buttons)
        window->addButton (button.text, button.result, button.shortcut);

    // The AlertWindow's buttons are its only text buttons.
    for (auto* child : window->getChildren())
        if (auto* textButton = dynamic_cast<juce::TextButton*> (child))
            for (const auto& button : buttons)
                if (button.text == textButton->getButtonText())
                    textButton->setEnabled (button.enabled);

    return window;
}

void TopPanelDialog::show (const TopPanelDialog& dialog, const juce::Component* over, AnswerCallback onAnswer)
{
    auto* window = dialog.createWindow().release();
    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    std::vector<juce::String> fieldNames;

    for (const auto& field : dialog.fields)
        fieldNames.push_back (field.name);

    // The modal manager calls back before it deletes the window, so the fields can still be read.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, fieldNames, onAnswer] (int result)
    {
        Answer answer;
        answer.result = result;

        if (safeWindow != nullptr)
            for (const auto& name : fieldNames)
                answer.fields[name] = safeWindow->getTextEditorContents (name);

        if (onAnswer)
            onAnswer (answer);
    }), true);

    // Placed once it is on the desktop, where it lays itself out again.
    if (over != nullptr)
        DialogPlacement::placeOver (*window, *over);

    if (dialog.focusField.isNotEmpty())
        if (auto* focusing = dynamic_cast<FocusingAlertWindow*> (window))
            focusing->focusAfter (focusDelayMs, dialog.focusField);
}
