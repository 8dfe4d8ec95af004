// Level tables and the first-match dispatch of BaseLogger.
#include "core/baseLogger.h"

#include "platform/platformString.h"

namespace {

// The table row of a single system bit; -1 for anything else.
S32 systemIndex(U32 systemBit) {
    // Clearing the lowest set bit leaves zero only for a single bit: 8 & 7 is 0, while 12 & 11 is
    // 8.
    const bool singleBit = systemBit != 0 && (systemBit & (systemBit - 1)) == 0;
    const S32 index = floorLog2(systemBit);
    return singleBit && index < static_cast<S32>(Con::LogSystemCount) ? index : -1;
}

} // namespace

BaseLogger::BaseLogger() {
    // mLevels has no initializer in the class, so without this loop the first comparisons would
    // read unset levels.
    for (U32& level : mLevels) {
        level = Con::LevelInfo;
    }
}

bool BaseLogger::start() {
    mStarted = true;
    return true;
}

bool BaseLogger::stop() {
    mStarted = false;
    return true;
}

void BaseLogger::logToFirstMatch(const Con::LogLine& line) {
    if (line.level > Con::LevelDebug) {
        Con::logErrorIn(Con::LogSystem::Logging, "Invalid log level in logTop: %d", line.level);
        return;
    }
    // The logging core labels a line without systems "General"; it is logged as such.
    const U32 systems = line.systems != 0 ? line.systems : Con::LogSystem::General;
    // Bits are tried from the lowest up, and one whose level is too low passes the line on to the
    // next: with bits 1 and 3 set and only bit 3 admitting, log gets bit 3. Bits at or above
    // LogSystemCount are not tried.
    for (U32 bit = 0; bit < Con::LogSystemCount; ++bit) {
        const U32 system = 1u << bit;
        if ((systems & system) != 0 && getLevel(system) >= line.level) {
            log(system, line);
            return;
        }
    }
}

bool BaseLogger::isStarted() const {
    return mStarted;
}

U32 BaseLogger::getLevel(U32 systemBit) const {
    const S32 index = systemIndex(systemBit);
    if (index < 0) {
        Con::logErrorIn(Con::LogSystem::Logging, "Could not find log level for system: %d",
                        floorLog2(systemBit));
        return U32_MAX;
    }
    return mLevels[index];
}

void BaseLogger::setLevel(U32 systemBit, U32 level) {
    // Both arguments are checked before the table is touched, so a refused call leaves the old
    // level in force.
    if (level > Con::LevelDebug) {
        Con::logErrorIn(Con::LogSystem::Logging, "Invalid log level in setLogLevel: %d", level);
        return;
    }
    const S32 index = systemIndex(systemBit);
    if (index < 0) {
        Con::logWarningIn(Con::LogSystem::Logging, "Invalid log subsystem in setLogLevel: %d",
                          systemBit);
        return;
    }
    mLevels[index] = level;
    Con::logInfo("subsystem '%s' log level set to %d", Con::logSystemRowName(index), level);
}

void BaseLogger::setAllLevels(U32 level) {
    if (level > Con::LevelDebug) {
        Con::logErrorIn(Con::LogSystem::Logging, "Invalid log level in setLogLevel: %d", level);
        return;
    }
    // Written straight into the table instead of through setLevel, which would log one line per
    // system.
    for (U32& entry : mLevels) {
        entry = level;
    }
    Con::logInfo("all log levels set to %d", level);
}
