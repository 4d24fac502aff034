// The sheets of the output filter row: pass and tilt mode, channel A or B shown, linked
// and unlinked, the button states, extreme settings and a row too small for its plot.

#include "tools/gallery/GallerySheet.h"
#include "ui/controls/OutFilterRow.h"

#include <functional>
#include <map>

namespace gallery
{
namespace
{
// The row at the editor's default size (1340 x 875): the echo-side panel is 558 x 727.
constexpr int rowWidth = 558, rowHeight = 111;

using Values = std::map<juce::String, float>;

// Plain values keyed by parameter ID. The B sets differ from the A sets in every value, so an
// unlinked cell shows two distinct curves. Keys that name no parameter are skipped by
// FilterRowCell.
const Values passA { { "outFiltHpA", 80.0f }, { "outFiltHpQA", 0.707f }, { "outFiltMidFreqA", 1200.0f },
                     { "outFiltMidGainA", 6.0f }, { "outFiltMidQA", 1.5f }, { "outFiltLpA", 9000.0f },
                     { "outFiltLpQA", 1.2f } };
const Values passB { { "outFiltHpB", 35.0f }, { "outFiltHpQB", 2.5f }, { "outFiltMidFreqB", 400.0f },
                     { "outFiltMidGainB", -6.0f }, { "outFiltMidQB", 0.5f }, { "outFiltLpB", 15000.0f },
                     { "outFiltLpQB", 3.0f } };
// The tilt sets also set outFiltEqModeX to 1, the switch the captions call tilt mode, along with
// their own pivots, gains and bell values.
const Values tiltA { { "outFiltEqModeXA", 1.0f }, { "outFiltBassTiltFreqA", 200.0f }, { "outFiltBassTiltGainA", 6.0f },
                     { "outFiltTrebTiltFreqA", 3000.0f }, { "outFiltTrebTiltGainA", 4.0f },
                     { "outFiltMidFreqA", 800.0f }, { "outFiltMidGainA", -3.0f }, { "outFiltMidQA", 2.0f } };
const Values tiltB { { "outFiltEqModeXB", 1.0f }, { "outFiltBassTiltFreqB", 120.0f }, { "outFiltBassTiltGainB", -4.0f },
                     { "outFiltTrebTiltFreqB", 6000.0f }, { "outFiltTrebTiltGainB", -8.0f },
                     { "outFiltMidFreqB", 2500.0f }, { "outFiltMidGainB", 5.0f }, { "outFiltMidQB", 4.0f } };
// Route and delta switches for the unlinked cells: route A on, delta A at 1, delta B at 2 and
// route B off.
const Values buttons { { "outFiltRouteA", 1.0f }, { "outFiltDeltaA", 1.0f }, { "outFiltDeltaB", 2.0f },
                       { "outFiltRouteB", 0.0f } };

/** Channel B's values of a set of channel-A values. */
Values onB (const Values& a)
{
    // Each ID loses its last character and gains B, so outFiltHpA becomes outFiltHpB with the same
    // value. This relies on every key of the given set ending in its channel letter.
    Values b;

    for (const auto& [id, value] : a)
        b[id.dropLastCharacters (1) + "B"] = value;

    return b;
}

/** One row on a processor of its own, so that each cell keeps its own settings. */
class FilterRowCell : public juce::Component
{
public:
    // Settings apply in list order, so a later map overrides an earlier one for the same ID.
    // getParameter returns null for an unknown ID, and such entries are skipped.
    FilterRowCell (const std::vector<Values>& settings, int shownChannel)
    {
        for (const auto& values : settings)
            for (const auto& [id, value] : values)
                if (auto* parameter = processor.apvts.getParameter (id))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        // The row is built only after the parameters hold the cell's values.
        row = makeOutFilterRow ("Out EQ", processor.apvts);
        addAndMakeVisible (*row);

        // Channel B is shown through the B button's own click handler, as a user click would show
        // it. If the row leaves onClick unset, the cell stays on A.
        if (shownChannel == 1 && row->chanButtonB.onClick)
            row->chanButtonB.onClick();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff121b20));
        g.fillRect (getLocalBounds());
    }
    // The row fills the cell. sized calls setSize after construction, which triggers this, so the
    // row is laid out at the cell's final size.
    void resized() override { row->setBounds (getLocalBounds()); }

private:
    // Declared before row, so the processor is destroyed after the row that was built on its
    // apvts.
    PulsotropeProcessor processor;
    std::unique_ptr<OutFilterRow> row;
};

Sheet makeOutFilterSheet()
{
    // Cells are 20 wider and 10 taller than a row. Because the sheet centres each component, a
    // full row sits 10 px in from the sides and 5 px down.
    Sheet sheet ("Output filter", 2, rowWidth + 20, rowHeight + 10);

    struct State
    {
        std::vector<Values> settings;
        int shownChannel;
        const char* caption;
    };

    // An empty settings list leaves every parameter at its default. The two extreme states set
    // only the listed values and leave the rest at their defaults.
    const State states[] = {
        { {}, 0, "defaults: linked, pass mode" },
        { { passA, onB (passA) }, 0, "linked, pass mode" },
        { { tiltA, onB (tiltA) }, 0, "linked, tilt mode" },
        { { passA, passB, buttons }, 0, "unlinked, pass, A shown (route A on, delta 1 and 2)" },
        { { passA, passB, buttons }, 1, "unlinked, pass, B shown" },
        { { tiltA, passB }, 0, "unlinked, A tilt shown, B pass" },
        { { passA, tiltB }, 1, "unlinked, B tilt shown, A pass" },
        { { tiltA, tiltB }, 0, "unlinked, both tilt, A shown" },
        { { tiltA, tiltB }, 1, "unlinked, both tilt, B shown" },
        { { { { "outFiltMidGainA", 12.0f }, { "outFiltMidQA", 17.31f }, { "outFiltHpA", 20.0f }, { "outFiltHpQA", 10.0f },
                { "outFiltLpA", 20000.0f }, { "outFiltLpQA", 0.3f }, { "outFiltMidFreqA", 3000.0f },
                { "outFiltMidGainB", -12.0f }, { "outFiltMidQB", 0.3f }, { "outFiltMidFreqB", 60.0f } } },
          0, "extremes: +12 dB Q 17.31 over -12 dB Q 0.3" },
        { { { { "outFiltEqModeXA", 1.0f }, { "outFiltBassTiltGainA", 12.0f }, { "outFiltTrebTiltGainA", -12.0f },
                { "outFiltBassTiltFreqA", 20.0f }, { "outFiltTrebTiltFreqA", 20000.0f } } },
          0, "tilt extremes: pivots at the ends, +-12 dB" },
    };

    for (const auto& state : states)
        sheet.add (sized<FilterRowCell> (rowWidth, rowHeight, state.settings, state.shownChannel), state.caption);

    // This row has the full width but is only 14 px high. It is centred in the 121 px cell, (121 -
    // 14) / 2 = 53 px down.
    sheet.add (sized<FilterRowCell> (rowWidth, 14, std::vector<Values> { passA, passB }, 0),
               "too small for a plot: the channel labels only");

    return sheet;
}
} // namespace

// Both arguments go unused, because each cell builds and owns a processor of its own.
Sheets makeOutFilterSheets (PulsotropeProcessor&, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makeOutFilterSheet());
    return sheets;
}
} // namespace gallery
