// Loading textures by name: the extension list, the alpha companion, the world and character
// replacement files, placeholders and cube-map faces.
#include "dgl/textureManager.h"

#include "core/log.h"
#include "core/resManager.h"
#include "core/servedPictureKinds.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/platformString.h"

#include <string>

namespace {

constexpr U32 TextureManagerLoadExtensionCount = 5;
const char* const NormalExtensions[TextureManagerLoadExtensionCount] = {".png", ".jpg", "", ".dbmc",
                                                                        ".dbm"};
const char* const PalettedExtensions[TextureManagerLoadExtensionCount] = {".bm8", ".bmp", "", "",
                                                                          ""};
const char* const AlphaCompanion = ".alpha.jpg";
const char* const CharactersFolder = "projects/common/characters/";
const char* const ProjectsFolder = "projects/";
// The GL order of the cube faces, as numbers of the face files.
const U32 CubeFaceFiles[TextureEntry::MaxBitmaps] = {2, 4, 1, 3, 5, 6};

bool forcedPaletted() {
    return TextureManager::smPreferences.forcePalettedTexture &&
           TextureManager::palettedTexturesUsable();
}

// Records a picture found nowhere, while the resource manager tracks misses, as the files a
// world's server could send for it: the name itself when it has an extension, else the name
// with each kind the server sends. Only a name with a folder: a downloaded file lies below
// "dc/cache" in the folder the server names.
void recordMissingPicture(ResManager& manager, const char* name) {
    if (!stringFindChar(name, '/')) {
        return;
    }
    const char* base = stringFindLastChar(name, '/');
    if (stringFindChar(base, '.')) {
        manager.findOrRecordMissing(name);
        return;
    }
    const char* const* kinds =
        forcedPaletted() ? PalettedServedPictureKinds : NormalServedPictureKinds;
    for (U32 i = 0; i < ServedPictureKindCount; ++i) {
        manager.findOrRecordMissing((std::string(name) + kinds[i]).c_str());
    }
}

// The first file of the extension list the resource manager knows, also under "dc/cache".
// A load (not a mere check) of a picture found nowhere records it as missing.
ResourceObject* findPictureFile(const char* name, std::string& path, bool recordMiss) {
    ResManager* manager = ResManager::get();
    if (!manager || !name || !name[0]) {
        return nullptr;
    }
    const char* const* extensions = forcedPaletted() ? PalettedExtensions : NormalExtensions;
    for (U32 i = 0; i < TextureManagerLoadExtensionCount; ++i) {
        path = std::string(name) + extensions[i];
        if (ResourceObject* found = manager->findWithCacheFallback(path.c_str())) {
            return found;
        }
    }
    if (recordMiss) {
        recordMissingPicture(*manager, name);
    }
    return nullptr;
}

// The locked entry's picture; null, with the entry released, when it holds none.
const GBitmap* lockPicture(ResourceObject* found, const std::string& path) {
    ResourceObject* locked = ResManager::get()->lockAndLoad(found, false, true);
    const GBitmap* picture = locked ? dynamic_cast<const GBitmap*>(locked->instance) : nullptr;
    if (locked && !picture) {
        ResManager::get()->release(locked);
    }
    if (!picture) {
        Con::logWarning("Could not load %s for some reason", path.c_str());
    }
    return picture;
}

// The colour picture with the companion's first channel as alpha: grey companions decode to
// one byte, or to three equal ones, per pixel.
GBitmap* mergedWithAlpha(const GBitmap& colour, const GBitmap& alpha) {
    const bool grey = alpha.bytesPerPixel == 1 || alpha.internalFormat == GBitmap::RGB;
    if (alpha.width != colour.width || alpha.height != colour.height || !grey || !alpha.pixels ||
        !colour.pixels) {
        return nullptr;
    }
    GBitmap* merged = new GBitmap(colour.width, colour.height, false, GBitmap::RGBA);
    const U32 pixelCount = colour.width * colour.height;
    for (U32 i = 0; i < pixelCount; ++i) {
        U8* rgba = merged->pixels + 4 * i;
        const U8* rgb = colour.pixels + 3 * i;
        rgba[0] = rgb[0];
        rgba[1] = rgb[1];
        rgba[2] = rgb[2];
        rgba[3] = alpha.pixels[alpha.bytesPerPixel * i];
    }
    return merged;
}

GBitmap* withAlphaCompanion(const char* name, GBitmap* picture) {
    const std::string path = std::string(name) + AlphaCompanion;
    ResourceObject* found = ResManager::get()->findWithCacheFallback(path.c_str());
    const GBitmap* alpha = found ? lockPicture(found, path) : nullptr;
    if (!alpha) {
        return picture;
    }
    GBitmap* merged = mergedWithAlpha(*picture, *alpha);
    ResManager::get()->release(alpha->getOwner());
    if (!merged) {
        return picture;
    }
    delete picture;
    return merged;
}

// The replacement file that stands in for every world or every character texture, when set.
const char* replacementFor(const char* name) {
    const TexturePreferences& preferences = TextureManager::smPreferences;
    const bool character = stringFindSubstring(name, CharactersFolder) != nullptr;
    const char* file = character ? preferences.playerTextureLobotomyFile
                                 : (stringFindSubstring(name, ProjectsFolder)
                                        ? preferences.worldTextureLobotomyFile
                                        : nullptr);
    return file && file[0] ? file : name;
}

} // namespace

