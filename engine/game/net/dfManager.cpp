// DFManager: the engine's start, stop, zones and clock.
#include "game/net/dfManager.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "gui/guiTSControl.h"
#include "platform/gameInterface.h"
#include "platform/platformFileSystem.h"
#include "platform/textEncoding.h"

#include <cctype>
#include <string>

// Runs the advertising engine from creation to release, with its zones, clock and view record. A
// successful init sets sEnabled and uninit clears it; zone calls and clock updates are refused
// while it is false. Between the two, setZoneName must come before startDFZone, update passes on
// elapsed simulation time, and noteView copies the matrices of each view reported to it.
bool DFManager::sEnabled = false;
bool DFManager::sDebugMode = false;
bool DFManager::sShowDefaults = false;

namespace {

// Before a GameInterface exists the answer is false, so init is not held back by its absence.
bool onDedicatedBox() {
    const GameInterface* application = GameInterface::existing();
    return application && application->isDedicated();
}

bool isBlank(const char* text) {
    for (; text && *text; ++text) {
        // The cast is needed because isspace is undefined for negative values, which a plain char
        // above 0x7F can have. A null text counts as blank, which covers a zone name that was
        // never set.
        if (!std::isspace(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return true;
}

std::u16string toWide(const std::string& text) {
    std::u16string wide;
    for (char c : text) {
        wide.push_back(char16_t(windows1252ToUnicode(U8(c))));
    }
    return wide;
}

} // namespace

DFManager& DFManager::instance() {
    static DFManager manager;
    return manager;
}

void DFManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "DFManager::init");
    if (sEnabled) {
        Con::logWarning("DFManager::init: we are already enabled!");
        return;
    }
    if (onDedicatedBox()) {
        Con::logWarning("DFManager::init: can't initialize Double Fusion on a dedicated box");
        return;
    }
    // The init record holds bare pointers into these two strings, so they must stay alive and
    // unchanged through the engine's init call.
    const std::u16string root = toWide(std::string(getWorkingDirectory()) + "/dc/df/root");
    const std::u16string user = toWide(std::string(getUserDataDirectory()) + "/dc/df/user");
    mEngine = createDFEngine();
    if (!mEngine) {
        Con::logWarning("DFManager::init: Couldn't create DF Engine mgr.");
        return;
    }
    DFInitRecord record;
    record.rootFolder = root.c_str();
    record.userFolder = user.c_str();
    const S32 result = mEngine->init(DFEngine::Version, record);
    if (result < 0) {
        // An engine that refused to start is released and forgotten, so a later init can try again
        // with a new one. Script receives the negative result as text.
        mEngine->release();
        mEngine = nullptr;
        sEnabled = false;
        Con::executeFunction(2, "onDFEngineStartError", std::to_string(result).c_str());
        return;
    }
    sEnabled = true;
    // Makes the first update after a start pass 0 seconds, rather than the time since an earlier
    // run of the engine.
    mHasLastUpdate = false;
    GuiTSCtrl::setAdvertViewFunction(noteView);
    const GameInterface* application = GameInterface::existing();
    if (!application || !application->isStandalone()) {
        Con::executeFunction(1, "onDFEngineStarted");
    }
}

void DFManager::uninit() {
    Con::logDebugIn(Con::LogSystem::Initialization, "DFManager::uninit");
    if (!sEnabled) {
        return;
    }
    if (onDedicatedBox()) {
        Con::logWarning("DFManager::init: can't uninitialize Double Fusion on a dedicated box");
        return;
    }
    // The zone has to end while sEnabled and mEngine are still set, because endZone refuses to
    // work without them.
    if (mZoneName) {
        endZone();
    }
    // The view hook is removed before the engine goes, so views are recorded only while it runs.
    GuiTSCtrl::setAdvertViewFunction(nullptr);
    mEngine->release();
    mEngine = nullptr;
    sEnabled = false;
}

void DFManager::noteView(const Matrix44F& worldToCamera, const F64* projection) {
    DFManager& manager = instance();
    for (U32 i = 0; i < 16; ++i) {
        manager.mViewWorldToCamera[i] = worldToCamera.m[i];
        manager.mViewProjection[i] = F32(projection[i]);
    }
}

void DFManager::update() {
    if (!sEnabled || !mEngine) {
        return;
    }
    const U32 now = Sim::currentTime();
    if (!mHasLastUpdate) {
        mLastUpdate = now;
        mHasLastUpdate = true;
    }
    // Milliseconds become seconds: from 1000 to 1250 the engine is told 0.25. The unsigned
    // difference also stays right when the clock wraps, so 4294967290 to 10 gives 16 ms.
    mEngine->update(F32(now - mLastUpdate) * 0.001f);
    mLastUpdate = now;
}

void DFManager::setZoneName(const char* name) {
    if (!isBlank(name)) {
        mZoneName = internString(name);
    }
}

void DFManager::startDFZone() {
    if (isBlank(mZoneName) || !sEnabled || !mEngine) {
        // getZoneName turns a null name into an empty text, which the %s needs.
        Con::logWarning("DFManager::startDFZone: invalid state to start zone %s", getZoneName());
        return;
    }
    if (mEngine->startZone(mZoneName) < 0) {
        Con::logWarning("DFManager::startDFZone: Couldn't start DF Zone %s", mZoneName);
    }
}

void DFManager::endZone() {
    if (isBlank(mZoneName) || !sEnabled || !mEngine) {
        Con::logWarning("DFManager::endZone: invalid state to end zone %s", getZoneName());
        return;
    }
    mEngine->endZone(mZoneName);
    // Forgetting the name keeps uninit from ending the same zone twice. The engine call above
    // still needs it, so this comes after.
    mZoneName = nullptr;
    mEngine->postZone(0);
}
