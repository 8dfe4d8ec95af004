// Tiled textures: 256 x 256 tiles with smaller ones at the right and bottom edges, their
// pixels, their reference counts, and their release and rebuild with the GL textures.
#include "dgl/tiledTexture.h"

#include "bitmapFixtures.h"
#include "textureTestSupport.h"

namespace {

// Cuts pictures into tiles through TiledTextureHandle, then reads texels back and inspects the
// TiledTexture records behind the handles. Handles loaded under one name share a counted record,
// and that record holds the tiles, which are ordinary texture entries. TextureManager can drop and
// remake the tiles while the records stay with their handles.
class TiledTest : public TextureTest {};

} // namespace

TEST_F(TiledTest, APictureIsCutIntoTilesOf256WithSmallerOnesAtTheEdges) {
    std::unique_ptr<GBitmap> picture = patterned(600, 300, GBitmap::RGB);
    // create() is given the picture itself through release(), so the pixels to compare with are
    // copied first.
    const GBitmap source(*picture);
    TiledTextureHandle tiled;
    ASSERT_TRUE(tiled.create("art/map", picture.release(), false));
    const TiledTexture* texture = tiled.getTexture();
    EXPECT_EQ(texture->tilesAcross, 3u);
    EXPECT_EQ(texture->tilesDown, 2u);
    EXPECT_EQ(texture->bitmap, nullptr);
    // 600 is 256 + 256 + 88 and 300 is 256 + 44, hence three columns and two rows.
    const struct {
        U32 column, row, width, height;
    } cases[] = {{0, 0, 256, 256}, {2, 0, 88, 256}, {0, 1, 256, 44}, {2, 1, 88, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        const TextureHandle tile = tiled.tileAt(c.column, c.row);
        ASSERT_FALSE(tile.isNull());
        EXPECT_EQ(tile.getEntry()->bitmapWidth, c.width);
        EXPECT_EQ(tile.getEntry()->bitmapHeight, c.height);
        EXPECT_TRUE(tile.getEntry()->clamp);
        EXPECT_EQ(tile.getEntry()->name, nullptr);
        // The tile's last pixel is the picture's at the same place.
        const ColorI shown = texel(tile.glName(), c.width - 1, c.height - 1);
        // For tile (2, 1) this is 512 + 87 and 256 + 43, the picture's corner pixel (599, 299).
        const U8* expected =
            source.pixelAddress(c.column * 256 + c.width - 1, c.row * 256 + c.height - 1);
        EXPECT_EQ(shown.red, expected[0]);
        EXPECT_EQ(shown.blue, expected[2]);
    }
    EXPECT_TRUE(tiled.tileAt(3, 0).isNull());
    EXPECT_TRUE(tiled.tileAt(0, 2).isNull());
}

TEST_F(TiledTest, RecordsLiveWhileHandlesReferToThem) {
    addPicture("art/big.png", *patterned(300, 20, GBitmap::RGB));
    TiledTextureHandle first;
    ASSERT_TRUE(first.load("art/big"));
    {
        TiledTextureHandle second;
        ASSERT_TRUE(second.load("ART/big"));
        EXPECT_EQ(second.getTexture(), first.getTexture());
        TiledTextureHandle third(second);
        // Self-assignment must leave the count alone: first, second and third make 3, as the name
        // matched despite its case.
        third = third;
        EXPECT_EQ(first.getTexture()->refCount, 3);
    }
    EXPECT_EQ(first.getTexture()->refCount, 1);
    first.release();
    EXPECT_EQ(TiledTexture::smFirst, nullptr);
    EXPECT_EQ(entryCount(), 0u); // the tiles went with it
    EXPECT_FALSE(first.load("art/nothing"));
}

TEST_F(TiledTest, TilesAreReleasedWithTheGLTexturesAndCutAgainAfter) {
    addPicture("art/read.png", *patterned(300, 20, GBitmap::RGB));
    TiledTextureHandle fromFile;
    ASSERT_TRUE(fromFile.load("art/read"));
    TiledTextureHandle kept;
    // The last argument keeps the picture in the record, so these tiles can be cut again without a
    // file.
    ASSERT_TRUE(kept.create("art/kept", patterned(20, 300, GBitmap::RGB).release(), true));
    ASSERT_NE(kept.getTexture()->bitmap, nullptr);

    // Only the tiles go here; both records survive because their handles still refer to them.
    TextureManager::zombify();
    EXPECT_TRUE(fromFile.getTexture()->tiles.empty());
    EXPECT_TRUE(kept.getTexture()->tiles.empty());
    EXPECT_EQ(entryCount(), 0u);
    TextureManager::resurrect();
    EXPECT_EQ(fromFile.getTexture()->tiles.size(), 2u);
    EXPECT_EQ(kept.getTexture()->tiles.size(), 2u);
    EXPECT_NE(fromFile.tileAt(1, 0).glName(), 0u);
    EXPECT_EQ(fromFile.tileAt(1, 0).getEntry()->bitmapWidth, 44u);
    EXPECT_EQ(kept.tileAt(0, 1).getEntry()->bitmapHeight, 44u);
}
