#pragma once

/** One channel's output filter settings in plain units, as the filter row draws and edits
    them. The defaults are the parameters' defaults. */
struct OutFilterSettings
{
    float highPass = 20.0f, highPassQ = 0.707f;
    float bellFrequency = 632.456f, bellGain = 0.0f, bellQ = 0.7f;
    float lowPass = 20000.0f, lowPassQ = 0.707f;
    float bassTiltFrequency = 316.0f, bassTiltGain = 0.0f;
    float trebleTiltFrequency = 1264.0f, trebleTiltGain = 0.0f;
    bool tiltMode = false;

    bool operator== (const OutFilterSettings& other) const noexcept
    {
        return highPass == other.highPass && highPassQ == other.highPassQ
            && bellFrequency == other.bellFrequency && bellGain == other.bellGain && bellQ == other.bellQ
            && lowPass == other.lowPass && lowPassQ == other.lowPassQ
            && bassTiltFrequency == other.bassTiltFrequency && bassTiltGain == other.bassTiltGain
            && trebleTiltFrequency == other.trebleTiltFrequency && trebleTiltGain == other.trebleTiltGain
            && tiltMode == other.tiltMode;
    }

    bool operator!= (const OutFilterSettings& other) const noexcept { return ! (*this == other); }
};
