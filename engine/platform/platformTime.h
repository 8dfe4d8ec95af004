// Clock, calendar and sleep functions, and the accumulated simulation-time counter.
#pragma once

#include "platform/types.h"

struct LocalTime {
    U32 milliseconds; // 0..999
    U8 second;
    U8 minute;
    U8 hour;
    U8 month;    // 1..12
    U8 monthDay; // 1..31
    U8 weekDay;  // 0 = Sunday
    U16 year;    // full year
};

struct TimeOfDay {
    U32 seconds;      // since 1970-01-01 00:00 UTC
    U32 microseconds; // 0..999999
};

void currentTimeOfDay(TimeOfDay& out);
void currentLocalTime(LocalTime& out);
// strftime formatting of the current local time; returns the length written.
U32 formatLocalTime(char* buffer, U32 size, const char* format);
// Seconds since 1970 (low 32 bits).
U32 currentTimeSeconds();
// Milliseconds of a steady clock, for measuring intervals.
U32 getRealMilliseconds();
void sleepMs(U32 milliseconds);

// Milliseconds of elapsed simulation time, advanced by the main loop's time events.
U32 getAccumulatedTimeMs();
void advanceAccumulatedTime(U32 milliseconds);
