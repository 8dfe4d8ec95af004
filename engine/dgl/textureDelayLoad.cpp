// Delayed loading of world textures (mesh, sky and interior kinds): a bind shows a cheap
// placeholder under the texture's own name, and the real picture goes into that entry once
// the texture is drawn during a loading period, a budgeted number per frame.
#include "dgl/textureManager.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/textureDownloader.h"
#include "dgl/textureHandle.h"
#include "dgl/textureLoader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const GreyChecksPicture = "platform/client/ui/paperdolls/greychecks";
const char* const DelayedLoadCallback = "TextureManager_OnDelayedLoad";

struct DelayedState {
    std::map<StringTableEntry, TextureLoadProperties*> properties;
    std::unordered_map<StringTableEntry, TextureEntry*> entries;
    // Drawn this frame, most recent first; an entry drawn n times is listed n times.
    std::deque<TextureEntry*> noted;
    bool nowRendering = false;
    S32 lastReportedCount = 0;
    U32 framesSkipped = 0;
    std::vector<std::unique_ptr<TextureLoadProperties>> records;

    TextureLoadProperties* makeProperties(TextureKind kind, bool clamp, bool forceReload) {
        records.push_back(std::make_unique<TextureLoadProperties>());
        TextureLoadProperties* made = records.back().get();
        made->kind = kind;
        made->clamp = clamp;
        made->forceReload = forceReload;
        return made;
    }
};

DelayedState& state() {
    static DelayedState delayed;
    return delayed;
}

bool isWorldKind(TextureKind kind) {
    return kind == KindMesh || kind == KindSky || kind == KindInterior;
}

void reportDelayedCount(S32 count) {
    if (Con::isFunctionDefined(DelayedLoadCallback)) {
        const Con::NumberText text{S32(count)};
        Con::executeFunction(2, DelayedLoadCallback, text.text);
    }
}

// How many noted entries this frame may make real; 0 skips the frame.
U32 frameBudget(U32 noted) {
    DelayedState& delayed = state();
    const S32 maximum = TextureManager::smPreferences.maxTexturesLoadPerFrame;
    if (maximum > 0) {
        return std::min<U32>(noted, U32(maximum));
    }
    if (maximum < 0 && delayed.framesSkipped >= U32(-S64(maximum))) {
        return 1;
    }
    ++delayed.framesSkipped;
    return 0;
}

// One step of the per-frame walk; true when it counts against the frame's budget. A
// picture read in the background does not count, and neither, without background loading,
// does an entry that was already real.
bool makeReal(TextureEntry* entry, StringTableEntry name) {
    if (!TextureLoaderManager::smBackgroundLoadTextures) {
        return TextureManager::loadDelayed(entry, name, nullptr);
    }
    switch (TextureLoaderManager::status(name)) {
    case TextureLoaderManager::Loaded: {
        // loadDelayed takes the picture whether or not it uses it.
        GBitmap* picture = TextureLoaderManager::bitmapFor(name);
        TextureLoaderManager::consume(name);
        return !TextureManager::loadDelayed(entry, name, picture);
    }
    case TextureLoaderManager::Pending:
        return true; // the status query queued the file for the loader thread
    default:
        TextureManager::loadDelayed(entry, name, nullptr);
        return true;
    }
}

} // namespace

TextureEntry* TextureManager::bindDelayed(StringTableEntry name, TextureKind kind, bool clamp,
                                          bool forceReload, TextureHandle* handle,
                                          bool& downloadRegistered) {
    DelayedState& delayed = state();
    bool delayOn = smPreferences.delayLoadTextures;
    TextureEntry* entry = find(name, kind, clamp);
    if (delayOn && !entry) {
        if (isDelayedLoaded(name, kind)) {
            entry = delayed.entries[name];
        } else {
            delayed.properties[name] = delayed.makeProperties(kind, clamp, forceReload);
            entry = loadPlaceholder(name, kind, clamp, GreyChecksPicture);
            // Without a placeholder nothing would be drawn, and so nothing ever made real:
            // the picture is bound at once, as with delayed loading off.
            delayOn = entry != nullptr;
        }
    }
    std::string file;
    if (bitmapFileExists(name, &file)) {
        // With delayed loading the picture is read when the texture is first drawn, or
        // ahead of that in the background.
        if (delayOn) {
            TextureLoaderManager::request(file.c_str(), name);
        } else {
            entry = loadTexture(name, kind, clamp, forceReload);
            if (entry) {
                entry->realLoaded = true;
                delayed.entries[name] = entry;
            }
        }
        return entry;
    }
    TextureLoadProperties* properties = delayed.makeProperties(kind, clamp, forceReload);
    downloadRegistered = TextureDownloader::instance()->queueRequest(
        name, handle, TextureHandle::downloadDoneCallback, *properties, false);
    return entry;
}

