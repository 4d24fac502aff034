#pragma once

#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterHitZones.h"
#include "ui/controls/OutFilterPlot.h"
#include "ui/controls/OutFilterRouteButton.h"
#include "ui/controls/OutFilterSettings.h"
#include "ui/controls/PulsotSlider.h"
#include "ui/controls/TextButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class ParameterWatcher;
class SafeSliderAttachment;
class UndoableEdit;

/** The editor of both echo channels' output filters: one row of the echo-side panel.

    At the left, in the row's label column, a grid of per-channel buttons (delta, route,
    EQ mode); to the right a response plot of one channel's filter with draggable handles
    (the other channel's curve drawn faintly behind it); at the far right the link button.

    The plot owns no values: eleven invisible proxy sliders, one per filter control, are
    bound to the shown channel's parameters. A drag sets a proxy, whose attachment writes
    the parameter; any other change of a parameter moves the proxy through the same
    attachment. While linked, every change of a channel-A control is copied to channel B,
    except the values that come with a replacement of the processor's whole state. The
    link lives only in the editor: the row shows itself linked when the two filters agree
    and never writes a value for showing itself.

    Every write is host-notifying and made outside a change gesture. The double-click
    resets (on the plot, the channel buttons, the link and delta buttons) are one undo
    step each; the other writes record none.

    The plot paints the scene the row last followed (the settings of both channels as
    they were delivered to it): a change repaints only what it moved in the plot
    (OutFilterPlot::changedArea), and whatever else repaints the row meanwhile shows the
    same scene, never a newer value the audio thread left before the poll that delivers it.
*/
class OutFilterRow : public juce::Component,
                     public juce::TooltipClient
{
public:
    /** The eleven per-channel filter controls, in storage order. */
    enum Knob
    {
        HP, HpQ, F, G, Q, LP, LpQ, BassTiltF, BassTiltG, TrebTiltF, TrebTiltG
    };

    static constexpr int numKnobs = 11;
    static constexpr int numParameters = 28;

    /** The 28 parameter IDs come in this order (route, delta and mode before the tilts). */
    OutFilterRow (const juce::String& label, juce::AudioProcessorValueTreeState&,
                  const juce::String& hpA, const juce::String& hpB, const juce::String& hpQA, const juce::String& hpQB,
                  const juce::String& midFreqA, const juce::String& midFreqB,
                  const juce::String& midGainA, const juce::String& midGainB,
                  const juce::String& midQA, const juce::String& midQB,
                  const juce::String& lpA, const juce::String& lpB, const juce::String& lpQA, const juce::String& lpQB,
                  const juce::String& routeA, const juce::String& routeB,
                  const juce::String& deltaA, const juce::String& deltaB,
                  const juce::String& bassTiltFreqA, const juce::String& bassTiltFreqB,
                  const juce::String& bassTiltGainA, const juce::String& bassTiltGainB,
                  const juce::String& trebTiltFreqA, const juce::String& trebTiltFreqB,
                  const juce::String& trebTiltGainA, const juce::String& trebTiltGainB,
                  const juce::String& eqModeXA, const juce::String& eqModeXB);
    ~OutFilterRow() override;

    /** Called at the end of every effective setLinked and of every showLinked. */
    std::function<void (bool)> onLinkChanged;

    /** Channel B follows channel A. Read it; change it through setLinked or showLinked. */
    bool linked = false;

    /** The user's link toggle: on saves B's eleven controls and copies A's whole filter
        to B; off gives B its saved controls back (route, delta and mode stay). */
    void setLinked (bool on);

    /** Shows the row linked or unlinked without writing anything (after the whole state
        was replaced, or when the row is built); B's saved controls become its current ones. */
    void showLinked (bool on);

    /** True when linking would copy nothing: B's filter equals A's in every setting. */
    bool channelsAgree() const;

    void copyChannelParams (int from, int to);
    /** The eleven controls and the EQ mode of one channel to their defaults: one undo step. */
    void resetChannelDefaults (int channel);
    /** One control of one channel to its default: one undo step. */
    void resetSingleParam (Knob, int channel);
    void rebindAttachments();
    void syncDeltaButtonsFromParam();
    void syncEqModeXButtonFromParam();

    int getActiveChannel() const noexcept { return activeChannel; }
    /** One channel's settings as the parameters hold them now. */
    OutFilterSettings readSettings (int channel) const;
    PulsotSlider& getProxy (Knob knob) noexcept { return proxies[(size_t) knob]; }
    const juce::String& getLabel() const noexcept { return label; }

    /** What a choice from the copy menu does: 1 copies A to B, 2 B to A, others nothing. */
    void handleCopyMenuResult (int result);
    /** The copy menu's completion: does nothing once the row is gone. */
    static std::function<void (int)> copyMenuCallback (juce::Component::SafePointer<OutFilterRow>);

    /** The tooltip for a point in row coordinates. */
    juce::String getTooltipAt (juce::Point<int>) const;
    juce::String getTooltip() override;

    /** How often the plot has worked out a curve (it does so only after a change). */
    int getCurveComputationCount() const noexcept { return plot.getCurveComputationCount(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    DoubleClickTextButton chanButtonA { "A" }, chanButtonB { "B" };
    DoubleClickTextButton linkButton { "L" };
    OutFilterRouteButton routeButtonA { "routeA" }, routeButtonB { "routeB" };
    UnifontDoubleClickTextButton deltaButtonA, deltaButtonB;
    juce::TextButton modeButtonA { "P" }, modeButtonB { "P" };

private:
    // Storage indices of the settings that are no knobs.
    static constexpr int routeIndex = 22, deltaIndex = 24, eqModeIndex = 26;
    static constexpr int knobIndex (int knob, int channel) noexcept { return 2 * knob + channel; }

    void buildProxies();
    void buildChannelButtons();
    void buildLinkButton();
    void buildRouteButtons();
    void buildDeltaButtons();
    void buildModeButtons();
    void addChildrenInOrder();

    void addChannelDefaults (UndoableEdit&, int channel) const;
    void selectChannel (int channel);
    /** The plot as the parameters and the row's state are now. */
    OutFilterPlot::Scene currentScene() const;
    /** Takes the current scene and repaints what it changed in the plot. */
    void followPlot();
    /** Takes the current scene and repaints the whole row. */
    void repaintWhole();
    void applyLinkVisibility();
    void syncRouteButtonsFromParam();
    void mirrorProxy (int knob);
    void followParameters (bool stateReplaced);
    bool isDeliveringStateReplacement (int knob) const;

    float raw (int index) const;
    float normalised (int index) const;
    juce::RangedAudioParameter* parameterAt (int index) const noexcept { return parameters[(size_t) index]; }
    void writeNormalised (int index, float value);
    void writePlain (int index, float value);
    void copyNormalised (int fromIndex, int toIndex);
    /** Channel A's route, delta or mode, and B's too while linked. */
    void writeSwitchOfA (int index, float value);

    OutFilterGeometry geometry() const noexcept { return { getWidth(), getHeight() }; }
    bool isInPlotColumns (juce::Point<int>) const noexcept;
    bool passesThroughChannelButton (const juce::Component& button, juce::Point<int>) const;
    void setProxy (Knob, float value);
    void dragTiltGain (Knob, float startGain, float dy, bool negated);
    juce::String bellTooltip (juce::Point<int>, const OutFilterGeometry&, const OutFilterSettings&) const;

    juce::AudioProcessorValueTreeState& tree;
    const juce::String label;
    juce::StringArray paramIds; // storage order: knob k of channel c at 2k + c, then route, delta, mode
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<std::atomic<float>*, numParameters> rawValues {};

    std::array<PulsotSlider, numKnobs> proxies;
    std::array<std::unique_ptr<SafeSliderAttachment>, numKnobs> attachments;
    std::unique_ptr<juce::Drawable> pivotIcon;
    const juce::Drawable* yinMarker = nullptr;
    const juce::Drawable* yangMarker = nullptr;

    int activeChannel = 0;
    std::array<float, numKnobs> savedB {};
    bool rebinding = false;

    // The drag in progress (zone 0: none).
    int dragZone = OutFilterHitZones::nothing;
    juce::Point<int> dragStart;
    OutFilterSettings dragStartValues;
    int qDragSide = 1;
    float armAtDragStart = 0.0f, armMax = 10.0f;
    static constexpr float armMin = 9.0f;

    OutFilterPlot plot;
    OutFilterPlot::Scene shownScene; // what the plot paints
    std::unique_ptr<ParameterWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFilterRow)
};

/** The row on the processor's own 28 output filter parameters, in the constructor's order. */
std::unique_ptr<OutFilterRow> makeOutFilterRow (const juce::String& label, juce::AudioProcessorValueTreeState&);
