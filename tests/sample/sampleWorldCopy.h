// The sample world laid out in a temporary folder as run.sh lays it into sample/: the
// scripts of sample/ and the art the build generated, without what earlier runs left there.
// Also the "sample: " lines of a run's log, which the world's scripts write.
#pragma once

#include "support/programRun.h"
#include "support/tempDir.h"

#include <memory>
#include <string>
#include <vector>

class SampleWorldCopy {
public:
    SampleWorldCopy();

    const std::string& path() const { return mFolder.path(); }
    std::string file(const std::string& relative) const { return mFolder.file(relative); }
    std::string write(const std::string& relative, const std::string& contents) const {
        return mFolder.write(relative, contents);
    }
    // The program started in the copy with these words, and these "NAME=value" settings
    // of its environment.
    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& words,
                                      std::vector<std::string> settings = {}) const;

private:
    TempDir mFolder;
    TempDir mRuntime;
};

// The texts after "sample: " of the log lines that carry it, in log order.
std::vector<std::string> sampleLines(const std::string& log);
// Those of them that begin with the prefix.
std::vector<std::string> sampleLinesStartingWith(const std::string& log, const std::string& prefix);
