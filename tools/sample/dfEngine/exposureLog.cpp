// The sample advert engine's analytics log.
#include "exposureLog.h"

#include <cstdarg>

bool ExposureLog::open(const std::string& path) {
    mFile = std::fopen(path.c_str(), "a");
    return mFile != nullptr;
}

ExposureLog::~ExposureLog() {
    // Each flush erases the entry it is given, even one with no frames, so the loop ends; it must
    // run before the file closes, since flush writes through mFile.
    while (!mTotals.empty()) {
        flush(mTotals.begin()->first);
    }
    if (mFile) {
        std::fclose(mFile);
    }
}

void ExposureLog::zoneStarted(const std::string& zone) {
    mZone = zone;
    line("zone %s started", zone.c_str());
}

void ExposureLog::zoneEnded(const std::string& zone) {
    // Totals go out while mZone still holds the zone's name, because flush prints mZone and not
    // the argument.
    while (!mTotals.empty()) {
        flush(mTotals.begin()->first);
    }
    line("zone %s ended", zone.c_str());
    mZone.clear();
}

void ExposureLog::exposure(const std::string& advert, float sizePercent, float angleDegrees) {
    // The first report of an advert creates its entry with all totals at zero.
    Totals& totals = mTotals[advert];
    ++totals.frames;
    totals.size += sizePercent;
    totals.angle += angleDegrees;
    totals.largest = sizePercent > totals.largest ? sizePercent : totals.largest;
}

void ExposureLog::selected(const std::string& advert) {
    line("advert %s selected in zone %s", advert.c_str(), mZone.c_str());
}

void ExposureLog::flush(const std::string& name) {
    const std::string advert = name; // the name may be the key erased below
    const auto found = mTotals.find(advert);
    if (found == mTotals.end()) {
        return;
    }
    // Copied because erasing the entry destroys the original.
    const Totals totals = found->second;
    mTotals.erase(found);
    if (totals.frames == 0) {
        return;
    }
    // Means are per reported frame: sizes 10 and 20 give 2 frames, mean size 15.00%, largest
    // 20.00%.
    line("advert %s seen in zone %s: %u frames, mean size %.2f%%, largest %.2f%%, mean angle "
         "%.1f degrees",
         advert.c_str(), mZone.c_str(), totals.frames, totals.size / totals.frames, totals.largest,
         totals.angle / totals.frames);
}

void ExposureLog::line(const char* format, ...) {
    // With no open log the text is dropped, though flush has already forgotten the totals.
    if (!mFile) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(mFile, format, arguments);
    va_end(arguments);
    std::fputc('\n', mFile);
    // Pushes each line out of the stdio buffer at once, so it survives a crash of the program.
    std::fflush(mFile);
}
