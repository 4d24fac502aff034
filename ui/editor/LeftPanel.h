#pragma once

#include "ui/controls/DualHandleFilterRow.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/FractionGrid.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/OnsetSourceRow.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/StereoSliderRow.h"
#include "ui/controls/TextButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PulsotropeProcessor;

/** The onset-side panel: everything that decides where onsets come from and how they
    become delay times. "SC In" with its level bars and onset lights, the onset source
    row with "SC Mon", and, in FAFO mode only, "SC Filter", "Sensitivity" and "Min Del";
    below them the numerator and denominator grids of both channels with the fraction
    link button.

    Children sit in a design space of 626 x 802 units (x scaled by width / 626, y by
    height / 802); the texts keep their size.

    Besides placing the controls the panel keeps the stored links ("fracLink",
    "scGainLink", "scFilterLink", "sensitivityLink") and its link toggles in step both
    ways, links channel B's fractions to channel A's by copying the indices (the engine
    never reads "fracLink"), forces "SC Mon" off when the user takes the onset source away
    from the sidechain, and makes "SC Mon" pulse while the monitor is on.

    Building the panel and a replacement of the whole state (slot load, reset, undo,
    redo, host restore) are no edits: the panel then copies, forces and remembers
    nothing. A stored link that is on while its channels differ is shown unlinked, both
    channels as they are, and its parameter stays on until the user links or unlinks it.
    After a replacement the panel re-applies its links from the new state by itself; the
    editor may do so at once with reapplyLinksFromState().

    Message thread only. Parameter changes from other threads (host automation on the
    audio thread included) reach it through ParameterWatcher and the controls'
    attachments, never by posting from the changing thread.
*/
class LeftPanel : public juce::Component,
                  public juce::Timer
{
public:
    explicit LeftPanel (PulsotropeProcessor&);
    ~LeftPanel() override;

    /** Called with the new state whenever the engine starts or stops monitoring the
        sidechain, which it does only with the sidechain source and "scMon" on. */
    std::function<void (bool)> onScMonChanged;

    StereoSliderRow scInRow;
    OnsetSourceRow onsetSourceRow;
    FractionGrid numGridA, denGridA, numGridB, denGridB;
    DoubleClickTextButton fracLinkButton { "L" };
    DualHandleFilterRow scFilterRow;
    StereoSliderRow sensitivityRow;
    StereoSliderRow minDelRow; // its link is the editor's own, stored nowhere

    PulsotropeProcessor& processor;
    juce::TextButton* scMonButton = nullptr; // inside onsetSourceRow
    bool lastScMonOn = false; // whether the engine monitored the sidechain at the last look
    bool fafoShown = false;
    bool fracLinked = true;

    /** While one is set, the matching link change is shown without being written to its
        parameter. */
    bool applyingFracLink = false, applyingScGainLink = false, applyingScFilterLink = false,
         applyingSensitivityLink = false;

    /** Channel B's normalised fraction indices from before the fractions were linked;
        unlinking writes them back. */
    float savedNumB = 0.0f, savedDenB = 0.0f;

    //==============================================================================
    /** The user's fraction link (link button, Link All): writes "fracLink" unless
        applyingFracLink is set; on saves B's indices (when it was unlinked) and copies
        A's to B; off writes the saved indices back to B. */
    void setFracLinked (bool on);

    /** Re-applies every link from the current state, writing nothing. After a
        replacement of the whole state (any since the last call), a stored link is shown
        linked exactly when it is on and its channels agree, "Min Del" exactly when its
        channels agree, and B's values become the ones unlinking brings back. Without a
        replacement in between it only corrects a stored link shown otherwise than that
        rule says, so calling it again changes nothing. */
    void reapplyLinksFromState();

    /** Colours "SC Mon" from "scMon" (pulsing while on) and calls onScMonChanged when
        the engine's monitoring (the sidechain source with "scMon" on) switched since
        the last call. */
    void updateScMonVisuals();

    /** Shows (FAFO) or hides (SANE) "SC Filter", "Sensitivity" and "Min Del" and the
        captions that go with them, and lays the panel out again. */
    void showFafoControls (bool on);

    /** The on-colour of "SC Mon" at a time in seconds while the monitor is on: one swing
        a second from 0xffff1f1f down to 0xffe61c1c and back. */
    static juce::Colour scMonPulseColour (double seconds) noexcept;

    /** The colour the panel lies on. When it is opaque, the panel paints it into its
        rounded corners too, so that it can count as opaque (the editor sets it). */
    juce::Colour backdrop;

    /** A text the panel paints (its title, the captions of the FAFO rows and of the
        fraction grids): where and how it is drawn, shrunk where it does not fit its box. */
    struct Caption
    {
        FittedText text;
        juce::Colour colour;
    };

    /** The texts paint() draws, for the current mode, link and size. */
    std::vector<Caption> captions() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Every 33 ms: the onset lights' colour from the source and the "SC Mon" pulse. */
    void timerCallback() override;

private:
    void addOnsetLights();
    void colourOnsetLights();
    void applySourceRule (int source, bool userChoice);
    void showFracLinked (bool on);
    bool fractionsAgree() const;
    void copyFraction (const char* fromId, const char* toId);

    void applyLinks (bool afterReplacement);
    template <typename Row>
    void applyStoredLink (Row&, const char* linkId, bool& guard, bool afterReplacement);
    void followStoredLinks();
    void rememberStoredLinks();
    void parametersChanged (ParameterWatcher::Changes);
    void reapplyAfterReplacement();

    float normalisedValue (const char* id) const;
    bool isOn (const char* id) const; // a missing switch counts as on
    void write (const char* id, float normalised);

    LEDComponent* lightA = nullptr; // owned by scInRow's light slots
    LEDComponent* lightB = nullptr;
    std::array<bool, 4> storedLinksSeen {}; // the stored links as last applied or followed
    juce::uint32 replacementsSeen = 0;
    bool reapplyPending = false;
    std::unique_ptr<ParameterWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanel)
};
