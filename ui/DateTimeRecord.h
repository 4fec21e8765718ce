#pragma once

#include <QtGlobal>

// The date and time a screen lends to the date-and-time dialog, which writes the choice back into it: the year in
// two bytes, low byte first, then month, day, hour, minute and second in one byte each.
struct DateTimeRecord
{
    quint8 yearLow = 0;
    quint8 yearHigh = 0;
    quint8 month = 0;
    quint8 day = 0;
    quint8 hour = 0;
    quint8 minute = 0;
    quint8 second = 0;

    int year() const { return yearLow + 256 * yearHigh; }
    void setYear(int year)
    {
        yearLow = quint8(year & 0xff);
        yearHigh = quint8((year >> 8) & 0xff);
    }
};
static_assert(sizeof(DateTimeRecord) == 7, "the record is seven bytes");
