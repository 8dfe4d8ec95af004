// Every reader against damaged files: cut at many lengths, a header field changed, every
// byte flipped. A damaged file fails with an error line and leaves the bitmap as it was;
// nothing reads or writes outside its buffers (the sanitizer build checks that).
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

namespace {

// Feeds good and damaged picture files to GBitmap's readers through one member-pointer type, so
// the same checks serve every format. samples() builds one valid file for each entry in memory;
// the tests then cut it, overwrite header fields or flip bytes, and pass the result on. Where
// failure is expected, readOver reads into a bitmap that already holds a picture and checks that
// the picture is unchanged and an error was logged. The byte-flip test uses its own loop, because
// a flipped file may still read, and checks that the result is consistent.
typedef bool (GBitmap::*Reader)(Stream& stream);

struct Sample {
    const char* name;
    Reader reader;
    Bytes file;
    // The reader needs the bytes up to here; it may stop before a trailer.
    size_t neededBytes;
};

Bytes bmp24() {
    return writeToMemory([](Stream& s) { return patterned(5, 3, GBitmap::RGB)->writeBmp(s); });
}

// The bitmap is given a default-built palette before writing, so the file carries a colour table
// between its headers and its pixels.
Bytes bmp8() {
    std::unique_ptr<GBitmap> bitmap = patterned(4, 2, GBitmap::Palettized);
    bitmap->palette = std::make_unique<GPalette>();
    return writeToMemory([&](Stream& s) { return bitmap->writeBmp(s); });
}

// The mip chain puts several levels in the file: 5 x 3, 2 x 1 and 1 x 1 pixels at 3 bytes make 45
// + 6 + 3 = 54 bytes, with offsets 0, 45 and 51. The header test relies on these numbers.
Bytes dbm() {
    std::unique_ptr<GBitmap> bitmap = patterned(5, 3, GBitmap::RGB);
    bitmap->buildMipChain(false);
    return writeToMemory([&](Stream& s) { return bitmap->writeDbm(s); });
}

// The four-entry map and the graphic-control extension fix where later fields lie: 6 bytes of
// signature, 7 of screen descriptor, 12 of map and 8 of extension put the image descriptor at 33.
// Changing either moves the offsets used in the header test.
GifFixture gifFixture() {
    GifFixture gif;
    gif.globalMap = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    gif.graphicControl = true;
    gif.indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    return gif;
}

std::vector<Sample> samples() {
    // The last member is a placeholder here, since the file size is known only once the file is
    // built; the loop below fills it in. The four ".dbmc" level sizes add up to its total, 32 + 8
    // + 8 + 8 = 56.
    std::vector<Sample> all = {
        {"bmp 24-bit", &GBitmap::readBmp, bmp24(), 0},
        {"bmp 8-bit", &GBitmap::readBmp, bmp8(), 0},
        {"png", &GBitmap::loadPng,
         writeToMemory([](Stream& s) { return patterned(6, 4, GBitmap::RGBA)->savePng(s); }), 0},
        {"jpeg", &GBitmap::readJpeg,
         writeToMemory([](Stream& s) { return patterned(16, 16, GBitmap::RGB)->saveAsJpeg(s); }),
         0},
        {"gif", &GBitmap::readGif, makeGif(gifFixture()), 0},
        {"bm8", &GBitmap::readBm8, makeBm8(5, 3, true), 0},
        {"dbm", &GBitmap::readDbm, dbm(), 0},
        {"dbmc", &GBitmap::readDbmc, makeDbmc(1, 8, 8, 2, {32, 8, 8, 8}, 56), 0},
    };
    for (Sample& sample : all) {
        // The GIF reader stops after the first image, before the trailer byte.
        sample.neededBytes = sample.file.size() - (sample.reader == &GBitmap::readGif ? 1 : 0);
    }
    return all;
}

// Reads into a bitmap that already holds a picture and checks the picture survives a
// failure; true when the read succeeded.
bool readOver(const Bytes& file, Reader reader) {
    std::unique_ptr<GBitmap> bitmap = patterned(2, 3, GBitmap::RGBA);
    // Copied before the read, because comparing the bitmap with itself afterwards would show
    // nothing.
    const Bytes before = levelZero(*bitmap);
    // Must exist before the read so that it catches the lines the reader logs.
    CapturedLog log;
    if (readWith(file, *bitmap, reader)) {
        return true;
    }
    EXPECT_FALSE(log.lines().empty()) << "a failure without an error line";
    EXPECT_EQ(bitmap->width, 2u);
    EXPECT_EQ(bitmap->internalFormat, GBitmap::RGBA);
    EXPECT_EQ(levelZero(*bitmap), before);
    return false;
}

// One header field overwritten in place. stillReads is true for fields the reader ignores or
// accepts with another value, so a table records what is tolerated as well as what is refused.
struct FieldChange {
    size_t offset;
    U32 value;
    U32 bytes; // 1, 2 or 4, little-endian
    bool stillReads;
};

Bytes changed(const Bytes& file, const FieldChange& change) {
    Bytes copy(file);
    // Lowest byte first: 1078 is 0x436, so four bytes at offset 10 become 36 04 00 00. The field
    // must lie wholly inside the file, as the copy is not grown.
    for (U32 i = 0; i < change.bytes; ++i) {
        copy[change.offset + i] = U8(change.value >> (8 * i));
    }
    return copy;
}

void expectFieldChanges(const Sample& sample, const std::vector<FieldChange>& changes) {
    for (const FieldChange& change : changes) {
        SCOPED_TRACE(std::string(sample.name) + ": offset " + std::to_string(change.offset) +
                     " = " + std::to_string(change.value));
        // Going through readOver means that each refused change also proves the old picture
        // survived and an error line was written.
        EXPECT_EQ(readOver(changed(sample.file, change), sample.reader), change.stillReads);
    }
}

// The name must belong to one of the samples, since the search result is dereferenced directly.
// The reference points into the caller's vector, so the tests keep that vector in a local variable
// for as long as they use it.
const Sample& sampleNamed(const std::vector<Sample>& all, const std::string& name) {
    return *std::find_if(all.begin(), all.end(), [&](const Sample& s) { return name == s.name; });
}

// PNG chunks carry a CRC: rewrites IHDR's after a change to its data.
Bytes withIhdrCrc(Bytes file) {
    // The CRC covers the chunk type and data but not the length. IHDR's type starts at 12, after
    // the 8-byte signature and 4-byte length; 4 type bytes and 13 data bytes make 17, and the CRC
    // follows at 12 + 17 = 29, highest byte first.
    const U32 crc = U32(crc32(0, file.data() + 12, 17));
    for (U32 i = 0; i < 4; ++i) {
        file[29 + i] = U8(crc >> (24 - 8 * i));
    }
    return file;
}

// JPEG stores its frame sizes highest byte first, unlike the little-endian fields that changed()
// writes.
void putBigEndian16(Bytes& file, size_t at, U32 value) {
    file[at] = U8(value >> 8);
    file[at + 1] = U8(value);
}

} // namespace

