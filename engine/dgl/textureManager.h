// TextureManager: owns every GL texture of the client. A texture is one TextureEntry, found by
// its interned name (any letter case), kind and clamp flag in a table of 1023 buckets and kept
// in one list of all entries; TextureHandle values hold entries. The manager reads pictures
// through the resource manager, prepares and uploads them as their kind says, writes the
// compressed-texture cache, and rebuilds every texture after the rendering context is lost.
// Main thread only.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

class FileStream;
class GBitmap;

// What a texture is for; decides its preparation, mips, reduction, uploaded levels and what
// happens to its bitmap. Stored in entries and passed by scripts as numbers.
enum TextureKind : U32 {
    KindBitmap = 0,         // interface pictures: edge-filled, one level
    KindBitmapRetained = 1, // as 0, the bitmap kept for the GUI to read
    KindCubeMap = 2,        // six files "%s_%i"
    KindBitmapDeferred = 3, // light maps: kept, uploaded by their owner
    KindAdopted = 4,        // a caller's bitmap registered under a name, all its levels
    KindMesh = 5,           // shape and world textures: scaled, mips, held
    KindTransient = 6,      // a caller-owned bitmap uploaded once
    KindSky = 7,            // sky textures
    KindInterior = 8,       // interior textures
    KindBump = 9,           // every byte halved
    KindBumpInverted = 10,  // every byte inverted, then halved
    KindDetail = 11,        // terrain detail
    KindBorderedMips = 12,  // mips with cleared border pixels
};
constexpr U32 TextureKindCount = 13;

class TextureHandle;

// One managed texture.
struct TextureEntry {
    static constexpr U32 MaxBitmaps = 6;

    TextureEntry* next = nullptr; // list of all entries, newest first
    TextureEntry* prev = nullptr;
    TextureEntry* hashNext = nullptr;
    U32 glName = 0;
    U32 glNameReduced = 0;           // the 1/16 copy of kinds 5 and 8, made by re-uploads
    StringTableEntry name = nullptr; // null: anonymous, only in the list
    StringTableEntry placeholderFile = nullptr; // the file shown while the real one is missing
    GBitmap* bitmaps[MaxBitmaps] = {};          // the kept bitmap, or cube faces while made
    U32 textureWidth = 0;                       // powers of two of the bitmap's sides
    U32 textureHeight = 0;
    U32 bitmapWidth = 0;
    U32 bitmapHeight = 0;
    U32 uploadWidth = 0; // the first uploaded level
    U32 uploadHeight = 0;
    TextureKind kind = KindBitmap;
    bool nearestFilter = false;
    bool clamp = false;
    bool held = false; // kind 5 outlives its last hold until clearTextureHolds
    S32 holdCount = 0;
    bool realLoaded = false;
};

// What the real load of a name must use; carried by download requests and delayed binds.
struct TextureLoadProperties {
    S32 kind = KindBitmap;
    bool clamp = false;
    bool forceReload = false;
};

// The texture preferences, bound as script variables by TextureManager::init with these
// starting values.
struct TexturePreferences {
    bool disableGenerateMipmapExt = false;
    bool force16BitTexture = false;
    bool forcePalettedTexture = false;
    bool allowCompression = false;
    bool disableSubImage = false;
    bool textureTrilinear = false;
    F32 textureAnisotropy = 0.0f;
    StringTableEntry worldTextureLobotomyFile = "";
    StringTableEntry playerTextureLobotomyFile = "";
    bool resizedBitmapLoadingIsEnabled = false;
    bool delayLoadTextures = true;
    bool enableRawTextures = false;
    S32 maxTexturesLoadPerFrame = 1;
};

// Told before GL textures are released (code 0) and after they are rebuilt (code 1).
typedef void (*TextureEventCallback)(U32 eventCode, void* user);

class TextureManager {
public:
    static constexpr U32 BucketCount = 1023;
    static constexpr S32 MaxMipReduction = 5;
    static constexpr U32 ScaledSideLimit = 512;
    // The first room of zombify's collection of GL names.
    static constexpr U32 ZombifyNameRoom = 4096;
    enum EventCode : U32 { EventZombify = 0, EventResurrect = 1 };
    enum SmallTexturesMode : U32 { SmallNever = 0, SmallAlways = 1, SmallWhileDrawingSmall = 2 };

