/*
 * Builds one channel's filter sections as biquad coefficients at the fixed display rate and sums
 * their levels in decibels at any frequency. The constructor picks the sections from the settings:
 * the bell first in both modes, then either the two fixed band limits and up to two tilts, or the
 * adjustable high- and low-pass, so numSections ends between 3 and 5. levelDb, phaseAt and
 * sectionLevelDb all go through the same evaluator, levelOf. A caller that keeps a Phase per
 * column and each section's level can therefore add the same terms that levelDb adds.
 */
#include "ui/controls/OutFilterResponse.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// A tilt whose gain magnitude is below this, such as 0.005 dB, adds no section at all rather than
// a near-flat one.
constexpr float minimumTiltGain = 0.01f; // compared in single precision, as the engine does

/** |b0 + b1 z^-1 + b2 z^-2|^2 at z = e^jw, from cos w, sin w, cos 2w and sin 2w. */
double squaredMagnitude (double c0, double c1, double c2, double cosW, double sinW, double cos2W, double sin2W) noexcept
{
    // Expands e^-jw and e^-j2w as cosine minus j sine; the sign of the imaginary part does not
    // matter because only its square is used.
    const auto re = c0 + c1 * cosW + c2 * cos2W;
    const auto im = c1 * sinW + c2 * sin2W;
    return re * re + im * im;
}

double levelOf (const OutFilterResponse::Section& s, double cosW, double sinW, double cos2W, double sin2W) noexcept
{
    const auto n = squaredMagnitude (s.b0, s.b1, s.b2, cosW, sinW, cos2W, sin2W);
    const auto d = squaredMagnitude (s.a0, s.a1, s.a2, cosW, sinW, cos2W, sin2W);
    // Both floors keep the logarithm finite. A zero denominator counts as 1e-20, and a ratio at or
    // below 1e-20 gives -200 dB, as when a low-pass numerator vanishes at w = pi.
    return 10.0 * std::log10 (std::max (n / std::max (d, 1.0e-20), 1.0e-20));
}
} // namespace

OutFilterResponse::OutFilterResponse (const OutFilterSettings& settings) noexcept
{
    // The sections go in in this order, and levelDb sums them in the same order.
    sections[numSections++] = bell (settings.bellFrequency, settings.bellGain, settings.bellQ);

    if (settings.tiltMode)
    {
        sections[numSections++] = fixedHighPass();
        sections[numSections++] = fixedLowPass();

        // The same single-precision threshold is applied to each tilt on its own, so one tilt can
        // be present while the other is absent.
        if (std::abs (settings.bassTiltGain) >= minimumTiltGain)
            sections[numSections++] = tilt (settings.bassTiltFrequency, settings.bassTiltGain);

        if (std::abs (settings.trebleTiltGain) >= minimumTiltGain)
            sections[numSections++] = tilt (settings.trebleTiltFrequency, settings.trebleTiltGain);
    }
    else
    {
        sections[numSections++] = highPass (settings.highPass, settings.highPassQ);
        sections[numSections++] = lowPass (settings.lowPass, settings.lowPassQ);
    }
}

double OutFilterResponse::levelDb (double frequency) const noexcept
{
    const auto phase = phaseAt (frequency);
    double total = 0.0;

    for (int i = 0; i < numSections; ++i)
        total += sectionLevelDb (sections[i], phase);

    return total;
}

OutFilterResponse::Phase OutFilterResponse::phaseAt (double frequency) noexcept
{
    // w is in radians per sample at the display rate; for example, 1 kHz gives w = 2π·1000/48000 ≈
    // 0.131.
    const auto w = twoPi * frequency / displaySampleRate;
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

double OutFilterResponse::sectionLevelDb (const Section& section, const Phase& phase) noexcept
{
    return levelOf (section, phase.cosW, phase.sinW, phase.cos2W, phase.sin2W);
}

//==============================================================================
OutFilterResponse::Section OutFilterResponse::bell (double frequency, double gainDb, double q) noexcept
{
    // A = 10^(gain/40) is the square root of the linear gain, split between numerator and
    // denominator so the centre reaches the full gain. For example, +6 dB gives A ≈ 1.41 and a
    // centre level of 20·log10(A²) = 6 dB.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto w0 = twoPi * frequency / displaySampleRate;
    const auto alpha = std::sin (w0) / (2.0 * q);
    const auto cosW0 = std::cos (w0);
    return { 1.0 + alpha * a, -2.0 * cosW0, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW0, 1.0 - alpha / a };
}

OutFilterResponse::Section OutFilterResponse::highPass (double frequency, double q) noexcept
{
    // k = tan(π f / rate) pre-warps the cutoff so the bilinear transform places it at f. Dividing
    // by n leaves a0 at 1, unlike the bell, whose a0 stays unnormalised.
    const auto k = std::tan (juce::MathConstants<double>::pi * frequency / displaySampleRate);
    const auto n = 1.0 + k / q + k * k;
    return { 1.0 / n, -2.0 / n, 1.0 / n, 1.0, 2.0 * (k * k - 1.0) / n, (1.0 - k / q + k * k) / n };
}

OutFilterResponse::Section OutFilterResponse::lowPass (double frequency, double q) noexcept
{
    const auto k = std::tan (juce::MathConstants<double>::pi * frequency / displaySampleRate);
    const auto k2 = k * k;
    const auto n = 1.0 + k / q + k2;
    return { k2 / n, 2.0 * k2 / n, k2 / n, 1.0, 2.0 * (k2 - 1.0) / n, (1.0 - k / q + k2) / n };
}

OutFilterResponse::Section OutFilterResponse::tilt (double frequency, double gainDb) noexcept
{
    // Here A is the full linear gain (gain/20), not the bell's square root of it.
    const auto a = std::pow (10.0, gainDb / 20.0);
    const auto w0 = twoPi * frequency / displaySampleRate;
    const auto c = std::cos (w0);
    const auto beta = 2.0 * std::sqrt (a) * 0.70710677 * std::sin (w0);
    const auto a0 = (a + 1.0) + (a - 1.0) * c + beta;

    return { ((a + 1.0) - (a - 1.0) * c + beta) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
             ((a + 1.0) - (a - 1.0) * c - beta) / a0,
             1.0, -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0, ((a + 1.0) + (a - 1.0) * c - beta) / a0 };
}

OutFilterResponse::Section OutFilterResponse::fixedHighPass() noexcept
{
    // Constant coefficients, already normalised to a0 = 1, which do not depend on any setting.
    return { 0.99815035, -1.9963007, 0.99815035, 1.0, -1.9962972, 0.996304 };
}

OutFilterResponse::Section OutFilterResponse::fixedLowPass() noexcept
{
    return { 0.6892791, 1.3785582, 0.6892791, 1.0, 1.2795821, 0.4775341 };
}

//==============================================================================
double OutFilterResponse::biquadMagDb (double frequency, const Section& section) noexcept
{
    // The same evaluation as a section's term in levelDb, with the phase worked out here instead
    // of being passed in.
    const auto w = twoPi * frequency / displaySampleRate;
    return levelOf (section, std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w));
}

double OutFilterResponse::tiltMagDb (double frequency, double tiltFrequency, double gainDb) noexcept
{
    return biquadMagDb (frequency, tilt (tiltFrequency, gainDb));
}
