// Runs a test inside a fresh temporary folder: the working directory moves there while the
// object lives and returns to the previous one afterwards.
#pragma once

#include "support/tempDir.h"

#include <filesystem>
#include <system_error>

class WorkingFolder {
public:
    WorkingFolder() {
        std::error_code ignored;
        mPrevious = std::filesystem::current_path(ignored);
        std::filesystem::current_path(mFolder.path(), ignored);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(mPrevious, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const TempDir& folder() const { return mFolder; }

private:
    TempDir mFolder;
    std::filesystem::path mPrevious;
};
