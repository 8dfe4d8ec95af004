// Collects the lines logged, from any thread, while a CapturedLog lives.
#pragma once

#include "core/log.h"

#include <mutex>
#include <string>
#include <vector>

// Attaches itself to the log on construction and detaches on destruction, and copies each line it
// is given under a mutex, so that threads may log while a test reads. The callback and this
// identify the registration, so the object cannot be copied.
class CapturedLog {
public:
    struct Line {
        U32 level;
        U32 systems;
        std::string text;
    };

    CapturedLog() { Con::attachLogConsumer(&CapturedLog::take, this); }
    ~CapturedLog() { Con::detachLogConsumer(&CapturedLog::take, this); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    // The lines whose text contains the fragment.
    std::vector<Line> containing(const std::string& fragment) const {
        std::vector<Line> found;
        // Searches the copy that lines() returns; taking the mutex here too would deadlock, as
        // std::mutex is not recursive.
        for (const Line& line : lines()) {
            if (line.text.find(fragment) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    static void take(const Con::LogLine* line, void* userData) {
        CapturedLog* log = static_cast<CapturedLog*>(userData);
        std::lock_guard<std::mutex> lock(log->mMutex);
        log->mLines.push_back({line->level, line->systems, line->text});
    }

    mutable std::mutex mMutex;
    std::vector<Line> mLines;
};