void TextureManager::noteInView(TextureEntry* entry) {
    if (!smPreferences.delayLoadTextures || !entry || !entry->name) {
        return;
    }
    if (isWorldKind(entry->kind) && !entry->realLoaded) {
        TextureDownloader::instance()->raisePriority(entry->name);
        DelayedState& delayed = state();
        delayed.noted.push_front(entry);
    }
}

void TextureManager::processDelayedLoads() {
    DelayedState& delayed = state();
    if (!delayed.nowRendering) {
        return;
    }
    const U32 count = U32(delayed.noted.size());
    if (S32(count) != delayed.lastReportedCount) {
        reportDelayedCount(S32(count));
        delayed.lastReportedCount = S32(count);
    }
    if (count == 0) {
        delayed.lastReportedCount = 0;
        return;
    }
    const U32 budget = frameBudget(count);
    if (budget > 0) {
        TextureDownloader* downloader = TextureDownloader::instance();
        U32 handled = 0;
        // A walk step may free nothing, but loading replaces pictures in place: the list
        // stays valid while it is walked.
        for (TextureEntry* entry : delayed.noted) {
            const StringTableEntry name = entry->name;
            if (!name || (downloader->isKnown(name) && !downloader->downloadedFile(name))) {
                continue;
            }
            if (makeReal(entry, name)) {
                ++handled;
            }
            if (handled >= budget) {
                break;
            }
        }
        delayed.framesSkipped = 0;
    }
    delayed.noted.clear();
}

bool TextureManager::loadDelayed(TextureEntry* entry, StringTableEntry name, GBitmap* picture) {
    DelayedState& delayed = state();
    auto found = delayed.properties.find(name);
    if (found == delayed.properties.end()) {
        delete picture;
        Con::logDebug("DelayLoad: no properties for %s. Skipping...", name);
        return false;
    }
    if (isDelayedLoaded(name, entry->kind) && !found->second->forceReload) {
        delete picture;
        return false;
    }
    if (!picture) {
        picture = loadBitmapFile(name);
    }
    if (!picture) {
        Con::logError("No bmp for textureName: %s", name);
        entry->realLoaded = true;
        return false;
    }
    TextureEntry* real = uploadBitmap(name, picture, entry->kind, entry->clamp);
    delayed.entries[name] = real;
    real->realLoaded = true;
    return true;
}

bool TextureManager::isDelayedLoaded(StringTableEntry name, TextureKind kind) {
    const DelayedState& delayed = state();
    auto found = delayed.entries.find(name);
    return found != delayed.entries.end() && found->second->kind == kind;
}

TextureEntry* TextureManager::delayedEntry(StringTableEntry name) {
    const DelayedState& delayed = state();
    auto found = delayed.entries.find(name);
    return found == delayed.entries.end() ? nullptr : found->second;
}

void TextureManager::recordDelayedEntry(StringTableEntry name, TextureEntry* entry) {
    if (entry) {
        state().entries[name] = entry;
    }
}

void TextureManager::forgetDelayedEntry(TextureEntry* entry) {
    DelayedState& delayed = state();
    if (!entry->name) {
        return;
    }
    auto found = delayed.entries.find(entry->name);
    if (found != delayed.entries.end() && found->second == entry) {
        delayed.entries.erase(found);
    }
    // A freed entry drawn this frame is no longer walked.
    std::deque<TextureEntry*>& noted = delayed.noted;
    noted.erase(std::remove(noted.begin(), noted.end(), entry), noted.end());
}

void TextureManager::setDelayedClamp(StringTableEntry name, bool clamp) {
    DelayedState& delayed = state();
    auto found = delayed.properties.find(name);
    if (found != delayed.properties.end()) {
        found->second->clamp = clamp;
    }
}

void TextureManager::beginDelayedLoading() {
    state().nowRendering = true;
}

void TextureManager::endDelayedLoading() {
    DelayedState& delayed = state();
    delayed.nowRendering = false;
    delayed.noted.clear();
    delayed.entries.clear();
    delayed.properties.clear();
    delayed.records.clear();
}

U32 TextureManager::notedInViewCount() {
    return U32(state().noted.size());
}

ConsoleFunction(setNowRendering, void, 1, 1, "()") {
    Con::logDebug("START Loading of delayed textures.");
    TextureManager::beginDelayedLoading();
}

ConsoleFunction(setDoneRendering, void, 1, 1, "()") {
    Con::logDebug("END Loading of delayed textures.");
    TextureManager::endDelayedLoading();
}
