#pragma once

#include "processor/engine/BiquadSection.h"

/** The bell section of the output filter: the Audio EQ Cookbook's peaking equaliser. */
class OutTwoPolePeak : public BiquadSection
{
public:
    using BiquadSection::setCoefficients;
    void setCoefficients (float freq, float gainDb, float q, float sampleRate) noexcept;
};

/** A tilt section of the output filter: a slope-1 low shelf whose gain is +gainDb at
    0 Hz and -gainDb towards Nyquist, turning around `freq`. Below 0.01 dB it is exactly
    transparent. */
class OutTiltBiquad : public BiquadSection
{
public:
    using BiquadSection::setCoefficients;
    void setCoefficients (float freq, float gainDb, float sampleRate) noexcept;
};

/** The output filter of one echo channel.

    Two layouts share one bell: the normal one (high-pass, bell and low-pass) and mode X
    (bass tilt, bell, treble tilt). A fixed 10 Hz high-pass follows in every case and is
    the only section that runs while the filter is disabled, so the echoes never carry DC.
    Settings arrive once per block; coefficients are recomputed only when a setting
    actually changed.
*/
class OutputFilter
{
public:
    static constexpr float HP_LP_Q_MIN = 0.3f;
    static constexpr float HP_LP_Q_MAX = 10.0f;

    OutputFilter() noexcept;

    /** Sets the sample rate and recomputes every section; the states carry on. */
    void prepare (double sampleRate) noexcept;

    /** Clears the states of all six sections. */
    void reset() noexcept;

    /** False once something not finite reached the state of any section. */
    bool hasFiniteState() const noexcept
    {
        return hp.hasFiniteState() && bell.hasFiniteState() && lp.hasFiniteState()
            && bassTilt.hasFiniteState() && trebleTilt.hasFiniteState() && dcBlock.hasFiniteState();
    }

    //==============================================================================
    // Per-block settings, in the order the processor applies them.
    void setHighPass (float frequency, float q) noexcept;
    void setBell (float frequency, float gainDb, float q) noexcept;
    void setLowPass (float frequency, float q) noexcept;
    void setModeX (bool shouldUseModeX) noexcept;
    void setBassTilt (float frequency, float gainDb) noexcept;
    void setTrebleTilt (float frequency, float gainDb) noexcept;
    void setChainOrder (int order) noexcept { chainOrder = order; }

    //==============================================================================
    [[gnu::always_inline]] inline void processSample (float input, bool enabled, float& output) noexcept
    {
        double y = input;

        if (enabled)
        {
            if (eqModeX)
            {
                y = trebleTilt.processSample (bell.processSample (bassTilt.processSample (y)));
            }
            else
            {
                switch (chainOrder)
                {
                    case 0:  y = lp.processSample (hp.processSample (bell.processSample (y))); break;
                    case 2:  y = bell.processSample (lp.processSample (hp.processSample (y))); break;
                    case 3:
                    {
                        const double h = hp.processSample (y);
                        const double low = lp.processSample (h);
                        const double peak = bell.processSample (h);
                        y = low + peak - h;
                        break;
                    }
                    default: y = lp.processSample (bell.processSample (hp.processSample (y))); break;
                }
            }
        }

        output = dcBlock.processSample (y);
    }

    //==============================================================================
    float getHighPassFrequency() const noexcept { return hpFreq; }
    float getHighPassQ() const noexcept         { return hpQ; }
    float getBellFrequency() const noexcept     { return midFreq; }
    float getBellGain() const noexcept          { return midGain; }
    float getBellQ() const noexcept             { return midQ; }
    float getLowPassFrequency() const noexcept  { return lpFreq; }
    float getLowPassQ() const noexcept          { return lpQ; }
    bool isModeX() const noexcept               { return eqModeX; }
    int getChainOrder() const noexcept          { return chainOrder; }

    /** The coefficients every section currently runs with (the editor's plot is checked
        against them). */
    struct SectionCoefficients
    {
        BiquadSection::Coefficients highPass, bell, lowPass, bassTilt, trebleTilt, dcBlock;
    };

    SectionCoefficients getSectionCoefficients() const noexcept
    {
        return { hp.getCoefficients(), bell.getCoefficients(), lp.getCoefficients(),
                 bassTilt.getCoefficients(), trebleTilt.getCoefficients(), dcBlock.getCoefficients() };
    }

private:
    void computeHighPass() noexcept;
    void computeBell() noexcept;
    void computeLowPass() noexcept;
    void computeBassTilt() noexcept;
    void computeTrebleTilt() noexcept;

    /** Limits a tilt's settings and stores them; true when they changed. */
    static bool updateTilt (float& storedFrequency, float& storedGain, float frequency, float gainDb) noexcept;

    BiquadSection hp, lp, dcBlock;
    OutTwoPolePeak bell;
    OutTiltBiquad bassTilt, trebleTilt;

    float hpFreq = 20.0f, hpQ = 0.707f;
    float midFreq = 632.456f, midGain = 0.0f, midQ = 0.7f;
    float lpFreq = 20000.0f, lpQ = 0.707f;
    float bassTiltFreq = 250.0f, bassTiltGain = 0.0f;
    float trebleTiltFreq = 4000.0f, trebleTiltGain = 0.0f;
    bool eqModeX = false;
    int chainOrder = 1;
    float sampleRate = 44100.0f;
};
