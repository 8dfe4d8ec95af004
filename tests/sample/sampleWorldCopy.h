// The sample world laid out in a temporary folder as run.sh lays it into sample/: the
// scripts of sample/ and the art the build generated, without what earlier runs left there.
// Also the world served by a copy, and the "sample: " lines of a run's log, which the
// world's scripts write.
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
    // The program started in the copy with these words, these "NAME=value" settings of its
    // environment and these standard streams.
    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& words,
                                      std::vector<std::string> settings = {},
                                      const ProgramStdio& stdio = ProgramStdio()) const;

private:
    TempDir mFolder;
    TempDir mRuntime;
};

// A UDP port of 127.0.0.1 free a moment ago.
int freeUdpPort();

// The copy's program serving the world with -dedicated on a free UDP port of 127.0.0.1, once
// it says so; null when no port could be served.
std::unique_ptr<ProgramRun> serveWorld(const SampleWorldCopy& world, int& port, int limitMs);

// The texts after marker of the log lines that start with it, in log order.
std::vector<std::string> markedLines(const std::string& log, const std::string& marker);
// Those after "sample: ".
std::vector<std::string> sampleLines(const std::string& log);
// Those of them that begin with the prefix.
std::vector<std::string> sampleLinesStartingWith(const std::string& log, const std::string& prefix);
// The file named after "; screenshot " at the end of a line, "" without one.
std::string screenshotOf(const std::string& line);