    static constexpr const char* BlankPicture = "platform/client/ui/blank";
    static constexpr const char* NoTexturePicture = "platform/client/ui/no_texture.jpg";
    static constexpr const char* SmallFolder = "small/";

    // Start and stop (textureManager.cpp)
    // Empties the table and binds the preferences at their starting values.
    static void init();
    // Releases every GL name (while GL can be called) and every kept bitmap.
    static void freeAllTextures();
    // freeAllTextures, then destroys every entry and tiled texture.
    static void shutdown();

    // Lookup (textureManager.cpp)
    static TextureEntry* find(const char* name, TextureKind kind, bool clamp);
    static TextureEntry* firstEntry() { return smFirstEntry; }
    static U32 bucketLength(U32 bucket);
    static void freeEntry(TextureEntry* entry);
    static bool useSmallTextures();
    // Stops holding held entries; frees those nobody holds and returns how many.
    static S32 clearTextureHolds();
    static void printHashStats();
    static bool palettedTexturesUsable();
    static bool compressionUsable();
    static bool compiledVertexArraysUsable();
    // Whether GL may be called now: a driver is bound and the rendering context is ready,
    // or the manager is rebuilding.
    static bool canCallGL();

    // Loading by name (textureManagerLoad.cpp)
    static TextureEntry* loadTexture(const char* name, TextureKind kind, bool clamp,
                                     bool forceReload);
    // A new picture the caller owns: the first file of the extension list, with its alpha
    // companion merged in.
    static GBitmap* loadBitmapFile(const char* name);
    // Whether the name exists under any extension of the list; file gets the path found.
    static bool bitmapFileExists(const char* name, std::string* file = nullptr);
    // A new entry under name showing "small/" + name when that exists, else fallback; the
    // file shown becomes its placeholderFile. Null when neither picture can be read.
    static TextureEntry* loadPlaceholder(StringTableEntry name, TextureKind kind, bool clamp,
                                         const char* fallback);
    // The six faces "%s_%i" in GL order (+X, -X, +Y, -Y, +Z, -Z); false, with a warning and
    // nothing kept, when a face is missing.
    static bool loadCubeFaces(const char* name, GBitmap* faces[TextureEntry::MaxBitmaps]);

    // Delayed loading (textureDelayLoad.cpp)
    // The bind of a named mesh, sky or interior texture: with delayed loading a placeholder
    // now and the real picture once drawn; a picture not on disk is asked of the downloader.
    static TextureEntry* bindDelayed(StringTableEntry name, TextureKind kind, bool clamp,
                                     bool forceReload, TextureHandle* handle,
                                     bool& downloadRegistered);
    // A drawn placeholder waits for its picture in this frame's list.
    static void noteInView(TextureEntry* entry);
    // Once per rendered frame, after the canvas: gives drawn placeholders their pictures,
    // at most the frame's budget, while a loading period is open.
    static void processDelayedLoads();
    // Puts the name's real picture (read now when null; taken over either way) into the
    // entry's texture.
    static bool loadDelayed(TextureEntry* entry, StringTableEntry name, GBitmap* picture);
    static bool isDelayedLoaded(StringTableEntry name, TextureKind kind);
    static TextureEntry* delayedEntry(StringTableEntry name);
    static void recordDelayedEntry(StringTableEntry name, TextureEntry* entry);
    // The loading period scripts open and close ("setNowRendering", "setDoneRendering");
    // closing forgets every delayed name.
    static void beginDelayedLoading();
    static void endDelayedLoading();
    static U32 notedInViewCount();
    static void forgetDelayedEntry(TextureEntry* entry);
    static void setDelayedClamp(StringTableEntry name, bool clamp);

