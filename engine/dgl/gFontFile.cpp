// GFont's cache file: reading and writing ".gft" files, the create function, and finding or
// building a font through the resource manager.
#include "dgl/gFont.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"
#include "platform/platformFont.h"
#include "platform/platformString.h"

namespace {

// acquire tries this face once, after the requested one has failed.
constexpr const char* FallbackFace = "Arial";
// The smallest a PNG picture can be: signature, header, one data and the end chunk.
constexpr U32 MinPngBytes = 8 + 25 + 12 + 12;

// Lets a count from the file be checked before memory is reserved for it. The position is compared
// first because size - position is unsigned and would wrap.
bool streamHolds(const Stream& stream, U64 bytes) {
    const U32 size = stream.size();
    const U32 position = stream.tell();
    return position <= size && bytes <= U64(size - position);
}

// A file that ends exactly after its last field may leave the stream at its end, which is no error
// here.
bool streamIsWhole(const Stream& stream) {
    return stream.getStatus() == IoStatus::Ok || stream.getStatus() == IoStatus::EndOfStream;
}

} // namespace

// ---- Reading -------------------------------------------------------------------------------

bool GFont::read(Stream& stream) {
    // The parts are read in file order straight into the members, while height, baseline and sheet
    // count wait in locals until all reads succeed. After a failure the font may be half filled
    // and must be discarded, as constructFont does.
    U32 version = 0;
    U32 height = 0;
    U32 baselinePixels = 0;
    U32 glyphCount = 0;
    if (!stream.read(&version) || version != FileVersion) {
        Con::logError("GFont::read: unknown version %u", version);
        return false;
    }
    if (!stream.read(&height) || !stream.read(&baselinePixels) || !stream.read(&glyphCount) ||
        !readGlyphs(stream, glyphCount)) {
        Con::logError("GFont::read: bad glyph list (%u glyphs)", glyphCount);
        return false;
    }
    U32 sheetCount = 0;
    if (!stream.read(&sheetCount) || !readSheets(stream, sheetCount) || !readCharMap(stream) ||
        !streamIsWhole(stream)) {
        Con::logError("GFont::read: bad sheets or character map (%u sheets)", sheetCount);
        return false;
    }
    fontHeight = height;
    baseline = baselinePixels;
    numSheets = sheetCount;
    // Runs last because it compares glyphs, sheets and map with one another, and all three must be
    // loaded.
    if (!isConsistent()) {
        Con::logError("GFont::read: glyphs or character map outside the font");
        return false;
    }
    return true;
}

bool GFont::readGlyphs(Stream& stream, U32 count) {
    // The product is taken in 64 bits: a count of 0x20000000 times 9 would overflow 32 bits and
    // could pass for a small size.
    if (!streamHolds(stream, U64(count) * GlyphRecordBytes)) {
        return false;
    }
    glyphs.assign(count, Glyph());
    // Glyphs from a file have their pixels in the sheets already, so no separate copies are kept.
    mGlyphPixels.clear();
    for (Glyph& glyph : glyphs) {
        // The seven single-byte fields after the u16 sheet index, in the order write puts them; a
        // change to one side needs the same change to the other.
        U8 bytes[GlyphRecordBytes - 2];
        if (!stream.read(&glyph.bitmapIndex) || !stream.readBytes(sizeof(bytes), bytes)) {
            return false;
        }
        glyph.xOffset = bytes[0];
        glyph.yOffset = bytes[1];
        glyph.width = bytes[2];
        glyph.height = bytes[3];
        glyph.xOrigin = S8(bytes[4]);
        glyph.yOrigin = S8(bytes[5]);
        glyph.xIncrement = S8(bytes[6]);
    }
    return true;
}

bool GFont::readSheets(Stream& stream, U32 count) {
    // pack makes at least one sheet, so zero marks a bad file. Each picture takes 57 bytes or
    // more, so a count of 1000 needs at least 57000 bytes left.
    if (count == 0 || !streamHolds(stream, U64(count) * MinPngBytes)) {
        return false;
    }
    mPendingSheets.clear();
    for (U32 i = 0; i < count; ++i) {
        auto sheet = std::make_unique<GBitmap>();
        // Each picture is read from where the one before it ended, so a failure leaves no way to
        // find the next and ends the read.
        if (!sheet->loadPng(stream)) {
            return false;
        }
        // Glyph offsets were packed for this width, and the sheets must be single-channel alpha
        // like those pack makes.
        if (sheet->width != SheetWidth || sheet->height == 0 || sheet->height > SheetMaxHeight ||
            sheet->internalFormat != GBitmap::Alpha) {
            Con::logError("GFont::read: sheet %u is %ux%u of format %u, not a 256-wide grey sheet",
                          i, sheet->width, sheet->height, U32(sheet->internalFormat));
            return false;
        }
        mPendingSheets.push_back(std::move(sheet));
    }
    return true;
}

bool GFont::readCharMap(Stream& stream) {
    for (U16& entry : charMap) {
        if (!stream.read(&entry)) {
            return false;
        }
    }
    return true;
}

