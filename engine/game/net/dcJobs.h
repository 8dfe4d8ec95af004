// DCDownload and DCUpload: the two dynamic-content jobs of a world object, each one
// URLPostObject transfer. A download stores the reply as a file below "dc/cache" and
// registers it with the resource manager; an upload sends a known local file as the
// multipart part "file".
//
// File names may come from a server's order, so both refuse absolute names and names with
// an empty or ".." component, and a download writes nowhere but below "dc/cache": a
// server cannot make the client overwrite its scripts.
#pragma once

#include "game/net/dynamicContent.h"

#include <string>

class DCDownload : public DynamicContent {
public:
    static constexpr const char* CacheFolder = "dc/cache/";

    // Without a URL or a local file, or with a refused name, false. A file already known
    // below "dc/cache" without force is ready at once: the done receiver runs with 0 and
    // nothing is fetched.
    bool start() override;
    bool onErrorDone() override;
    // Registers the new file with the resource manager.
    bool onSuccessDone() override;

    void setForce(bool on) { mForce = on; }
    bool getForce() const { return mForce; }

    // The path a local file name is written to: "dc/cache/" + the name unless it begins
    // so; "" for a refused name.
    static std::string cachePathOf(const char* localFile);
    // The path this job writes; "" when its local file is refused.
    std::string writtenPath() const { return cachePathOf(getLocalFileName()); }

private:
    bool mForce = false;
};

class DCUpload : public DynamicContent {
public:
    static constexpr const char* FilePartName = "file";

    // Without a URL or a local file, false. A refused name, or a file the resource manager
    // does not know, calls the error receiver with 0 at once and answers false.
    bool start() override;
    bool onErrorDone() override;
    bool onSuccessDone() override;
};
