// BaseLogger: a consumer of logged lines with a level per logging system; every logger of
// the program derives from it.
#pragma once

#include "core/log.h"

// A line is admitted under a system when its level is at most that system's level. Lines
// reach a logger through logToFirstMatch, which hands each to log at most once.
class BaseLogger {
public:
    BaseLogger();
    virtual ~BaseLogger() = default;
    BaseLogger(const BaseLogger&) = delete;
    BaseLogger& operator=(const BaseLogger&) = delete;

    virtual bool start();
    virtual bool stop();
    // Hands the line to log under the lowest system bit of its mask that admits it; a line
    // without system bits counts as general. A level above debug is refused with an error.
    virtual void logToFirstMatch(const Con::LogLine& line);
    virtual void log(U32 systemBit, const Con::LogLine& line) = 0;
    virtual bool isStarted() const;
    // For a value that is not one system bit: an error, and U32_MAX, which admits every line.
    virtual U32 getLevel(U32 systemBit) const;
    virtual void setLevel(U32 systemBit, U32 level);
    virtual void setAllLevels(U32 level);

private:
    bool mStarted = true;
    U32 mLevels[Con::LogSystemCount];
};
