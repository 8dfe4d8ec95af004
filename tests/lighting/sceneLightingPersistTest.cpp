// The lighting cache file on a stream: its chunks written and read back, the layout of an
// interior chunk's sections and colour block, the terrain picture's 5-bit channels, the
// difference light maps, and the files it refuses.
#include "lighting/sceneLighting.h"

#include "console/consoleVariables.h"
#include "core/memStream.h"
#include "core/zipSubStream.h"
#include "dgl/gBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using PersistInfo = SceneLighting::PersistInfo;
using Chunk = PersistInfo::PersistChunk;
using InteriorChunk = PersistInfo::InteriorChunk;
using TerrainChunk = PersistInfo::TerrainChunk;

constexpr U32 MapSide = 4;

// Byte i is i * 37 + seed * 11, cut to 8 bits: seed 2 gives 22, 59, 96 and, at i = 7, where the
// sum is 281, 25. Since 37 is odd, the 48 bytes of one map all differ, so a shifted or swapped
// byte shows up in a comparison.
std::unique_ptr<GBitmap> patterned(U32 seed) {
    auto map = std::make_unique<GBitmap>(MapSide, MapSide, false, GBitmap::RGB);
    for (U32 i = 0; i < MapSide * MapSide * 3; ++i) {
        map->pixels[i] = U8(i * 37 + seed * 11);
    }
    return map;
}

// Two detail levels: level 0 stores map 2 and keeps alarm colours equal to its normal ones;
// level 1 stores maps 0 and 3, and its alarm colours differ.
std::unique_ptr<InteriorChunk> sampleInterior() {
    // The lists are flat and run level by level; the counts per level say how many entries belong
    // to each. The map counts 1 and 2 must therefore add up to the three maps, and the colour
    // counts 2 and 1 to the three colours.
    auto chunk = std::make_unique<InteriorChunk>();
    chunk->crc = 0xC0FFEE;
    chunk->mapsPerLevel.pushBack(1);
    chunk->mapsPerLevel.pushBack(2);
    for (U32 index : {2u, 0u, 3u}) {
        chunk->mapIndex.pushBack(index);
        chunk->maps.push_back(patterned(index));
    }
    chunk->hasAlarm = true;
    chunk->colorsPerLevel.pushBack(2);
    chunk->colorsPerLevel.pushBack(1);
    const ColorI normal[] = {ColorI(1, 2, 3, 4), ColorI(5, 6, 7, 8), ColorI(9, 10, 11, 12)};
    const ColorI alarm[] = {normal[0], normal[1], ColorI(200, 0, 0, 255)};
    for (U32 i = 0; i < 3; ++i) {
        chunk->normalColors.pushBack(normal[i]);
        chunk->alarmColors.pushBack(alarm[i]);
    }
    return chunk;
}

// A texel is the low 16 bits of i times an odd constant, with bit 0 set. The picture in the file
// carries only the 15 bits above it and reading gives bit 0 back as 1, so an even texel would not
// return equal: i = 2 gives 0xF362 and is kept as 0xF363.
std::unique_ptr<TerrainChunk> sampleTerrain() {
    auto chunk = std::make_unique<TerrainChunk>();
    chunk->crc = 0x7E77A1;
    for (U32 i = 0; i < PersistInfo::TerrainLightMapSize * PersistInfo::TerrainLightMapSize; ++i) {
        chunk->lightMap[i] = U16((i * 2654435761u) | 1);
    }
    return chunk;
}

// The mission chunk has to come first, since the reader refuses a file that starts with another
// type, and the interior must follow it for the fixture's byte offsets to hold.
PersistInfo sampleInfo() {
    PersistInfo info;
    auto mission = std::make_unique<PersistInfo::MissionChunk>();
    mission->crc = 17 ^ 0xABCDu;
    info.chunks.push_back(std::move(mission));
    info.chunks.push_back(sampleInterior());
    info.chunks.push_back(sampleTerrain());
    return info;
}

// tell() gives the part of the 4 MiB buffer in use; passing that length to the string keeps the
// zero bytes that would end a C string.
std::string written(PersistInfo& info) {
    std::vector<char> buffer(4u << 20);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    EXPECT_TRUE(info.write(stream));
    return std::string(buffer.data(), stream.tell());
}

bool readsBack(const std::string& bytes, PersistInfo& out) {
    std::string copy = bytes;
    MemStream stream(U32(copy.size()), copy.data(), true, false);
    return out.read(stream);
}

