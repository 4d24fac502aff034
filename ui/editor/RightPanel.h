#pragma once

#include "ui/controls/FittedText.h"
#include "ui/controls/OutFilterRow.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/SlewThrowGrid.h"
#include "ui/controls/StereoSliderRow.h"
#include "ui/controls/TextButtons.h"
#include "ui/editor/SlewThrowLogic.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class PulsotropeProcessor;

/** The echo-side panel: everything that shapes the echoes once their times are known.
    "In", "Feedback", "Atk" and "Decay" (with their curve circles), "Dry" and "Wet", the
    M/S and send buttons; in FAFO mode also "xFeedback", "Inertia" and "Momentum" with
    the slew/throw grid, the output filter ("Out EQ"), "Pan", and the buttons that switch
    the slew/throw and fade times between milliseconds and fractions of the delay.

    Children sit in a design space of 626 x 802 units (x scaled by width / 626, y by
    height / 802); the texts keep their size.

    Besides placing the controls the panel keeps its link toggles and the stored links
    ("inGainLink", "dryGainLink", "wetGainLink") in step both ways, links the fade
    ("Atk", "Decay" and their time mode) and the slew/throw controls ("Inertia",
    "Momentum", the grid and their time mode) as two links of its own, gives the grid's
    cells their parameters, remembers the dry and wet gains while the send mode is on,
    switches the fraction link off when the user switches M/S on, and switches a
    channel's Inertia and Momentum on when a non-zero slew or throw setting is entered.

    Building the panel and a replacement of the whole state (slot load, reset, undo,
    redo, host restore) are no edits: the panel then copies, forces and remembers
    nothing. A stored link that is on while its channels differ is shown unlinked, both
    channels as they are, and its parameter stays on until the user links or unlinks it;
    links stored nowhere show linked exactly when their channels agree. After a
    replacement the panel re-applies its links and shows the new state by itself; the
    editor may do so at once with reapplyLinksFromState().

    Message thread only. Parameter changes from other threads (host automation on the
    audio thread included) reach it through ParameterWatcher and the controls'
    attachments, never by posting from the changing thread.
*/
class RightPanel : public juce::Component,
                   private juce::Timer
{
public:
    explicit RightPanel (PulsotropeProcessor&);
    ~RightPanel() override;

    StereoSliderRow inRow, feedbackRow, dryRow, wetRow, xFeedbackRow, decayRow, atkRow;
    DoubleClickTextButton fadeLinkButton { "L" };
    StereoSliderRow inertiaRow;
    SlewThrowGrid slewThrowGrid;
    DoubleClickTextButton slewThrowLinkButton { "L" };
    StereoSliderRow momentumRow;
    OutFilterRow outEqRow;
    StereoSliderRow panRow; // never linked, no link button

    PulsotropeProcessor& processor;
    SlewThrowLogic slewThrowLogic;

    bool fafoShown = false;
    bool slewThrowLinked = true;
    bool fadeLinked = true;

    /** While one is set, the matching row's link change is shown without being written
        to its parameter. */
    bool applyingInGainLink = false, applyingDryGainLink = false, applyingWetGainLink = false;

    /** Channel B's Inertia, Momentum, Before and After from before the slew/throw link
        was switched on; unlinking gives them back. */
    std::array<bool, SlewThrowGrid::numColumns> rememberedRowB {};

    juce::TextButton slewTimeButtonA { "A" }, slewTimeButtonB { "A" };
    juce::TextButton fadeTimeButtonA { "A" }, fadeTimeButtonB { "A" };
    juce::TextButton msModeButton { "A/B" };
    juce::TextButton sendButton { "S" };

    /** The "sendMode" the panel last followed. */
    std::atomic<bool> lastSendMode { false };

    //==============================================================================
    /** Shows (FAFO) or hides (SANE) the FAFO-only controls and their captions, and lays
        the panel out again. Channel B's time buttons show only while their link is off. */
    void showFafoControls (bool on);

    /** The user's slew/throw link (link button, Link All). On: remembers channel B's
        cells, gives channel B channel A's cells, "Inertia" and "Momentum" settings and
        time mode (written to B's parameters); off: gives B its remembered cells back
        (Before switched on should neither order be on) and the rows restore B's settings. */
    void setSlewThrowLinked (bool on);

    /** The user's fade link (link button, Link All): links or unlinks "Atk" and "Decay";
        on also makes channel B's fade time mode follow channel A's ("fadeRelativeB"). */
    void setFadeLinked (bool on);

    /** The user entering or leaving the fraction-of-delay mode of "Inertia" and "Momentum"
        for a channel: on entering, the channel's Inertia and Momentum cells follow whether
        its fraction indices are non-zero (channel B's only while unlinked, since it
        otherwise shows channel A's). */
    void applyRelativeMode (int channel, bool on);

    /** Switches "Decay" and "Atk" of a channel between milliseconds and fractions of the
        delay. Writes nothing. */
    void applyFadeRelativeMode (int channel, bool on);

    /** Writes the row's four cells to their parameters (those that differ). */
    void pushSlewThrowRowToParams (int row);

    /** The eight cells from their parameters; a row with neither Before nor After then
        gets Before, written to its parameter (an edit's rule: a new state keeps its own). */
    void syncSlewThrowButtonsFromParams();

    void updateModeBtnLabels();
    void updateFadeModeBtnLabels();
    void updateMsModeBtn();

    /** Re-applies every link from the current state, writing nothing. After a
        replacement of the whole state (any since the last call) it first shows the new
        state (cells, time modes, M/S and send buttons, send-mode memory); then a stored
        link is shown linked exactly when it is on and its channels agree, the links
        stored nowhere ("Feedback", "xFeedback", fade, slew/throw, "Out EQ") exactly when
        their channels agree, and B's values become the ones unlinking brings back.
        Without a replacement in between it only corrects a stored link shown otherwise
        than that rule says, so calling it again changes nothing. */
    void reapplyLinksFromState();

    /** The colour the panel lies on. When it is opaque, the panel paints it into its
        rounded corners too, so that it can count as opaque (the editor sets it). */
    juce::Colour backdrop;

    /** The captions paint() draws ("ECHO SIDE", and in FAFO mode "Fx" and "OUT"): where
        and how, shrunk where they do not fit their boxes. */
    std::vector<FittedText> captions() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** One of the IDs whose edits the panel acts on, with the value it last saw. */
    struct FollowedParameter
    {
        const char* id;
        const std::atomic<float>* raw;
        float lastSeen;
    };

    void buildGainRow (StereoSliderRow&, const std::atomic<float>& levelA, const std::atomic<float>& levelB);
    void styleModeButton (juce::TextButton&);

    juce::TextButton& cell (int row, int column) const;
    bool anyOrderOn (int row) const;
    void showSlewThrowCellsFromParams();
    void rowChanged (int row);
    void switchOnGlide (int row);

    juce::TextButton& timeButton (bool slew, int channel);
    void applyTimeMode (bool slew, int channel, bool on);
    void timeButtonClicked (bool slew, int channel);
    /** Channel B's slew or fade time mode made channel A's (button, parameter, rows). */
    void copyTimeModeToB (bool slew);
    void showRelativeMode (int channel, bool on);
    void setRelativeRows (int channel, bool on);
    void updateTimeButtonVisibility();

    void showFadeLinked (bool on);
    void showSlewThrowLinked (bool on);
    bool fadeChannelsAgree() const;
    bool slewThrowChannelsAgree() const;

    void showSendMode (bool on);
    void rememberGains();
    void sendModeEdited (bool on);

    void showStateOfParameters (bool rememberSendGains);
    void applyLinks (bool afterReplacement);
    void applyStoredLink (StereoSliderRow&, const char* linkId, bool& guard, bool afterReplacement);
    void parametersChanged (ParameterWatcher::Changes);
    void followEdits();
    void followEdit (const juce::String& id, float value);
    void reapplyAfterReplacement();
    /** The followed values as they are now, as seen (all, or those of the given IDs). */
    void rememberFollowedValues (std::initializer_list<const char*> ids = {});
    void timerCallback() override;

    float plainValue (const char* id, float valueIfMissing) const;
    bool isOn (const char* id, bool valueIfMissing = false) const;
    void write (const char* id, float normalised);
    void writeSwitch (const char* id, bool on);
    void writeDefaults (const DoubleClickTextButton& linkButton, std::initializer_list<const char*> ids);

    std::vector<FollowedParameter> followed;
    juce::uint32 replacementsSeen = 0;
    bool reapplyPending = false;
    std::unique_ptr<ParameterWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPanel)
};
