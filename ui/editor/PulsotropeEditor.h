#pragma once

#include "ui/controls/CascadeDelayMeter.h"
#include "ui/controls/DragAwareTooltipWindow.h"
#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/editor/CenterPanel.h"
#include "ui/controls/ComponentImageCache.h"
#include "ui/editor/LeftPanel.h"
#include "ui/editor/LinkAllLogic.h"
#include "ui/editor/PrefsWindow.h"
#include "ui/editor/RightPanel.h"
#include "ui/editor/ScMonHaze.h"
#include "ui/editor/TitleLayer.h"
#include "ui/editor/TopPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class PulsotropeProcessor;

/** The plug-in's editor window: the top bar over the onset-side, centre and echo-side
    panels, the cascade display of echoes laid across the side panels with its "Display
    Off" button, the maker logo (SANE mode only), the product name over the onset-side
    panel, the sidechain-monitor overlay, the tooltip window and the preferences window.

    It owns the look-and-feel (installed as the desktop default while it is open), copies
    the sticky-sidechain preferences into the processor when it opens, answers Ctrl+Z and
    Ctrl+Y, switches between SANE and FAFO, drives "Link All" and "Reset", and re-applies
    the stored links, fade modes and mode to the panels (syncManualControlsFromState).

    Opening, closing and resizing it change no parameter and record no undo step. It
    scales against 1340 x 875 and can be sized from 900 x 574 to 2800 x 1640; it has no
    timer of its own. Message thread only.
*/
class PulsotropeEditor : public juce::AudioProcessorEditor
{
public:
    explicit PulsotropeEditor (PulsotropeProcessor&);
    ~PulsotropeEditor() override;

    static constexpr int defaultWidth = 1340, defaultHeight = 875;
    static constexpr int minWidth = 900, minHeight = 574, maxWidth = 2800, maxHeight = 1640;

    /** The host scales the editor can be drawn at (as the CLAP wrapper accepts them); the
        editor ignores any other scale a host asks for. */
    static constexpr double minScale = 0.5, maxScale = 4.0;
    static bool isDrawableScale (double scale) noexcept { return scale >= minScale && scale <= maxScale; }

    /** Re-applies the stored links, the fade modes and the FAFO mode to the panels from
        the current state, writing no parameter for it (see the panels' own
        reapplyLinksFromState). */
    void syncManualControlsFromState();

    /** The product name over the onset-side panel, laid out for the panel's bounds and
        the editor's height: the font size, the width limit that decided it, and the
        glyphs, split after the sixth into the two colours. */
    struct Title
    {
        float fontSize = 0.0f, widthLimit = 0.0f;
        juce::GlyphArrangement firstPart, rest;
        juce::Rectangle<int> drawnArea; // around the glyphs' outlines
        juce::Image picture;            // the two parts drawn over drawnArea, once
        float pictureScale = 0.0f;      // its pixels per editor pixel
    };

    static Title layoutTitle (juce::Rectangle<int> leftPanelBounds, int editorHeight);

    static constexpr juce::uint32 backgroundColour = 0xff0c1318;
    static constexpr juce::uint32 titleFirstColour = 0xffa0d8d0, titleRestColour = 0xffe8d090;
    static constexpr float titleAlpha = 0.5f;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    //==============================================================================
    PulsotropeProcessor& processorRef;
    PulsotLookAndFeel lookAndFeel; // first: outlives every component that uses it

    TopPanel topPanel;
    LeftPanel leftPanel;
    CenterPanel centerPanel;
    RightPanel rightPanel;

    /** The FAFO (true) / SANE (false) switch; the mode last handed to it. */
    std::function<void (bool)> fafoSwitch;
    bool fafoActive = false;

    LinkAllLogic linkAllLogic;

    CascadeDelayMeter cascadeMeter;
    CascadeUnderlay cascadeUnderlay { cascadeMeter }; // the panels under the display's box go unpainted
    juce::TextButton displayOffButton { "Display Off" };
    CachedImageComponent makerLogo; // scaled once: the cascade display repaints over its lower edge
    TitleLayer titleLayer { [this] (juce::Graphics& g) { paintTitle (g); } };
    ScMonHaze scMonHaze;
    DragAwareTooltipWindow tooltipWindow { this, tooltipDelayMs };
    std::unique_ptr<PrefsWindow> prefsWindow; // made on the first request

    static constexpr int tooltipDelayMs = 700;

private:
    void copyStickyPreferences();
    void connectCascade();
    void buildDisplayOffButton();
    void applyDisplayOff();
    void showMode (bool fafo);
    void modeButtonClicked();
    void registerLinks();
    void linkAllClicked();
    void linkAllDoubleClicked();
    void writeLinkAll (bool on);
    void reset();
    bool unlinkStoredLinksOverDifferingChannels();
    void buildScMonHaze();
    void showScMonHaze (bool on);
    void paintTitle (juce::Graphics&);

    Title title;
    juce::Rectangle<int> titleLeftBounds;
    int titleEditorHeight = -1;
    const juce::LookAndFeel* titleLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotropeEditor)
};
