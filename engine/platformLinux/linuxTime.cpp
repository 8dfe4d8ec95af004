// Clock, calendar and sleep functions over the POSIX clocks.
#include "platform/platformTime.h"

#include <cerrno>
#include <ctime>
#include <sys/time.h>

// Reads the system's clocks and narrows their values to the engine's fixed-size fields. Wall-clock
// functions follow changes to the system time, while getRealMilliseconds uses the monotonic clock
// and so suits measuring intervals. The functions share no state, and the calendar ones use
// localtime_r with a local result to stay independent of other threads.
void currentTimeOfDay(TimeOfDay& out) {
    timeval now;
    gettimeofday(&now, nullptr);
    out.seconds = static_cast<U32>(now.tv_sec);
    out.microseconds = static_cast<U32>(now.tv_usec);
}

void currentLocalTime(LocalTime& out) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    out.milliseconds = static_cast<U32>(now.tv_nsec / 1000000);
    // tm_sec can be 60 in a leap second; it is held at 59.
    out.second = static_cast<U8>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out.minute = static_cast<U8>(local.tm_min);
    out.hour = static_cast<U8>(local.tm_hour);
    // tm counts months from 0 and years from 1900: month 0 and year 124 become 1 and 2024.
    out.month = static_cast<U8>(local.tm_mon + 1);
    out.monthDay = static_cast<U8>(local.tm_mday);
    out.weekDay = static_cast<U8>(local.tm_wday);
    out.year = static_cast<U16>(local.tm_year + 1900);
}

U32 formatLocalTime(char* buffer, U32 size, const char* format) {
    if (!buffer || size == 0) {
        return 0;
    }
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    size_t written = strftime(buffer, size, format ? format : "", &local);
    if (written == 0) {
        // strftime leaves the buffer's content undefined when the text does not fit.
        buffer[0] = '\0';
    }
    return static_cast<U32>(written);
}

U32 currentTimeSeconds() {
    return static_cast<U32>(time(nullptr));
}

U32 getRealMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The 32-bit count wraps after about 49.7 days; unsigned subtraction of two readings still
    // gives the right interval across one wrap.
    return static_cast<U32>(static_cast<U64>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

void sleepMs(U32 milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes back the time left, so the loop sleeps only the rest. 2500
    // ms starts as 2 s and 500000000 ns.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