// The baseline for the other tests: if an undamaged sample were refused, the expected failures
// below would pass without proving anything.
TEST(DamagedFiles, WholeSamplesRead) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        GBitmap bitmap;
        EXPECT_TRUE(readWith(sample.file, bitmap, sample.reader));
    }
}

TEST(DamagedFiles, EveryCutShortFileFails) {
    for (const Sample& sample : samples()) {
        // Fixed lengths that fall in or near the headers of these small files; 54, for example, is
        // where a BMP's two headers end (14 + 40 bytes). The eighths and the last two lengths
        // added below reach into the pixel data of any sample size.
        std::vector<size_t> cuts = {0, 1, 2, 4, 7, 8, 12, 13, 20, 24, 33, 40, 53, 54, 60, 100};
        for (size_t part = 1; part < 8; ++part) {
            cuts.push_back(sample.neededBytes * part / 8);
        }
        cuts.push_back(sample.neededBytes - 2);
        cuts.push_back(sample.neededBytes - 1);
        for (size_t cut : cuts) {
            // A fixed cut can be longer than a small sample, and a cut at or past neededBytes
            // leaves a file that should still read.
            if (cut >= sample.neededBytes) {
                continue;
            }
            SCOPED_TRACE(std::string(sample.name) + " cut at " + std::to_string(cut));
            EXPECT_FALSE(
                readOver(Bytes(sample.file.begin(), sample.file.begin() + cut), sample.reader));
        }
    }
}

