#pragma once

/** The cell texts of the fraction pickers: index i of "numeratorIndex" or
    "denominatorIndex" picks the i-th value of the engine's numerator or denominator
    table, and the cell shows that value. The denominator picker sets its last four
    (the odd primes) apart with a blank separator cell.
*/
namespace GUIConstants::Frac
{
inline constexpr const char* numLabels[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "15", "16", "17" };
inline constexpr int numCount = (int) (sizeof (numLabels) / sizeof (numLabels[0]));

inline constexpr const char* denCombinedLabels[] = { "1", "2", "3", "4", "8", "12", "16", "27",
                                                     "32", "48", "64", "", "7", "11", "13", "17" };
inline constexpr int denCombinedCount = (int) (sizeof (denCombinedLabels) / sizeof (denCombinedLabels[0]));
inline constexpr int denSeparatorIndex = 11;
} // namespace GUIConstants::Frac
