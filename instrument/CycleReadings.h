#pragma once

#include <QMetaType>
#include <array>

// The sixteen fluorescence values of one read pass, as the run engine hands them over at the pass's last read: one
// value per curve index (0 to 7 the FAM curve of well 1 to 8, 8 to 15 their HEX curves).
struct CycleReadings
{
    static constexpr int Curves = 16;

    int cycle = 0;                     // 1 for the first read pass of the run
    std::array<int, Curves> values{};  // raw readings by curve index
};
Q_DECLARE_METATYPE(CycleReadings)