    // Uploads (textureManagerUpload.cpp)
    static TextureEntry* uploadBitmap(const char* name, GBitmap* bitmap, TextureKind kind,
                                      bool clamp);
    static TextureEntry* registerBitmap(const char* name, GBitmap* bitmap, bool clamp);
    static TextureEntry* createCubeMap(const char* name, GBitmap* faces[TextureEntry::MaxBitmaps],
                                       TextureKind kind, bool clamp);
    static bool createGLTexture(GBitmap* picture, bool clamp, U32 firstLevel, TextureKind kind,
                                TextureEntry* entry);
    // Puts a picture into the entry's existing texture (its kept bitmap, or a caller's).
    static bool reupload(TextureEntry* entry, GBitmap* picture);
    // The picture as the kind prepares it: a palette picture expanded to RGB where the GL
    // takes no paletted textures, then edge-filled, scaled, or itself.
    static GBitmap* prepareForKind(GBitmap* picture, TextureKind kind);
    // Edge-filled or scaled to power-of-two sides as the kind wants, or itself.
    static GBitmap* sizedForKind(GBitmap* picture, TextureKind kind);
    static void applyWrap(U32 target, bool clamp);

    // Compressed-texture cache (textureManagerCache.cpp)
    static void writeCompressedCache(U32 levels, const GBitmap* picture, TextureEntry* entry);

    // Rebuild (textureManagerRebuild.cpp)
    static S32 addEventCallback(TextureEventCallback callback, void* user);
    static void removeEventCallback(S32 key);
    static void zombify();
    static void resurrect();
    static void reloadAll();
    static void suspendCubeMaps();
    static void resurrectCubeMaps();
    static bool isZombified() { return smZombified; }
    static bool isResurrecting() { return smResurrecting; }

    // Export and replacement (textureManagerExport.cpp)
    static void saveOutTexture(const char* path, bool overwrite);
    static void saveOutAllTextures();
    static void reloadMeshTexture(const char* name, const char* file);

    static TexturePreferences smPreferences;
    // Mip reductions (0..5) of world, sky and interior textures.
    static S32 smMipReduction;
    static S32 smSkyMipReduction;
    static S32 smInteriorMipReduction;
    static U32 smSmallTexturesMode;
    static U32 smCompressionHint;
    static S32 smMissingTextureCount;
    // Set by world renderers while they draw an object smaller than 0.0625 of the screen.
    static bool smDrawingSmall;
    // Texels loaded so far; script reads it as "Video::numTexelsLoaded".
    static S32 smNumTexelsLoaded;

private:
    struct EventCallbackRecord {
        TextureEventCallback callback;
        void* user;
        S32 key;
    };

    // textureManager.cpp
    static TextureEntry*& bucketOf(StringTableEntry name);
    static TextureEntry* newEntry(StringTableEntry name, TextureKind kind);
    static void link(TextureEntry* entry);
    static void unlink(TextureEntry* entry);
    static void deleteGLNames(TextureEntry* entry);
    static void freeBitmaps(TextureEntry* entry, const GBitmap* keep);
    static void bindPreferences();

    // textureManagerUpload.cpp
    // Puts the picture into the entry as the kind says: sizes, preparation, mips, upload and
    // what is kept. The entry's old bitmaps and GL names are gone already.
    static void fillEntry(TextureEntry* entry, GBitmap* bitmap, TextureKind kind, bool clamp,
                          bool adopted);
    static void fillCubeEntry(TextureEntry* entry, GBitmap* faces[TextureEntry::MaxBitmaps],
                              TextureKind kind, bool clamp);
    static void createCubeGLTexture(TextureEntry* entry);
    static void applyByteTransform(GBitmap* bitmap, TextureKind kind);
    static TextureEntry* findOrCreate(const char* name, TextureKind kind, bool clamp,
                                      const GBitmap* keep);

    // textureManagerCache.cpp
    // Closes, deletes and forgets a file this manager created and could not complete.
    static void discardFile(FileStream& stream, const char* path);

    // textureManagerRebuild.cpp
    static void fireEvent(U32 eventCode);
    static void collectAndDelete(bool cubeMapsOnly);
    static void rebuildEntry(TextureEntry* entry);
    static void rebuildCubeMap(TextureEntry* entry);

    static TextureEntry** smBuckets;
    static TextureEntry* smFirstEntry;
    static bool smZombified;
    static bool smResurrecting;
    static std::vector<EventCallbackRecord> smEventCallbacks;
    static S32 smNextCallbackKey;
};
