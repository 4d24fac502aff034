#pragma once

#include <string>
#include <vector>

namespace pulsotrope::testing
{
/** Lines as one text, for failure messages. */
inline std::string joined (const std::vector<std::string>& lines)
{
    std::string text;

    for (const auto& line : lines)
        text += line + "\n";

    return text;
}
} // namespace pulsotrope::testing
