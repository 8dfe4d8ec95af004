// The sample world's advertising engine: the library libDfEngine.so with the one export
// CreateDFEngine, standing where the outside engine would. It serves adverts from its root
// folder: the advert named N shows "N.png" (or "N.jpg"; names ignore case) and links to the
// first line of the ".url" file beside it; a name with no picture gets the default advert,
// "default.png", when there is one. Each object "downloads" its picture into the folder
// "served" beside the root under a name of its own, so the program always loads a file it has
// not seen. What the adverts' exposure adds up to goes to "analytics.log" in the user folder.
#include "exposureLog.h"
#include "game/net/dfEngine.h"

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string narrow(const char16_t* wide) {
    std::string text;
    for (; wide && *wide; ++wide) {
        text.push_back(*wide < 0x100 ? char(*wide) : '?');
    }
    return text;
}

bool isFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Makes the folder and those above it; true when it is there.
bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return bool(in) && bool(out);
}

std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

class SampleObject final : public DFEngineObject {
public:
    SampleObject(const std::string& name, const std::string& picture, const std::string& url,
                 bool isDefault, ExposureLog& log)
        : mName(name), mPicture(picture), mUrl(url), mDefault(isDefault), mLog(log) {}
    ~SampleObject() { mLog.flush(mName); }

    S32 getTexturePath(char16_t* buffer, U32 size) override {
        if (size == 0 || mPicture.size() + 1 > size) {
            return -1;
        }
        for (size_t i = 0; i < mPicture.size(); ++i) {
            buffer[i] = char16_t(U8(mPicture[i]));
        }
        buffer[mPicture.size()] = 0;
        return 0;
    }
    bool changed() override { return false; }
    void report(S32 event, const void* data) override {
        if (event == DFEngineEvents::Exposure && data) {
            const F32* values = static_cast<const F32*>(data);
            mSize = values[0];
            mAngle = values[1];
            mLog.exposure(mName, mSize, mAngle);
        } else if (event == DFEngineEvents::Selected) {
            mLog.selected(mName);
        }
    }
    S32 getInfo(DFObjectInfo& info) override {
        info.isDefault = mDefault ? 1 : 0;
        info.url = mUrl;
        info.name = mName;
        info.text = mDefault ? "The sample world's default advert" : "A sample world advert";
        info.id = "sample-" + mName;
        return 0;
    }
    S32 getMetrics(F32 metrics[8]) override {
        for (U32 i = 0; i < 8; ++i) {
            metrics[i] = 0.0f;
        }
        metrics[1] = mSize;
        metrics[2] = mAngle;
        return 0;
    }
    bool isNotTexture() override { return false; }
    S32 textureSource() override { return 1; }

private:
    std::string mName;
    std::string mPicture;
    std::string mUrl;
    bool mDefault;
    ExposureLog& mLog;
    F32 mSize = 0.0f;
    F32 mAngle = 0.0f;
};

class SampleEngine final : public DFEngine {
public:
    S32 init(U32 version, const DFInitRecord& record) override;
    void release() override { delete this; }
    S32 createObject(const char* name, DFEngineObject*& object) override;
    void destroyObject(DFEngineObject* object) override {
        delete static_cast<SampleObject*>(object);
    }
    S32 postZone(S32) override { return 0; }
    void update(F32) override {}
    S32 startZone(const char* zone) override {
        if (!zone || !*zone) {
            return -1;
        }
        mLog.zoneStarted(zone);
        return 0;
    }
    void endZone(const char* zone) override { mLog.zoneEnded(zone ? zone : ""); }

private:
    // The picture file of the named advert, "" for none.
    std::string pictureOf(const std::string& name) const;

    std::string mRoot;
    std::string mServed;
    ExposureLog mLog;
    U32 mServedCount = 0;
};

// The copies earlier runs served go, so that they do not pile up.
void removeServedCopies(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            unlink((folder + "/" + name).c_str());
        }
    }
    closedir(dir);
}

// Refuses another version and a root folder without adverts' room beside it.
S32 SampleEngine::init(U32 version, const DFInitRecord& record) {
    mRoot = narrow(record.rootFolder);
    const std::string user = narrow(record.userFolder);
    if (version != DFEngine::Version || mRoot.empty() || user.empty()) {
        return -1;
    }
    mServed = mRoot.substr(0, mRoot.rfind('/')) + "/served";
    if (!makeFolders(mServed) || !makeFolders(user) || !mLog.open(user + "/analytics.log")) {
        return -2;
    }
    removeServedCopies(mServed);
    return 0;
}

S32 SampleEngine::createObject(const char* name, DFEngineObject*& object) {
    object = nullptr;
    const std::string advert = name ? name : "";
    std::string picture = pictureOf(advert);
    const bool isDefault = picture.empty();
    if (isDefault) {
        picture = pictureOf("default");
    }
    if (advert.empty() || advert.find('/') != std::string::npos || picture.empty()) {
        return -1;
    }
    // The process id keeps the names of one run apart from those the program found at start.
    const std::string served = mServed + "/" + advert + "-" + std::to_string(getpid()) + "-" +
                               std::to_string(++mServedCount) + picture.substr(picture.rfind('.'));
    if (!copyFile(picture, served)) {
        return -3;
    }
    const std::string url =
        isDefault ? "" : firstLine(picture.substr(0, picture.rfind('.')) + ".url");
    object = new SampleObject(advert, served, url, isDefault, mLog);
    return 0;
}

// Names are matched ignoring case, as the program's own file names are.
std::string SampleEngine::pictureOf(const std::string& name) const {
    DIR* folder = opendir(mRoot.c_str());
    std::string found;
    for (const dirent* entry = folder ? readdir(folder) : nullptr; entry && found.empty();
         entry = readdir(folder)) {
        for (const char* kind : {".png", ".jpg"}) {
            const std::string path = mRoot + "/" + entry->d_name;
            if (strcasecmp(entry->d_name, (name + kind).c_str()) == 0 && isFile(path)) {
                found = path;
            }
        }
    }
    if (folder) {
        closedir(folder);
    }
    return found;
}

} // namespace

extern "C" __attribute__((visibility("default"))) DFEngine* CreateDFEngine() {
    return new SampleEngine;
}
