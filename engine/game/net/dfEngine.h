// The outside advertising engine as the program sees it: the interface CreateDFEngine, the
// one export of the engine library, answers, and the engine's per-advert objects. Only the
// operations and results the program relies on are declared; results below 0 are
// failures. The library is loaded at run time by the name in "$Pref::DF::EngineLibrary"
// (default "libDfEngine.so"); without it there is no engine.
#pragma once

#include "platform/types.h"

#include <string>

namespace DFEngineEvents {
constexpr S32 Exposure = 0; // data: two floats {on-screen size in percent, angle in degrees}
constexpr S32 Selected = 2; // data: none
} // namespace DFEngineEvents

// What the engine says of one of its objects.
struct DFObjectInfo {
    S32 isDefault = 0;
    std::string url;
    std::string name;
    std::string text;
    std::string id;
};

class DFEngineObject {
public:
    // The current picture file's path, NUL-terminated, into buffer of size wide characters.
    virtual S32 getTexturePath(char16_t* buffer, U32 size) = 0;
    // True when the picture changed since last asked.
    virtual bool changed() = 0;
    virtual void report(S32 event, const void* data) = 0;
    virtual S32 getInfo(DFObjectInfo& info) = 0;
    // Element 1 is the current frame size, element 2 the current angle.
    virtual S32 getMetrics(F32 metrics[8]) = 0;
    virtual bool isNotTexture() = 0;
    // 1 for a picture file.
    virtual S32 textureSource() = 0;

protected:
    ~DFEngineObject() = default;
};

// init's record: the root and user folders, then reserved bytes that stay zero.
struct DFInitRecord {
    const char16_t* rootFolder = nullptr;
    const char16_t* userFolder = nullptr;
    U8 reserved[24] = {};
};

class DFEngine {
public:
    static constexpr U32 Version = 0x03050000;

    virtual S32 init(U32 version, const DFInitRecord& record) = 0;
    // Frees the engine; it is not used afterwards.
    virtual void release() = 0;
    virtual S32 createObject(const char* name, DFEngineObject*& object) = 0;
    virtual void destroyObject(DFEngineObject* object) = 0;
    virtual S32 postZone(S32 value) = 0;
    virtual void update(F32 seconds) = 0;
    virtual S32 startZone(const char* zone) = 0;
    virtual void endZone(const char* zone) = 0;

protected:
    ~DFEngine() = default;
};

// The export's type: a new engine, or null.
typedef DFEngine* (*CreateDFEngineFunction)();

// Loads the library (once) and calls its export; null when either is missing.
DFEngine* createDFEngine();
