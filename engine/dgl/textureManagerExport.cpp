// Writing pictures out as ".dbm" files, and replacing a world texture by another file.
#include "dgl/textureManager.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <string>

namespace {

// Converts known pictures to files beside their sources, and separately swaps the picture of a
// living mesh texture. saveOutAllTextures walks the resource manager by pattern, drops what
// isExported rejects and hands the remaining paths to saveOutTexture. That method creates the
// output first, then locks the source, copies it and releases the lock before writing, and it
// discards the output when a later step fails. reloadMeshTexture writes no file: it goes through
// loadBitmapFile and uploadBitmap.
const char* const ExportPatterns[] = {"*.jpg", "*.png"};
// Folders whose pictures are copies, downloads or tools, and thumbnails: never exported.
const char* const SkippedFolders[] = {"small/", "dc/", "web/", "dev/"};
const char* const SkippedFilePart = "thumb_";

// The path with the part from its last "." replaced by ".dbm".
std::string dbmPathOf(const char* path) {
    // "a/b.png" becomes "a/b.dbm"; a path without a dot just gets the ending appended.
    const char* dot = stringFindLastChar(path, '.');
    const std::string stem = dot ? std::string(path, dot - path) : std::string(path);
    return stem + ".dbm";
}

bool isExported(const ResourceObject& entry) {
    // The folder with its "/", so that the folders at the top ("small") are recognised too.
    const std::string folder = std::string(entry.path) + "/";
    for (const char* skipped : SkippedFolders) {
        // The match may lie anywhere in the folder, so "art/small/" is skipped as well as
        // "small/".
        if (stringFindSubstring(folder.c_str(), skipped)) {
            return false;
        }
    }
    return !stringFindSubstring(entry.name, SkippedFilePart);
}

} // namespace

void TextureManager::saveOutTexture(const char* path, bool overwrite) {
    ResManager* manager = ResManager::get();
    if (!path || !manager) {
        return;
    }
    const std::string output = dbmPathOf(path);
    if (isRegularFile(output.c_str()) && !overwrite) {
        Con::logDebug("File %s already exists..", output.c_str());
        return;
    }
    FileStream stream;
    if (!manager->createFileForWrite(stream, output.c_str(), File::Write)) {
        Con::logError("Could not write to %s for writing.", output.c_str());
        return;
    }
    ResourceObject* found = manager->findEntry(path);
    ResourceObject* locked = found ? manager->lockAndLoad(found, false, true) : nullptr;
    const GBitmap* picture = locked ? dynamic_cast<const GBitmap*>(locked->instance) : nullptr;
    if (!picture) {
        if (!found) {
            Con::logError("Could not open %s for reading.", output.c_str());
        } else {
            Con::logWarning("Could not load %s for some reason", output.c_str());
        }
        // A resource can load and still not be a bitmap; its lock has to be given back here too.
        if (locked) {
            manager->release(locked);
        }
        discardFile(stream, output.c_str());
        return;
    }
    // The copy must be made before the release, after which the manager may drop the original.
    const GBitmap copy(*picture);
    manager->release(locked);
    if (!copy.writeDbm(stream) || !stream.close()) {
        Con::logError("Could not write out %s.", output.c_str());
        discardFile(stream, output.c_str());
        return;
    }
    Con::logInfo("Wrote out %s", output.c_str());
}

void TextureManager::saveOutAllTextures() {
    ResManager* manager = ResManager::get();
    if (!manager) {
        return;
    }
    U32 index = 0;
    for (const char* pattern : ExportPatterns) {
        Con::logInfo("Processing extension %d %s", S32(index++), pattern);
        char* matched = nullptr;
        ResourceObject* entry = nullptr;
        // The entry found last is passed back in, so the search continues behind it. The matched
        // string is allocated for the caller, hence the free at the top of the loop.
        while (manager->findMatch(pattern, &matched, &entry)) {
            memoryFree(matched);
            if (!isExported(*entry)) {
                continue;
            }
            const std::string path = std::string(entry->path) + "/" + entry->name;
            Con::logInfo("Processing %s", path.c_str());
            // With overwriting off, "a.jpg" and "a.png" in one folder share "a.dbm", and the first
            // one written, the jpg, stays.
            saveOutTexture(path.c_str(), false);
        }
    }
}

void TextureManager::reloadMeshTexture(const char* name, const char* file) {
    TextureEntry* entry = find(name, KindMesh, false);
    if (!entry) {
        Con::logError("Moment of zen: Cannot replace something that does not exist. %s",
                      name ? name : "");
        return;
    }
    // Loaded before the entry is touched, so a failed load leaves the old texture in use.
    GBitmap* picture = loadBitmapFile(file);
    if (!picture) {
        Con::logError("Could not load bitmap %s", file ? file : "");
        return;
    }
    // The entry's own kind and clamp let findOrCreate reach the same entry and refill it in place,
    // so pointers to it stay valid.
    uploadBitmap(name, picture, entry->kind, entry->clamp);
}