TEST(DamagedFiles, BmpHeaderFieldsMustMatchThePicture) {
    const std::vector<Sample> all = samples();
    // The 24-bit sample is 5 x 3 with its pixels at 54, each row padded from 15 to 16 bytes, so 48
    // bytes in all. Width 6 would need 20 bytes a row, 60 in all, more than the file holds. At 34,
    // the image size, 0 is accepted while a wrong non-zero size is not. The colour count at 46 is
    // ignored here but matters in the 8-bit file below.
    expectFieldChanges(sampleNamed(all, "bmp 24-bit"), {{0, 'X', 1, false},
                                                        {2, 7, 4, true}, // file size: not used
                                                        {6, 9, 2, true},
                                                        {10, 55, 4, false},
                                                        {10, 1078, 4, false},
                                                        {14, 108, 4, false},
                                                        {18, 0, 4, false},
                                                        {18, U32(-5), 4, false},
                                                        {18, 0x7FFFFFFF, 4, false},
                                                        {18, 6, 4, false},
                                                        {22, 0, 4, false},
                                                        {22, U32(-3), 4, false},
                                                        {22, 1000, 4, false},
                                                        {26, 2, 2, false},
                                                        {28, 32, 2, false},
                                                        {28, 16, 2, false},
                                                        {28, 1, 2, false},
                                                        {30, 1, 4, false},
                                                        {34, 1, 4, false},
                                                        {34, 0, 4, true},
                                                        {38, 99, 4, true},
                                                        {46, 300, 4, true}});
    expectFieldChanges(
        sampleNamed(all, "bmp 8-bit"),
        {{46, 300, 4, false}, {46, 16, 4, false}, {10, 54, 4, false}, {28, 24, 2, false}});
}

TEST(DamagedFiles, EngineFormatHeadersMustMatchTheirLayout) {
    // In ".bm8" the levels take 15, 2 and 1 bytes, so offset 14 for the second would overlap the
    // first and 18 for the third would start at the end of the pixels. In ".dbmc" the total at 40
    // must equal the sum of the sizes: 55 and 57 both fail around 56. A fifth level there would
    // make the total be taken for a size.
    const std::vector<Sample> all = samples();
    // ".bm8" 5 x 3 with 3 levels: size 18, offsets 0, 15, 17.
    expectFieldChanges(sampleNamed(all, "bm8"), {{0, 19, 4, false},
                                                 {0, 0xFFFFFFFF, 4, false},
                                                 {4, 0, 4, false},
                                                 {4, 6, 4, false},
                                                 {8, 0xFFFFFFFF, 4, false},
                                                 {12, 2, 4, false},
                                                 {16, 0, 4, false},
                                                 {16, 4, 4, false},
                                                 {16, 13, 4, false},
                                                 {20, 1, 4, false},
                                                 {24, 14, 4, false},
                                                 {28, 18, 4, false}});
    // ".dbm": version, format, size 54, pixels, then width at 66, height, levels, offsets.
    expectFieldChanges(sampleNamed(all, "dbm"), {{0, 0, 4, true},
                                                 {4, 4, 4, false},
                                                 {4, 8, 4, false},
                                                 {4, 11, 4, false},
                                                 {8, 53, 4, false},
                                                 {8, 0xFFFFFFF0, 4, false},
                                                 {8, 0, 4, false},
                                                 {66, 6, 4, false},
                                                 {70, 0, 4, false},
                                                 {74, 0, 4, false},
                                                 {74, 4, 4, false},
                                                 {74, 13, 4, false},
                                                 {82, 44, 4, false},
                                                 {90, 0, 4, false}});
    // ".dbmc": version, levels, width, height, format, GL format, 4 sizes, total.
    expectFieldChanges(sampleNamed(all, "dbmc"), {{0, 0, 4, false},
                                                  {4, 0, 4, false},
                                                  {4, 5, 4, false},
                                                  {4, 13, 4, false},
                                                  {8, 0, 4, false},
                                                  {12, 0, 4, false},
                                                  {16, 7, 4, true},
                                                  {24, 33, 4, false},
                                                  {24, 0xFFFFFFFF, 4, false},
                                                  {40, 57, 4, false},
                                                  {40, 55, 4, false}});
}

