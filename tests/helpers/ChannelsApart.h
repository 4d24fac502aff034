#pragma once

// A state in which every pair of channel A and B controls differs and every stored link is
// off, so that an editor opened on it shows both channels everywhere (once "Link All"'s
// double click has unlinked the links that live only in the editor).

#include "processor/PulsotropeProcessor.h"

#include <utility>

namespace pulsotrope::testing
{
inline void setChannelsApart (PulsotropeProcessor& processor)
{
    using P = PulsotropeProcessor;
    const std::pair<const char*, float> values[] = {
        { P::PID_SC_GAIN_LINK, 0.0f },    { P::PID_SC_FILTER_LINK, 0.0f }, { P::PID_SENSITIVITY_LINK, 0.0f },
        { P::PID_IN_GAIN_LINK, 0.0f },    { P::PID_DRY_GAIN_LINK, 0.0f },  { P::PID_WET_GAIN_LINK, 0.0f },
        { P::PID_FRAC_LINK, 0.0f },       { P::PID_SC_GAIN_B, 2.0f },      { P::PID_SC_HP_B, 200.0f },
        { P::PID_SC_LP_B, 5000.0f },      { P::PID_SENSITIVITY_B, 4.0f },  { P::PID_MIN_DEL_B, 40.0f },
        { P::PID_NUM_INDEX_B, 2.0f },     { P::PID_DEN_INDEX_B, 3.0f },    { P::PID_IN_GAIN_B, 0.6f },
        { P::PID_FEEDBACK_B, 0.6f },      { P::PID_XFEEDBACK_B, 0.35f },   { P::PID_SWELL_MS_B, 120.0f },
        { P::PID_FADE_MS_B, 800.0f },     { P::PID_SLEW_MS_B, 250.0f },    { P::PID_THROW_MS_B, 90.0f },
        { P::PID_OUT_FILT_HP_B, 120.0f }, { P::PID_PAN_A, -0.6f },         { P::PID_PAN_B, 0.8f },
        { P::PID_DRY_GAIN_B, 0.5f },      { P::PID_WET_GAIN_B, 0.7f },
    };

    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
} // namespace pulsotrope::testing
