// The sample advert engine's analytics: what each advert's exposure reports add up to, written
// as lines of text to a log in the engine's user folder when the advert leaves or its zone
// ends, with a line for every selection and every zone.
#pragma once

#include <cstdio>
#include <map>
#include <string>

class ExposureLog {
public:
    // Opens (appending) the log file; false when it cannot be written.
    bool open(const std::string& path);
    ~ExposureLog();

    void zoneStarted(const std::string& zone);
    void zoneEnded(const std::string& zone);
    // One drawn frame: on-screen size in percent, viewing angle in degrees.
    void exposure(const std::string& advert, float sizePercent, float angleDegrees);
    void selected(const std::string& advert);
    // Writes the advert's totals, if it was seen, and forgets them.
    void flush(const std::string& name);

private:
    struct Totals {
        unsigned frames = 0;
        double size = 0.0;
        double angle = 0.0;
        float largest = 0.0f;
    };
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::FILE* mFile = nullptr;
    std::string mZone;
    std::map<std::string, Totals> mTotals;
};
