// The test advertising engine: a library with the export CreateDFEngine, whose engine
// records every call and answers as its state says.
#include "fakeDfEngineState.h"
#include "game/net/dfEngine.h"

#include <cstdio>

namespace {

// The state belongs to the library, not to an engine, so the recorded calls remain readable after
// release has deleted the engine.
FakeDfState gState;

class FakeObject final : public DFEngineObject {
public:
    explicit FakeObject(std::string name) : mName(std::move(name)) {}
    S32 getTexturePath(char16_t* buffer, U32 size) override {
        const std::string path = "dc/df/root/" + mName + ".png";
        U32 i = 0;
        // The test i + 1 < size keeps one place for the closing zero: with size 4 the buffer holds
        // "dc/" and the zero. Widening each char is enough for ASCII names.
        for (; i + 1 < size && i < path.size(); ++i) {
            buffer[i] = char16_t(path[i]);
        }
        buffer[i] = 0;
        return 0;
    }
    bool changed() override { return false; }
    void report(S32 event, const void* data) override {
        std::string text = mName + ":" + std::to_string(event);
        // Only an exposure event's data is read, as two numbers written with one decimal: 0.5 and
        // 30 add ":0.5:30.0". For other events data is not touched.
        if (event == DFEngineEvents::Exposure) {
            const F32* values = static_cast<const F32*>(data);
            char numbers[64];
            std::snprintf(numbers, sizeof(numbers), ":%.1f:%.1f", values[0], values[1]);
            text += numbers;
        }
        gState.reports.push_back(text);
    }
    S32 getInfo(DFObjectInfo& info) override {
        info.isDefault = gState.isDefault;
        info.url = gState.url;
        info.name = mName;
        info.text = "text";
        info.id = "id-1";
        return 0;
    }
    S32 getMetrics(F32 metrics[8]) override {
        for (int i = 0; i < 8; ++i) {
            metrics[i] = F32(i);
        }
        return 0;
    }
    bool isNotTexture() override { return gState.notTexture; }
    S32 textureSource() override { return gState.source; }

    std::string mName;
};

class FakeEngine final : public DFEngine {
public:
    S32 init(U32 version, const DFInitRecord& record) override {
        gState.calls.push_back("init");
        gState.version = version;
        gState.root = record.rootFolder;
        gState.user = record.userFolder;
        for (U8 byte : record.reserved) {
            // One non-zero byte turns the flag off for good; it is true again only in a fresh
            // state.
            gState.reservedZero = gState.reservedZero && byte == 0;
        }
        return gState.initResult;
    }
    void release() override {
        gState.calls.push_back("release");
        // The engine was made with new in CreateDFEngine and deletes itself, so the caller must
        // not use it after this call.
        delete this;
    }
    S32 createObject(const char* name, DFEngineObject*& object) override {
        gState.calls.push_back(std::string("create:") + name);
        // A negative result leaves no object, though the call is recorded either way. Objects made
        // here are deleted in destroyObject.
        object = gState.createResult < 0 ? nullptr : new FakeObject(name);
        return gState.createResult;
    }
    void destroyObject(DFEngineObject* object) override {
        FakeObject* fake = static_cast<FakeObject*>(object);
        gState.calls.push_back("destroy:" + fake->mName);
        delete fake;
    }
    S32 postZone(S32 value) override {
        gState.calls.push_back("postZone:" + std::to_string(value));
        return 0;
    }
    void update(F32 seconds) override { gState.updates.push_back(seconds); }
    S32 startZone(const char* zone) override {
        gState.calls.push_back(std::string("startZone:") + zone);
        return gState.startZoneResult;
    }
    void endZone(const char* zone) override {
        gState.calls.push_back(std::string("endZone:") + zone);
    }
};

} // namespace

// C linkage keeps the name unmangled and default visibility keeps it exported, which a lookup by
// name with dlsym needs.
extern "C" __attribute__((visibility("default"))) DFEngine* CreateDFEngine() {
    return new FakeEngine;
}

extern "C" __attribute__((visibility("default"))) FakeDfState* fakeDfState() {
    return &gState;
}
