// Textures as GL holds them, read back from Mesa: edge fill and scaling, mips and reductions,
// the byte transforms, internal formats, wrap and filters, cube maps, kept and re-uploaded
// bitmaps, compressed levels and the compressed-texture cache.
#include "textureTestSupport.h"

#include "bitmapFixtures.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/fileStream.h"
#include "platform/glCapabilities.h"
#include "platform/platformMemory.h"
#include "support/capturedLog.h"

#include <filesystem>

namespace {

// RGB bytes of level 0 of a picture at (x, y).
std::vector<U8> rgbAt(const GBitmap& picture, U32 x, U32 y) {
    const U8* p = picture.pixelAddress(x, y);
    return {p[0], p[1], p[2]};
}

std::vector<U8> rgbAt(const Pixels& rgba, U32 width, U32 x, U32 y) {
    // The width is that of the texture, not of the picture: in a 128-wide texture, (99, 49) starts
    // at (49 x 128 + 99) x 4 = 25484. Alpha is left out so the result compares with an RGB source.
    const size_t at = (size_t(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

} // namespace

TEST_F(TextureTest, AKindZeroPictureIsEdgeFilledToPowersOfTwoInOneLevel) {
    std::unique_ptr<GBitmap> source = patterned(100, 50, GBitmap::RGB);
    addPicture("art/panel.png", *source);
    TextureHandle panel("art/panel");
    const TextureEntry* entry = panel.getEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->bitmapWidth, 100u);
    EXPECT_EQ(entry->textureWidth, 128u);
    EXPECT_EQ(entry->textureHeight, 64u);
    // Upload size means the part covered by the picture, so it stays 100 while the texture is 128
    // wide.
    EXPECT_EQ(entry->uploadWidth, 100u);
    EXPECT_EQ(entry->bitmaps[0], nullptr);

    ASSERT_EQ(levelParameter(panel.glName(), 0, GL_TEXTURE_WIDTH), 128);
    ASSERT_EQ(levelParameter(panel.glName(), 0, GL_TEXTURE_HEIGHT), 64);
    // GL reports width 0 for a level that was never given, which proves there is one level. The
    // plain linear filter fits that, as it needs no mips.
    EXPECT_EQ(levelParameter(panel.glName(), 1, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(textureParameter(panel.glName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    const Pixels texels = readLevel(panel.glName(), 0);
    // Texels outside the picture repeat its nearest edge: x is limited to 99 and y to 49, so (127,
    // 63) must equal (99, 49). The cases cover the inside, the right strip, the bottom strip and
    // the corner.
    const struct {
        U32 x, y, fromX, fromY;
    } cases[] = {{0, 0, 0, 0},     {99, 49, 99, 49}, {100, 10, 99, 10}, {127, 3, 99, 3},
                 {20, 50, 20, 49}, {60, 63, 60, 49}, {127, 63, 99, 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(rgbAt(texels, 128, c.x, c.y), rgbAt(*source, c.fromX, c.fromY));
    }
}

TEST_F(TextureTest, ScaledMeshTexturesGetMipsAndTheirKindsReduction) {
    Con::setVariableBool("$pref::OpenGL::resizedBitmapLoadingIsEnabled", true);
    // A reduction drops that many top levels: with 2, a 256-wide mesh picture starts at 256 >> 2 =
    // 64, and with 1 a sky picture starts at 128. The detail and bump rows show kinds that neither
    // setting touches.
    Con::evaluateScript("setOpenGLMipReduction(2); setOpenGLSkyMipReduction(1);", false, nullptr);
    addPicture("art/wide.png", *patterned(300, 200, GBitmap::RGB));
    addPicture("art/square.png", *patterned(256, 256, GBitmap::RGB));
    addPicture("art/long.png", *patterned(1000, 100, GBitmap::RGB));
    struct Case {
        const char* name;
        TextureKind kind;
        GLint width, height; // of GL level 0
        U32 uploadWidth;
        GLint minFilter;
    };
    // Scaled sides are powers of two: 300 x 200 becomes 512 x 256, and 1000 x 100 becomes 512 x
    // 128. In those rows the upload width is still the picture's own, while in the reduced rows it
    // shrinks with the texture.
    const Case cases[] = {
        // The entry's own bitmap has one level when scaling made a copy: no reduction.
        {"art/wide", KindMesh, 512, 256, 300, GL_LINEAR_MIPMAP_NEAREST},
        {"art/long", KindMesh, 512, 128, 1000, GL_LINEAR_MIPMAP_NEAREST}, // no side above 512
        {"art/square", KindMesh, 64, 64, 64, GL_LINEAR_MIPMAP_NEAREST},
        {"art/square", KindSky, 128, 128, 128, GL_LINEAR_MIPMAP_NEAREST},
        {"art/square", KindDetail, 256, 256, 256, GL_LINEAR_MIPMAP_NEAREST},
        {"art/square", KindBump, 256, 256, 256, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        TextureHandle texture(c.name, c.kind);
        ASSERT_NE(texture.glName(), 0u);
        EXPECT_EQ(levelParameter(texture.glName(), 0, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(levelParameter(texture.glName(), 0, GL_TEXTURE_HEIGHT), c.height);
        EXPECT_EQ(texture.getEntry()->uploadWidth, c.uploadWidth);
        // Every level down to 1 x 1 is there.
        U32 last = 0;
        // Stops at the first level whose width is 0. For 512 x 256 that leaves last at 9; the
        // height reaches 1 at level 8 and stays there.
        while (levelParameter(texture.glName(), last + 1, GL_TEXTURE_WIDTH) > 0) {
            ++last;
        }
        // The chain has to end at 1 x 1, because GL treats a mipmapped texture with levels lacking
        // as incomplete and will not sample it properly.
        EXPECT_EQ(levelParameter(texture.glName(), last, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(levelParameter(texture.glName(), last, GL_TEXTURE_HEIGHT), 1);
        EXPECT_EQ(textureParameter(texture.glName(), GL_TEXTURE_MIN_FILTER), c.minFilter);
    }
    // Set only after the loop, whose rows expect the nearest-mip filter for every kind but
    // KindBump, and before the next texture is made, whose filter it decides.
    Con::setVariableBool("$pref::OpenGL::textureTrilinear", true);
    TextureHandle trilinear("art/square", KindInterior);
    EXPECT_EQ(textureParameter(trilinear.glName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(TextureTest, BorderedMipsHaveTheirSmallerLevelsFramedInZeros) {
    struct Case {
        TextureKind kind;
        U8 corner; // of GL level 1
    };
    // KindMesh is the control: the same picture without a frame keeps 0x50 at the border, so the
    // zeros can be put down to the kind and not to the scaling.
    const Case cases[] = {{KindBorderedMips, 0}, {KindMesh, 0x50}};
    addSolid("art/framed.png", 16, 16, ColorI(0x50, 0x50, 0x50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TextureHandle texture("art/framed", c.kind);
        ASSERT_EQ(levelParameter(texture.glName(), 1, GL_TEXTURE_WIDTH), 8);
        const Pixels level = readLevel(texture.glName(), 1);
        EXPECT_EQ(rgbAt(level, 8, 0, 0), std::vector<U8>(3, c.corner));
        // Column 7 of row 3 lies on the right edge away from any corner, so the frame must run
        // along the side.
        EXPECT_EQ(rgbAt(level, 8, 7, 3), std::vector<U8>(3, c.corner));
        EXPECT_EQ(rgbAt(level, 8, 3, 3), std::vector<U8>(3, 0x50)); // the inside is kept
        EXPECT_EQ(texel(texture.glName(), 0, 0).red, 0x50);         // and so is level 0
    }
}

TEST_F(TextureTest, BumpKindsHalveAndInvertTheirBytes) {
    struct Case {
        TextureKind kind;
        U8 expected;
    };
    // Halving takes 0xC8 to 0x64; inverting first gives 0x37 and then 0x1B. The cast to U8
    // matters, because ~ works on an int: without it the shift would pull a set bit into the top
    // of the byte and make 0x9B.
    const Case cases[] = {
        {KindBump, 0xC8 >> 1}, {KindBumpInverted, U8(~0xC8) >> 1}, {KindDetail, 0xC8}};
    addSolid("art/bump.png", 8, 8, ColorI(0xC8, 0xC8, 0xC8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TextureHandle texture("art/bump", c.kind);
        const ColorI value = texel(texture.glName(), 5, 5);
        EXPECT_EQ(value.red, c.expected);
        EXPECT_EQ(value.blue, c.expected);
    }
}

TEST_F(TextureTest, InternalFormatsFollowThePictureAndThe16BitPreference) {
    struct Case {
        GBitmap::BitmapFormat format;
        bool force16;
        GLint internalFormat;
    };
    // The 16-bit preference changes the RGB and RGBA formats; the alpha row has it on as well and
    // still expects plain GL_ALPHA.
    const Case cases[] = {
        {GBitmap::RGB, false, GL_RGB8},
        {GBitmap::RGBA, false, GL_RGBA8},
        {GBitmap::RGB, true, GL_RGB5},
        {GBitmap::RGBA, true, GL_RGBA4},
        {GBitmap::Alpha, true, GL_ALPHA},
        {GBitmap::Luminance, false, GL_LUMINANCE},
        {GBitmap::Intensity, false, GL_INTENSITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + (c.force16 ? " 16-bit" : ""));
        // Set before the texture is made, since the internal format is settled at upload.
        Con::setVariableBool("$pref::OpenGL::force16BitTexture", c.force16);
        TextureHandle texture("art/made", solid(4, 4, c.format, ColorI(96, 96, 96, 96)).release(),
                              KindBitmap);
        EXPECT_EQ(levelParameter(texture.glName(), 0, GL_TEXTURE_INTERNAL_FORMAT),
                  c.internalFormat);
    }
    // Intensity arrives as one byte per texel.
    Con::setVariableBool("$pref::OpenGL::force16BitTexture", false);
    TextureHandle intensity(
        "art/i", solid(4, 4, GBitmap::Intensity, ColorI(96, 96, 96, 96)).release(), KindBitmap);
    const ColorI value = texel(intensity.glName(), 1, 1);
    EXPECT_EQ(value.red, 96);
}

TEST_F(TextureTest, ClampAndNearestFilteringAreSetOnTheGLTexture) {
    addSolid("art/edge.png", 4, 4, ColorI(1, 2, 3));
    TextureHandle texture("art/edge", KindBitmap, true);
    EXPECT_EQ(textureParameter(texture.glName(), GL_TEXTURE_WRAP_S),
              gGLCapabilities.edgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    // Changes the existing GL texture and the entry's flag together; both are checked, as either
    // could be left behind.
    texture.setClamp(false);
    EXPECT_EQ(textureParameter(texture.glName(), GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_FALSE(texture.getEntry()->clamp);
    texture.useNearestFilter();
    EXPECT_EQ(textureParameter(texture.glName(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture.glName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

TEST_F(TextureTest, CubeMapsTakeTheirSixFacesInGLOrder) {
    // File i has red 40 x i; GL's +X, -X, +Y, -Y, +Z, -Z are files 2, 4, 1, 3, 5, 6.
    for (U32 i = 1; i <= 6; ++i) {
        addSolid("art/sky_" + std::to_string(i) + ".png", 4, 4, ColorI(U8(40 * i), 0, 0));
        // Face 4 is left out of this set on purpose, for the failing case at the end.
        if (i != 4) {
            addSolid("art/hole_" + std::to_string(i) + ".png", 4, 4, ColorI(1, 1, 1));
        }
    }
    TextureHandle sky("art/sky", KindCubeMap);
    ASSERT_NE(sky.glName(), 0u);
    EXPECT_EQ(sky.getEntry()->bitmaps[0], nullptr);
    glBindTexture(GL_TEXTURE_CUBE_MAP, sky.glName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const U32 files[] = {2, 4, 1, 3, 5, 6};
    for (U32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        U8 texels[4 * 4 * 4] = {};
        // The six face targets are consecutive values in GL, so adding the face number to +X walks
        // through them in order.
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Face 0 reads file 2, so its red is 80; face 5 reads file 6 and gives 240.
        EXPECT_EQ(texels[0], 40 * files[face]);
    }
    CapturedLog log;
    TextureHandle hole("art/hole", KindCubeMap);
    // One absent face leaves the handle empty, with no placeholder cube in its place, and the log
    // names the face that was not found.
    EXPECT_TRUE(hole.isNull());
    EXPECT_EQ(log.containing("Could not locate cubemap texture: art/hole_4").size(), 1u);
}

TEST_F(TextureTest, KeptBitmapsStayWithTheirEntriesAndCanBeUploadedAgain) {
    auto own = std::make_unique<GBitmap>(16, 16, true, GBitmap::RGB);
    // A raw pointer, because registerBitmap takes the bitmap over and keeps it in the entry,
    // whereas own stays with this test and must outlive its upload.
    GBitmap* adopted = new GBitmap(16, 16, true, GBitmap::RGB);
    TextureEntry* registered = TextureManager::registerBitmap("art/adopted", adopted, false);
    EXPECT_EQ(registered->bitmaps[0], adopted);
    EXPECT_FALSE(registered->held);
    EXPECT_EQ(registered->uploadWidth, 16u);
    // The bitmap was made with its mips, 16, 8, 4, 2 and 1, so level 4 is the last and one texel
    // wide.
    EXPECT_EQ(levelParameter(registered->glName, 4, GL_TEXTURE_WIDTH), 1); // all its levels

    TextureEntry* transient =
        TextureManager::uploadBitmap(nullptr, own.get(), KindTransient, false);
    EXPECT_EQ(transient->bitmaps[0], nullptr); // the caller still owns it
    EXPECT_EQ(own->width, 16u);

    // A light map is kept and uploaded by its owner.
    TextureHandle lightMap("art/lm", solid(8, 8, GBitmap::RGB, ColorI(30, 60, 90)).release(),
                           KindBitmapDeferred);
    // This kind makes no GL texture at creation; the name appears with the first reuploadBitmap.
    EXPECT_EQ(lightMap.glName(), 0u);
    ASSERT_NE(lightMap.getEntry()->bitmaps[0], nullptr);
    ASSERT_TRUE(lightMap.reuploadBitmap());
    EXPECT_EQ(texel(lightMap.glName(), 3, 3).green, 60);
    // Edits the kept bitmap in place. GL still shows the old green of 60 until the bitmap is
    // uploaded again, after which it must read 6.
    lightMap.getEntry()->bitmaps[0]->writePixel(3, 3, ColorI(5, 6, 7));
    // Switched between the two uploads, so refreshing an existing texture is tried with this
    // preference on.
    Con::setVariableBool("$pref::OpenGL::disableSubImage", true);
    ASSERT_TRUE(lightMap.reuploadBitmap());
    EXPECT_EQ(texel(lightMap.glName(), 3, 3).green, 6);
    // uploadBitmap returned a bare entry and no handle holds it, so it is freed by hand.
    TextureManager::freeEntry(transient);
}

TEST_F(TextureTest, ReuploadedMeshTexturesKeepASixteenthCopyForSmallTextures) {
    addPicture("art/mesh.png", *patterned(64, 64, GBitmap::RGB));
    TextureHandle mesh("art/mesh", KindMesh);
    // Loading from the file makes no reduced copy, even for a mesh; the re-upload below does.
    EXPECT_EQ(mesh.getEntry()->glNameReduced, 0u);
    std::unique_ptr<GBitmap> changed = solid(64, 64, GBitmap::RGB, ColorI(11, 22, 33));
    // Gives seven levels, 64 down to 1. The reduced copy starts at level 4, where 64 >> 4 = 4
    // texels are left.
    changed->buildMipChain(false);
    ASSERT_TRUE(mesh.reuploadFrom(changed.get()));
    EXPECT_EQ(texel(mesh.glName(), 10, 10).green, 22);
    const U32 reduced = mesh.getEntry()->glNameReduced;
    ASSERT_NE(reduced, 0u);
    EXPECT_EQ(levelParameter(reduced, 0, GL_TEXTURE_WIDTH), 4);
    // SetUp chose SmallNever, so the handle answers with the full texture although a reduced one
    // exists.
    EXPECT_EQ(mesh.glName(), mesh.getEntry()->glName);
    Con::evaluateScript("setSmallTexturesMode(1);", false, nullptr);
    // The mode only changes which name the handle returns; the reduced name is the one noted
    // before the switch, with no upload in between.
    EXPECT_EQ(mesh.glName(), reduced);

    // Fewer than five levels keep no copy.
    std::unique_ptr<GBitmap> flat = solid(64, 64, GBitmap::RGB, ColorI(1, 1, 1));
    ASSERT_TRUE(mesh.reuploadFrom(flat.get()));
    // The copy from the earlier upload must go too, or small-texture mode would show a picture
    // that no longer matches.
    EXPECT_EQ(mesh.getEntry()->glNameReduced, 0u);
}

TEST_F(TextureTest, CompressedLevelsUploadOnlyWhenTheyHoldTheirWholeSize) {
    if (!gGLCapabilities.s3tcSupported || !TextureManager::compressionUsable()) {
        GTEST_SKIP() << "the driver has no S3TC compression";
    }
    struct Case {
        U32 bytes;
        bool uploaded;
    };
    // A 4 x 4 DXT1 image is one block of 8 bytes. Four bytes are too few and sixteen too many, and
    // both must be refused, since the size has to match exactly.
    const Case cases[] = {{8, true}, {4, false}, {16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Filled in field by field so that byteSize can disagree with the dimensions.
        GBitmap* picture = new GBitmap;
        picture->internalFormat = GBitmap::CompressedRGBA;
        picture->glInternalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        picture->width = picture->height = 4;
        picture->bytesPerPixel = 1;
        picture->numMipLevels = 1;
        picture->mipLevelOffset[0] = 0;
        picture->byteSize = c.bytes;
        picture->pixels = static_cast<U8*>(ENV_ALLOC(c.bytes));
        memorySet(picture->pixels, 0, c.bytes);
        CapturedLog log;
        TextureHandle texture("art/dxt", picture, KindBitmap);
        // A refused level leaves the texture without a GL name, and the log has one line about it.
        EXPECT_EQ(texture.glName() != 0, c.uploaded);
        EXPECT_EQ(log.containing("compressed level 0 holds").size(), c.uploaded ? 0u : 1u);
        if (c.uploaded) {
            EXPECT_TRUE(levelParameter(texture.glName(), 0, GL_TEXTURE_COMPRESSED_ARB));
        }
    }
}

TEST_F(TextureTest, CompressedTexturesAreCachedUnderTheirNameAndFoundAgain) {
    if (!TextureManager::compressionUsable()) {
        GTEST_SKIP() << "the driver has no texture compression";
    }
    Con::setVariableBool("$pref::OpenGL::enableRawTextures", true);
    Con::setVariableBool("$pref::OpenGL::allowCompression", true);
    addPicture("art/rock.png", *patterned(64, 64, GBitmap::RGB));
    CapturedLog log;
    TextureHandle rock("art/rock", KindMesh);
    ASSERT_NE(rock.glName(), 0u);
    // The driver decides whether the upload ends up compressed, so the test asks GL and accepts
    // either result, as long as the cache file and the log agree with it.
    const bool compressed = levelParameter(rock.glName(), 0, GL_TEXTURE_COMPRESSED_ARB) != 0;
    EXPECT_EQ(std::filesystem::exists("dc/cache/art/rock.dbmc"), compressed);
    EXPECT_EQ(log.containing("Only compressed textures supported for saving.").size(),
              compressed ? 0u : 1u);
    if (compressed) {
        // With the source picture gone, the load below can only succeed from the cached copy.
        removeFile("art/rock.png");
        std::unique_ptr<GBitmap> cached(TextureManager::loadBitmapFile("art/rock"));
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->internalFormat, GBitmap::CompressedRGB);
        EXPECT_EQ(cached->width, 64u);
        // The whole chain is cached, 64, 32, 16, 8, 4, 2 and 1, not just the top level.
        EXPECT_EQ(cached->numMipLevels, 7u);
        // Bound under a new name because rock still holds the first one. It shows that the cached
        // levels can be uploaded as they are.
        TextureHandle again("art/rock2", cached.release(), KindMesh);
        EXPECT_TRUE(levelParameter(again.glName(), 0, GL_TEXTURE_COMPRESSED_ARB));
    }
    // A name that would leave the cache folder is refused.
    TextureHandle escaping("../escape", patterned(64, 64, GBitmap::RGB).release(), KindMesh);
    if (compressed) {
        EXPECT_EQ(log.containing("Could not write to dc/cache/../escape.dbmc for writing.").size(),
                  1u);
    }
    // Looks in both places the name could lead to: beside the cache folder, where dc/cache/../
    // ends up, and above the working folder.
    EXPECT_FALSE(std::filesystem::exists("dc/escape.dbmc"));
    EXPECT_FALSE(std::filesystem::exists("../escape.dbmc"));
}

namespace {

// An 8-bit BMP as paint programs write it: file and info headers, a table of blue, green,
// red and a zero byte per colour, then the index rows from the bottom, each padded to four
// bytes. indices holds the rows from the top.
Bytes paletteBmp(U32 width, U32 height, const Bytes& indices, const std::vector<ColorI>& colors) {
    // Rounds up to a multiple of four: a width of 3 gives 4, and a width of 4 stays 4.
    const U32 rowBytes = (width + 3) & ~3u;
    // The headers take 14 + 40 = 54 bytes and each colour takes four, so three colours put the
    // pixels at 66.
    const U32 offset = 54 + 4 * U32(colors.size());
    Bytes file;
    // Writes the low byte first, as BMP wants it, whatever the byte order of the machine.
    auto put = [&file](U32 value, U32 bytes) {
        for (U32 i = 0; i < bytes; ++i) {
            file.push_back(U8(value >> (8 * i)));
        }
    };
    // The shift binds tighter than the bar, so the low byte is B and the file begins with the
    // letters BM.
    put('B' | 'M' << 8, 2);
    put(offset + rowBytes * height, 4);
    put(0, 4);
    put(offset, 4);
    // The info header's own size comes first, then the dimensions. A positive height is what
    // declares the rows to run from the bottom up.
    for (const U32 field : {40u, width, height}) {
        put(field, 4);
    }
    put(1, 2);  // planes
    put(8, 2);  // bits per pixel
    // In order: no compression, the size of the pixel data, the resolution both ways, the colours
    // in the table, and zero for all of them being important.
    for (const U32 field : {0u, rowBytes * height, 2835u, 2835u, U32(colors.size()), 0u}) {
        put(field, 4);
    }
    for (const ColorI& c : colors) {
        file.insert(file.end(), {c.blue, c.green, c.red, 0});
    }
    // Counts from height - 1 down to 0. The test comes before the decrement takes effect in the
    // body, so the unsigned row is never used after wrapping.
    for (U32 row = height; row-- > 0;) {
        file.insert(file.end(), indices.begin() + row * width, indices.begin() + (row + 1) * width);
        file.resize(file.size() + rowBytes - width, 0);
    }
    return file;
}

} // namespace

TEST_F(TextureTest, PaletteBmpPicturesShowTheirColoursOnAGLWithoutPalettes) {
    // This driver has no paletted textures: the upload must carry the colours themselves.
    ASSERT_FALSE(TextureManager::palettedTexturesUsable());
    const std::vector<ColorI> colors = {ColorI(255, 0, 0), ColorI(0, 0, 255), ColorI(10, 200, 30)};
    struct Case {
        const char* name;
        U32 width, height;
        TextureKind kind;
    };
    const Case cases[] = {
        {"interface picture", 4, 2, KindBitmap},
        {"edge-filled to powers of two", 3, 3, KindBitmap},
        {"world texture with mips", 4, 4, KindMesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes indices(c.width * c.height);
        for (U32 i = 0; i < indices.size(); ++i) {
            // Each row starts one colour off from the row above: with width 4 the rows begin 0 1 2
            // 0 and 2 0 1 2. Rows stored upside down or shifted sideways would therefore show.
            indices[i] = U8((i + i / c.width) % colors.size());
        }
        // Width and kind make the name different for each case, so no case finds the file or the
        // texture of another.
        const std::string path = std::string("art/") + std::to_string(c.width) +
                                 std::to_string(c.kind) + ".bmp";
        {
            const Bytes file = paletteBmp(c.width, c.height, indices, colors);
            std::error_code ignored;
            std::filesystem::create_directories("art", ignored);
            FileStream stream;
            ASSERT_TRUE(stream.open(path.c_str(), File::Write));
            ASSERT_TRUE(stream.writeBytes(U32(file.size()), file.data()) && stream.close());
            ResManager::get()->addFile(path.c_str());
        }
        TextureHandle picture(path.c_str(), c.kind);
        ASSERT_FALSE(picture.isNull());
        // Compares the picture's own area alone; the 3 x 3 case leaves the filler of its larger
        // texture out. Row 0 is the top of the picture, although the file stores it last.
        for (U32 y = 0; y < c.height; ++y) {
            for (U32 x = 0; x < c.width; ++x) {
                const ColorI wanted = colors[indices[y * c.width + x]];
                const ColorI got = texel(picture.glName(), x, y);
                EXPECT_EQ(std::vector<U8>({got.red, got.green, got.blue}),
                          std::vector<U8>({wanted.red, wanted.green, wanted.blue}))
                    << "at " << x << ", " << y;
            }
        }
        if (c.kind == KindMesh) {
            // Level 1 of a 4-wide texture is 2 wide, so the palette picture got mips as other mesh
            // textures do.
            EXPECT_EQ(levelParameter(picture.glName(), 1, GL_TEXTURE_WIDTH), 2);
        }
    }
}