// Draw2D indexes sheets and sheet pixels by the glyph records, and glyphs by the map.
bool GFont::isConsistent() const {
    for (const Glyph& glyph : glyphs) {
        const GBitmap* sheet = sheetBitmap(glyph.bitmapIndex);
        // A box may touch the sheet's edge: offset 250 with width 6 ends at 256 and passes, width
        // 7 does not. Empty glyphs must name an existing sheet too.
        if (!sheet || U32(glyph.xOffset) + glyph.width > sheet->width ||
            U32(glyph.yOffset) + glyph.height > sheet->height) {
            return false;
        }
    }
    for (U16 entry : charMap) {
        // NoGlyph is the one value past the glyph list that the map may hold.
        if (entry != NoGlyph && entry >= glyphs.size()) {
            return false;
        }
    }
    return true;
}

// ---- Writing -------------------------------------------------------------------------------

bool GFont::write(Stream& stream) const {
    // Each later step runs only while ok is true, so the first failure stops the output. What was
    // written by then stays in the stream.
    bool ok = stream.write(FileVersion) && stream.write(fontHeight) && stream.write(baseline) &&
              stream.write(U32(glyphs.size()));
    for (const Glyph& glyph : glyphs) {
        const U8 bytes[GlyphRecordBytes - 2] = {
            glyph.xOffset,     glyph.yOffset,     glyph.width,          glyph.height,
            U8(glyph.xOrigin), U8(glyph.yOrigin), U8(glyph.xIncrement),
        };
        ok = ok && stream.write(glyph.bitmapIndex) && stream.writeBytes(sizeof(bytes), bytes);
    }
    ok = ok && stream.write(numSheets);
    for (U32 i = 0; ok && i < numSheets; ++i) {
        // Works for pending and registered sheets alike; a registered texture that no longer holds
        // its bitmap makes the write fail.
        const GBitmap* sheet = sheetBitmap(i);
        ok = sheet && sheet->savePng(stream);
    }
    for (U32 i = 0; ok && i < CharacterCount; ++i) {
        ok = stream.write(charMap[i]);
    }
    if (!ok) {
        Con::logError("GFont::write: the font cache could not be written");
    }
    return ok;
}

ResourceInstance* constructFont(Stream& stream) {
    // The unique_ptr frees a half-read font on failure; on success the caller takes ownership.
    auto font = std::make_unique<GFont>();
    if (!font->read(stream)) {
        return nullptr;
    }
    return font.release();
}

// ---- Finding and building ------------------------------------------------------------------

GFont* GFont::fromEntry(ResourceObject* entry) {
    // The cast gives null when the entry holds another kind of resource, so callers can use the
    // result as a type test.
    GFont* font = entry ? dynamic_cast<GFont*>(entry->instance) : nullptr;
    if (font) {
        font->registerSheets();
    }
    return font;
}

ResourceObject* GFont::acquire(const char* face, U32 size, const char* cacheFolder) {
    if (!face || !ResManager::get()) {
        return nullptr;
    }
    ResourceObject* entry = findOrBuild(face, size, cacheFolder);
    // The comparison ignores case, so a request for "arial" is not tried a second time as "Arial".
    // A fallback font is stored under the fallback's own name, so the next request for the missing
    // face tries that face again.
    if (!entry && stringCompareNoCase(face, FallbackFace) != 0) {
        entry = findOrBuild(FallbackFace, size, cacheFolder);
    }
    if (!entry) {
        Con::logError("Error, The Arial Font must always be available!");
    }
    return entry;
}

ResourceObject* GFont::findOrBuild(const char* face, U32 size, const char* cacheFolder) {
    ResManager* manager = ResManager::get();
    char path[MaxNameLength + 1];
    formatBuffer(path, sizeof(path), "%s/%s_%u.gft", cacheFolder ? cacheFolder : "", face, size);
    ResourceObject* entry = manager->acquire(path, false, false);
    // fromEntry both tests that the entry holds a font and registers its sheets, so the entry goes
    // back ready to draw.
    if (entry && fromEntry(entry)) {
        return entry;
    }
    if (entry) {
        // The entry was acquired above but will not be returned, so its lock is given back before
        // a new font is built under the same path.
        manager->release(entry);
    }
    return rasterizeAndCache(face, size, path);
}

// A damaged cache file on disk is overwritten by the new font's.
ResourceObject* GFont::rasterizeAndCache(const char* face, U32 size, const char* path) {
    // The new font belongs to this function until registerInstance succeeds.
    GFont* font = createFont(face, size);
    if (!font) {
        return nullptr;
    }
    ResManager* manager = ResManager::get();
    FileStream stream;
    // The file only saves work for later runs: when it cannot be created, the font is still
    // registered and used from memory.
    if (manager->createFileForWrite(stream, path, File::Write)) {
        font->write(stream);
        stream.close();
    }
    // After success the manager owns the font, so it is deleted here only when registration fails.
    if (!manager->registerInstance(path, font, false)) {
        delete font;
        return nullptr;
    }
    // Registering does not hand out an entry; this acquire gets the locked one that the caller
    // must release.
    ResourceObject* entry = manager->acquire(path, false, false);
    if (entry && !fromEntry(entry)) {
        manager->release(entry);
        return nullptr;
    }
    return entry;
}
