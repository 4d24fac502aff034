#pragma once

#include "ui/controls/OutFilterSettings.h"

/** The magnitude response the filter row draws for one channel's output filter.

    The sections use the engine's formulas (cookbook peaking bell; bilinear high- and
    low-pass with tan pre-warping; the tilt shelves), evaluated at a fixed display rate of
    48 kHz so a curve looks the same at every host rate. Pass mode adds the levels of
    high-pass, bell and low-pass; tilt mode adds bell, both tilts (each only from 0.01 dB)
    and two fixed Butterworth band limits at 20 Hz and 20 kHz. The coefficients are worked
    out once per settings; levelDb then costs one sine and cosine pair per frequency.
*/
class OutFilterResponse
{
public:
    static constexpr double displaySampleRate = 48000.0;

    /** Six coefficients, a0 not normalised. */
    struct Section
    {
        double b0, b1, b2, a0, a1, a2;

        bool operator== (const Section& o) const noexcept
        {
            return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a0 == o.a0 && a1 == o.a1 && a2 == o.a2;
        }
    };

    /** What every section's level at one frequency needs: cos w, sin w, cos 2w and sin 2w
        of its phase w at the display rate. */
    struct Phase
    {
        double cosW, sinW, cos2W, sin2W;
    };

    explicit OutFilterResponse (const OutFilterSettings&) noexcept;

    /** The channel's total level in decibels at a frequency in Hz: the sum of its
        sections' levels, in their order. */
    double levelDb (double frequency) const noexcept;

    int getNumSections() const noexcept { return numSections; }
    const Section& getSection (int index) const noexcept { return sections[index]; }

    static Phase phaseAt (double frequency) noexcept;
    /** One section's level in decibels at a phase, as levelDb adds it. */
    static double sectionLevelDb (const Section&, const Phase&) noexcept;

    //==============================================================================
    static Section bell (double frequency, double gainDb, double q) noexcept;
    static Section highPass (double frequency, double q) noexcept;
    static Section lowPass (double frequency, double q) noexcept;
    static Section tilt (double frequency, double gainDb) noexcept;
    static Section fixedHighPass() noexcept;
    static Section fixedLowPass() noexcept;

    /** 10 log10 (|N|^2 / |D|^2) at f for the display rate, floored at -200 dB. */
    static double biquadMagDb (double frequency, const Section&) noexcept;

    /** The level of a tilt section at f. */
    static double tiltMagDb (double frequency, double tiltFrequency, double gainDb) noexcept;

    static constexpr int maxSections = 5;

private:
    Section sections[maxSections];
    int numSections = 0;
};