GBitmap* TextureManager::loadBitmapFile(const char* name) {
    std::string path;
    ResourceObject* found = findPictureFile(name, path, true);
    if (!found) {
        return nullptr;
    }
    const GBitmap* source = lockPicture(found, path);
    if (!source) {
        return nullptr;
    }
    GBitmap* picture = new GBitmap(*source);
    ResManager::get()->release(source->getOwner());
    if (!forcedPaletted() && picture->internalFormat == GBitmap::RGB) {
        picture = withAlphaCompanion(name, picture);
    }
    return picture;
}

bool TextureManager::bitmapFileExists(const char* name, std::string* file) {
    std::string path;
    const bool found = findPictureFile(name, path, false) != nullptr;
    if (found && file) {
        *file = path;
    }
    return found;
}

TextureEntry* TextureManager::loadTexture(const char* name, TextureKind kind, bool clamp,
                                          bool forceReload) {
    if (!name || !name[0]) {
        return nullptr;
    }
    if (kind == KindCubeMap) {
        if (TextureEntry* found = find(name, kind, clamp)) {
            return found;
        }
        GBitmap* faces[TextureEntry::MaxBitmaps];
        return loadCubeFaces(name, faces) ? createCubeMap(name, faces, kind, clamp) : nullptr;
    }
    const StringTableEntry interned = internString(replacementFor(name), false);
    if (!forceReload) {
        if (TextureEntry* found = find(interned, kind, clamp)) {
            return found;
        }
    }
    GBitmap* picture = loadBitmapFile(interned);
    return picture ? uploadBitmap(interned, picture, kind, clamp) : nullptr;
}

TextureEntry* TextureManager::loadPlaceholder(StringTableEntry name, TextureKind kind, bool clamp,
                                              const char* fallback) {
    const std::string small = std::string(SmallFolder) + name;
    const char* file = bitmapFileExists(small.c_str()) ? small.c_str() : fallback;
    GBitmap* picture = loadBitmapFile(file);
    if (!picture) {
        return nullptr;
    }
    TextureEntry* placeholder = uploadBitmap(name, picture, kind, clamp);
    placeholder->placeholderFile = internString(file, false);
    return placeholder;
}

bool TextureManager::loadCubeFaces(const char* name, GBitmap* faces[TextureEntry::MaxBitmaps]) {
    GBitmap* byFile[TextureEntry::MaxBitmaps] = {};
    for (U32 i = 0; i < TextureEntry::MaxBitmaps; ++i) {
        const std::string file = std::string(name) + "_" + std::to_string(i + 1);
        byFile[i] = loadBitmapFile(file.c_str());
        if (!byFile[i]) {
            Con::logWarning("Could not locate cubemap texture: %s", file.c_str());
            for (U32 loaded = 0; loaded < i; ++loaded) {
                delete byFile[loaded];
            }
            return false;
        }
    }
    for (U32 face = 0; face < TextureEntry::MaxBitmaps; ++face) {
        faces[face] = byFile[CubeFaceFiles[face] - 1];
    }
    return true;
}