TEST(DamagedFiles, LibraryFormatHeadersOutsideWhatIsReadFail) {
    const std::vector<Sample> all = samples();
    const Sample& png = sampleNamed(all, "png");
    // Values go into IHDR: width at 16, height at 20, then one byte each for bit depth, colour
    // type, compression, filter and interlace from 24 on. Width 7 is plausible by itself, but the
    // compressed rows were made for 6 pixels and run out early.
    struct PngChange {
        size_t offset;
        U32 value;
        U32 bytes;
    };
    // Big-endian IHDR fields with a CRC that matches again.
    const PngChange pngChanges[] = {{16, 0, 4},    {16, 100000, 4}, {16, 8193, 4},
                                    {20, 3000, 4}, {24, 3, 1},      {25, 5, 1},
                                    {26, 1, 1},    {28, 2, 1},      {16, 7, 4}};
    for (const PngChange& change : pngChanges) {
        SCOPED_TRACE("png offset " + std::to_string(change.offset) + " = " +
                     std::to_string(change.value));
        Bytes file(png.file);
        for (U32 i = 0; i < change.bytes; ++i) {
            // Highest byte first, the reverse of changed(): 8193 in four bytes is 00 00 20 01.
            file[change.offset + i] = U8(change.value >> (8 * (change.bytes - 1 - i)));
        }
        // Without the new CRC the file would be refused for its checksum and the changed field
        // would never be tested.
        EXPECT_FALSE(readOver(withIhdrCrc(file), png.reader));
    }

    const Sample& jpeg = sampleNamed(all, "jpeg");
    size_t frame = 0;
    for (size_t i = 0; i + 1 < jpeg.file.size(); ++i) {
        // FF C0 starts a baseline frame header. After the marker come a 2-byte length and a
        // precision byte, then height at +5, width at +7 and the component count at +9. A file
        // opens with FF D8, so 0 can stand for "not found".
        if (jpeg.file[i] == 0xFF && jpeg.file[i + 1] == 0xC0) {
            frame = i;
            break;
        }
    }
    ASSERT_NE(frame, 0u);
    for (U32 side : {0u, 9000u, 65500u}) {
        SCOPED_TRACE("jpeg width " + std::to_string(side));
        Bytes file(jpeg.file);
        putBigEndian16(file, frame + 7, side);
        // For side 0 the height stays at 16, so the zero width alone must cause the failure; the
        // large sides are set both ways.
        putBigEndian16(file, frame + 5, side ? side : 16);
        EXPECT_FALSE(readOver(file, jpeg.reader));
    }
    Bytes components(jpeg.file);
    // The segment's length still describes three components, so a count of 2 contradicts it.
    components[frame + 9] = 2;
    EXPECT_FALSE(readOver(components, jpeg.reader));

    // GIF: screen at 6, the image descriptor at 33 after the map and the extension.
    const Sample& gif = sampleNamed(all, "gif");
    // Confirms the descriptor's position before the table relies on it. From 34 come left, top,
    // width and height, two bytes each, then a flag byte and the LZW code size at 43, where 12 is
    // above the 8 bits an index can have. Left and top may point outside the screen and the
    // picture still reads.
    ASSERT_EQ(gif.file[33], ',');
    expectFieldChanges(gif, {{6, 0, 2, false},
                             {6, 9000, 2, false},
                             {8, 0, 2, false},
                             {38, 0, 2, false},
                             {38, 9000, 2, false},
                             {40, 60000, 2, false},
                             {40, 0, 2, false},
                             {43, 12, 1, false},
                             {34, 60000, 2, true},
                             {36, 3, 2, true}});
}

TEST(DamagedFiles, FlippingAnyByteNeverBreaksAReader) {
    for (const Sample& sample : samples()) {
        for (size_t at = 0; at < sample.file.size(); ++at) {
            // Inverting the whole byte, its lowest bit or its highest bit gives wild values,
            // off-by-one values and sign or size jumps.
            for (U8 mask : {U8(0xFF), U8(0x01), U8(0x80)}) {
                SCOPED_TRACE(std::string(sample.name) + " byte " + std::to_string(at));
                Bytes file(sample.file);
                file[at] ^= mask;
                std::unique_ptr<GBitmap> bitmap = patterned(2, 3, GBitmap::RGBA);
                // Either outcome is allowed, since a flip in pixel data only changes a colour.
                // Only a successful read that produced pixels is examined further.
                if (readWith(file, *bitmap, sample.reader) && bitmap->pixels) {
                    // What was read is a consistent picture.
                    ASSERT_GE(bitmap->numMipLevels, 1u);
                    ASSERT_LE(bitmap->numMipLevels, GBitmap::MaxMipLevels);
                    // The level count was asserted to be at least 1 first; with 0 this subtraction
                    // would wrap to a huge index.
                    const U32 last = bitmap->numMipLevels - 1;
                    ASSERT_LT(bitmap->mipLevelOffset[last], bitmap->byteSize);
                    ColorI color;
                    // Touches the last pixel of level 0, so a width or height larger than the
                    // allocated pixels would show up as a read outside the buffer.
                    bitmap->readPixel(bitmap->width - 1, bitmap->height - 1, color);
                }
            }
        }
    }
}