// The lowest byte comes first, so 01 02 03 04 gives 0x04030201. The cast to U8 is needed because
// char may be signed: 0xC8 would otherwise widen to 0xFFFFFFC8 and spoil the bytes above it.
U32 wordAt(const std::string& bytes, size_t at) {
    U32 value = 0;
    for (U32 i = 0; i < 4; ++i) {
        value |= U32(U8(bytes[at + i])) << (8 * i);
    }
    return value;
}

void putWord(std::string& bytes, size_t at, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

// Both preferences steer how interior chunks are written and read, so each test starts from full
// light maps stored as PNG and leaves that state behind for the next one. A test that needs
// another mode calls setPreferences before the write or read it concerns.
class LightingCacheFile : public testing::Test {
protected:
    void SetUp() override { setPreferences("0", "0"); }
    void TearDown() override { setPreferences("0", "0"); }
    static void setPreferences(const char* vertexLighting, const char* quality) {
        Con::setVariableValue("$pref::Interior::VertexLighting", vertexLighting);
        Con::setVariableValue("$pref::kvLightManager::kvLightingProfileQuality", quality);
        // The pass captures the vertex-lighting preference when it is created.
        SceneLighting capture;
    }

    // Offsets in the sample's bytes: the interior chunk starts after the header (8) and the
    // mission chunk (8).
    static constexpr size_t InteriorAt = 16;
    static constexpr size_t SectionSizeAt = InteriorAt + 8;
};

template <class T> std::vector<T> asStd(const Vector<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// withMaps is false for a chunk read under vertex lighting, where only the colours can match. The
// ASSERTs leave just this helper: a different number of maps stops the comparison before b.maps is
// indexed past its end, and the calling test goes on.
void expectSameInterior(const InteriorChunk& a, const InteriorChunk& b, bool withMaps) {
    EXPECT_EQ(a.crc, b.crc);
    if (withMaps) {
        EXPECT_EQ(asStd(a.mapsPerLevel), asStd(b.mapsPerLevel));
        EXPECT_EQ(asStd(a.mapIndex), asStd(b.mapIndex));
        ASSERT_EQ(a.maps.size(), b.maps.size());
        for (size_t i = 0; i < a.maps.size(); ++i) {
            ASSERT_EQ(b.maps[i]->width, MapSide);
            ASSERT_EQ(b.maps[i]->height, MapSide);
            EXPECT_EQ(std::memcmp(a.maps[i]->pixels, b.maps[i]->pixels, MapSide * MapSide * 3), 0)
                << "map " << i;
        }
    }
    EXPECT_EQ(a.hasAlarm, b.hasAlarm);
    EXPECT_EQ(asStd(a.colorsPerLevel), asStd(b.colorsPerLevel));
    EXPECT_EQ(asStd(a.normalColors), asStd(b.normalColors));
    EXPECT_EQ(asStd(a.alarmColors), asStd(b.alarmColors));
}

TEST_F(LightingCacheFile, EveryChunkReadsBackAsWritten) {
    PersistInfo info = sampleInfo();
    const std::string bytes = written(info);
    EXPECT_EQ(wordAt(bytes, 0), 17u);
    EXPECT_EQ(wordAt(bytes, 4), 3u);
    EXPECT_EQ(wordAt(bytes, 8), 0u); // mission chunk type, then its crc
    EXPECT_EQ(wordAt(bytes, 12), 17u ^ 0xABCDu);
    EXPECT_EQ(wordAt(bytes, InteriorAt), 1u);

    PersistInfo back;
    ASSERT_TRUE(readsBack(bytes, back));
    ASSERT_EQ(back.chunks.size(), 3u);
    EXPECT_EQ(back.chunks[0]->chunkType, Chunk::MissionChunkType);
    EXPECT_EQ(back.chunks[0]->crc, 17u ^ 0xABCDu);
    ASSERT_EQ(back.chunks[1]->chunkType, Chunk::InteriorChunkType);
    expectSameInterior(static_cast<InteriorChunk&>(*info.chunks[1]),
                       static_cast<InteriorChunk&>(*back.chunks[1]), true);
    ASSERT_EQ(back.chunks[2]->chunkType, Chunk::TerrainChunkType);
    const auto& terrain = static_cast<TerrainChunk&>(*back.chunks[2]);
    EXPECT_EQ(terrain.crc, 0x7E77A1u);
    EXPECT_EQ(std::memcmp(terrain.lightMap.get(),
                          static_cast<TerrainChunk&>(*info.chunks[2]).lightMap.get(),
                          PersistInfo::TerrainLightMapSize * PersistInfo::TerrainLightMapSize * 2),
              0);
}

TEST_F(LightingCacheFile, TheInteriorChunkLaysOutItsSectionsAndColourBlock) {
    PersistInfo info = sampleInfo();
    const std::string bytes = written(info);
    const U32 sectionSize = wordAt(bytes, SectionSizeAt);
    size_t at = SectionSizeAt + 4;
    const size_t sectionEnd = at + sectionSize;
    // Two levels with 1 and 2 maps; three indices, 2, 0 and 3; then the number of pictures. The
    // eight words take 32 bytes, so the first picture starts at 28 + 32 = 60, and the section size
    // covers these words as well as the pictures.
    const U32 expectedCounts[] = {2, 1, 2, 3, 2, 0, 3, 3};
    for (U32 word : expectedCounts) {
        EXPECT_EQ(wordAt(bytes, at), word) << "at " << at;
        at += 4;
    }
    // The three maps are plain PNG pictures and fill the section to its end.
    EXPECT_EQ(bytes.compare(at + 1, 3, "PNG"), 0);
    const U32 deflatedSize = wordAt(bytes, sectionEnd);
    const size_t blockAt = sectionEnd + 4;
    EXPECT_EQ(wordAt(bytes, blockAt + deflatedSize), Chunk::TerrainChunkType);

    std::string block = bytes.substr(blockAt, deflatedSize);
    MemStream raw(U32(block.size()), block.data(), true, false);
    ZipSubRStream inflated;
    ASSERT_TRUE(inflated.attachTo(&raw));
    // 1000 lies well above the 40 bytes of the ten words expected, so the read that fails after
    // them has met the end of the data and not this limit.
    inflated.setUncompressedSize(1000);
    inflated.setCompressedSize(deflatedSize);
    // alarm, levels, counts; level 0: two colours and "same"; level 1: one colour, "differs"
    // and its alarm colour.
    const U32 expected[] = {1, 2, 2, 1, 0x04030201, 0x08070605, 1, 0x0C0B0A09, 0, 0xFF0000C8};
    // A colour is stored as red, green, blue, alpha and read here as one word, so (200, 0, 0, 255)
    // is 0xFF0000C8. Level 0 spends no bytes on its alarm colours: the flag 1 tells the reader to
    // take the normal ones.
    for (U32 word : expected) {
        U32 value = 0;
        ASSERT_TRUE(inflated.read(&value));
        EXPECT_EQ(value, word);
    }
    U8 extra = 0;
    EXPECT_FALSE(inflated.read(&extra)) << "nothing after the last level";
    inflated.detach();
}

TEST_F(LightingCacheFile, DamagedFilesAreRefused) {
    PersistInfo info = sampleInfo();
    const std::string good = written(info);
    const U32 sectionSize = wordAt(good, SectionSizeAt);
    const size_t mapCountAt = SectionSizeAt + 4 + 7 * 4;
    const size_t deflatedAt = SectionSizeAt + 4 + sectionSize;
    const struct {
        const char* damage;
        size_t at;
        U32 value;
    } cases[] = {
        {"version 16", 0, 16},
        {"version 18", 0, 18},
        {"no chunks", 4, 0},
        {"more chunks than bytes", 4, 0x10000000},
        {"a mission chunk second", InteriorAt, 0},
        {"an unknown chunk type", InteriorAt, 3},
        {"a light-map section past the end", SectionSizeAt, 0x7FFFFFFF},
        {"map count unlike the index count", mapCountAt, 2},
        {"a colour block past the end", deflatedAt, 0x7FFFFFFF},
        {"a colour block cut short", deflatedAt, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string bytes = good;
        putWord(bytes, c.at, c.value);
        PersistInfo back;
        EXPECT_FALSE(readsBack(bytes, back));
    }
    {
        SCOPED_TRACE("a first chunk that is no mission chunk");
        std::string bytes = good;
        putWord(bytes, 8, Chunk::TerrainChunkType);
        PersistInfo back;
        EXPECT_FALSE(readsBack(bytes, back));
    }
    // The cuts fall inside the version word, between the mission chunk's type and its crc, among
    // the section's counts (byte 44), two bytes into the colour block, and one byte before the end
    // of the terrain picture.
    for (size_t cut :
         {size_t(3), size_t(12), SectionSizeAt + 20, deflatedAt + 6, good.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        PersistInfo back;
        EXPECT_FALSE(readsBack(good.substr(0, cut), back));
    }
}

TEST_F(LightingCacheFile, TerrainTexelsTravelAsFiveBitChannels) {
    // A texel holds red in bits 11 to 15, green in 6 to 10 and blue in 1 to 5, with bit 0 set.
    // After black and white come the channels alone at 31, then a mixed texel: 0x8423 is 16, 16,
    // 17.
    const U16 texels[] = {0x0001, 0xFFFF, 0xF801, 0x07C1, 0x003F, 0x8423};
    TerrainChunk chunk;
    for (U32 i = 0; i < 6; ++i) {
        chunk.lightMap[i] = texels[i];
    }
    std::vector<char> buffer(2u << 20);
    MemStream out(U32(buffer.size()), buffer.data(), false, true);
    ASSERT_TRUE(chunk.write(out));
    const U32 length = out.tell();

    // The picture after the crc holds each channel as its value 0..31.
    MemStream picture(length - 4, buffer.data() + 4, true, false);
    GBitmap decoded;
    ASSERT_TRUE(decoded.loadPng(picture));
    ASSERT_EQ(decoded.internalFormat, GBitmap::RGB);
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const U8* p = decoded.pixels + i * 3;
        EXPECT_EQ(p[0], (texels[i] >> 11) & 31);
        EXPECT_EQ(p[1], (texels[i] >> 6) & 31);
        EXPECT_EQ(p[2], (texels[i] >> 1) & 31);
    }
    MemStream in(length, buffer.data(), true, false);
    TerrainChunk back;
    ASSERT_TRUE(back.read(in));
    for (U32 i = 0; i < 6; ++i) {
        EXPECT_EQ(back.lightMap[i], texels[i]) << i;
    }
}

TEST_F(LightingCacheFile, TheTerrainPictureMustBeTheFullLightMap) {
    const struct {
        const char* name;
        U32 side;
        GBitmap::BitmapFormat format;
    } cases[] = {{"smaller", 256, GBitmap::RGB}, {"with alpha", 512, GBitmap::RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GBitmap picture(c.side, c.side, false, c.format);
        std::vector<char> buffer(4u << 20);
        MemStream out(U32(buffer.size()), buffer.data(), false, true);
        ASSERT_TRUE(out.write(U32(5)));
        ASSERT_TRUE(picture.savePng(out, false));
        MemStream in(out.tell(), buffer.data(), true, false);
        TerrainChunk chunk;
        EXPECT_FALSE(chunk.read(in));
    }
}

// Reading goes by the preference and not by a mark in the file, so writer and reader must agree on
// the quality. The same bytes are refused once the preference is back at 0.
TEST_F(LightingCacheFile, RawQualityStoresBitmapDumps) {
    setPreferences("0", "1");
    PersistInfo info = sampleInfo();
    const std::string bytes = written(info);
    PersistInfo back;
    ASSERT_TRUE(readsBack(bytes, back));
    expectSameInterior(static_cast<InteriorChunk&>(*info.chunks[1]),
                       static_cast<InteriorChunk&>(*back.chunks[1]), true);
    // The terrain stays a PNG picture; the interior maps do not read as PNG.
    setPreferences("0", "0");
    PersistInfo asPng;
    EXPECT_FALSE(readsBack(bytes, asPng));
}

// The file is written with light maps and read without them. The reader still has to step over
// their section to reach the colours behind it, which the last comparison checks.
TEST_F(LightingCacheFile, WithVertexLightingTheLightMapsAreSkipped) {
    PersistInfo info = sampleInfo();
    const std::string bytes = written(info);
    setPreferences("1", "0");
    PersistInfo back;
    ASSERT_TRUE(readsBack(bytes, back));
    const auto& interior = static_cast<InteriorChunk&>(*back.chunks[1]);
    EXPECT_TRUE(interior.maps.empty());
    EXPECT_TRUE(interior.mapsPerLevel.empty());
    expectSameInterior(static_cast<InteriorChunk&>(*info.chunks[1]), interior, false);
}

TEST_F(LightingCacheFile, DifferenceMapsRestoreLitBytesExactly) {
    std::unique_ptr<GBitmap> base = patterned(1);
    std::unique_ptr<GBitmap> lit = patterned(9);
    lit->pixels[0] = 0;
    base->pixels[0] = 255; // lit below base
    // Differences are kept modulo 256: 0 - 255 = -255 is stored as 1, and 255 + 1 wraps back to 0,
    // so no lit value is clamped. The caller owns the map returned.
    std::unique_ptr<GBitmap> difference(InteriorChunk::makeDifferenceMap(*lit, *base));
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->pixels[0], 1);
    GBitmap restored(MapSide, MapSide, false, GBitmap::RGB);
    ASSERT_TRUE(InteriorChunk::applyDifferenceMap(*difference, *base, restored));
    EXPECT_EQ(std::memcmp(restored.pixels, lit->pixels, MapSide * MapSide * 3), 0);

    GBitmap other(MapSide * 2, MapSide, false, GBitmap::RGB);
    EXPECT_EQ(InteriorChunk::makeDifferenceMap(other, *base), nullptr);
    EXPECT_FALSE(InteriorChunk::applyDifferenceMap(other, *base, restored));
}

} // namespace
