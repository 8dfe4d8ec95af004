// TSText: the server's layout from the size alone, a client's from its font, the update with
// the text cut to 255 characters, touch on either side, and a ghost's lines drawn under Mesa.
#include "game/tsText.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "sim/netConnection.h"
#include "math/mathBackend.h"
#include "platform/scratchBlock.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "tsStaticTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counterpart for TSText of the shared helper, which accepts only a TSStatic. The mask is given by
// hand, so the object's own dirty bits play no part in what is asked for.
std::string packed(TSText& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// Taking the bytes by value provides the writable buffer that the stream needs.
void unpack(TSText& ghost, std::string bytes) {
    BitStream in(bytes.data(), U32(bytes.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

// Needs no shape files or GL context: a sign is laid out from its text and either a size or a
// font. Only the resource manager is started, for the fonts.
class TSTextTest : public testing::Test {
protected:
    void SetUp() override { ResManager::create(false); }
    void TearDown() override {
        run("if (isObject(Sign)) Sign.delete();");
        ResManager::get()->purgeAll();
        ResManager::destroy();
    }
    // The fields are script source, so a line break is written as \\n in C++ and turned into a
    // real one by the script. Returns null if no sign could be added.
    TSText* makeSign(const std::string& fields) {
        run("new TSText(Sign) { " + fields + " };");
        return dynamic_cast<TSText*>(Sim::lookupObject("Sign"));
    }
    WorkingFolder mWorking;
};

} // namespace

// The server has no font to measure with, so it counts characters. The longest line sets the width
// and the number of lines the height.
TEST_F(TSTextTest, TheServerLaysOutLinesBySize) {
    TSText* sign = makeSign("text = \"a\\nbc\";");
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->lines().size(), 2u);
    EXPECT_EQ(sign->lines()[1], "bc");
    // Two characters of 40 pixels wide and two lines high, at 0.015 units a pixel.
    const Box3F& box = sign->getObjBox();
    EXPECT_NEAR(box.max.x - box.min.x, 1.2f, 1e-5f);
    EXPECT_NEAR(box.max.z - box.min.z, 1.2f, 1e-5f);
    // The top of the box is at the object's origin and the text hangs below it.
    EXPECT_NEAR(box.min.z, -1.2f, 1e-5f) << "rows run down the object's z axis";
    EXPECT_EQ(box.max.y - box.min.y, 0.0f);

    // At size 40 the 11 characters of the new text would make the box 6.6 units wide, so an
    // unchanged 1.2 shows that the layout was skipped.
    run("Sign.fontSize = 0; Sign.text = \"longer text\";");
    sign->inspectPostApply();
    EXPECT_NEAR(sign->getObjBox().max.x - sign->getObjBox().min.x, 1.2f, 1e-5f)
        << "size 0 keeps the box";
    EXPECT_NE(sign->dirtyMask() & TSText::PlacementMask, 0u);
    // Cleared so that the next check sees only what touch marks, which is the text and not the
    // placement.
    sign->clearDirtyBits(~0u);
    run("Sign.touch();");
    EXPECT_EQ(sign->dirtyMask(), U32(TSText::TextMask));
}

// Registers a small font made in memory under the name the ghost will ask for, then checks the
// ghost's layout against that font's own measures.
TEST_F(TSTextTest, AClientLaysOutWithItsFontAndGetsAtMost255Characters) {
    Con::setVariableValue("$GUI::fontCacheDirectory", "fonts");
    GFont* font = new GFont;
    const U8 pixels[4] = {255, 255, 255, 255};
    for (U32 letter = 'a'; letter <= 'z'; ++letter) {
        // Only the letters a to z get a glyph, each one a solid block of 2 by 2 pixels.
        font->insertBitmap(letter, pixels, 2, 2, 2, 0, 2, 3);
    }
    font->pack(2, 2);
    // The name joins the cache directory set above with the face and the size, so the ghost finds
    // this font without any file on disk.
    ASSERT_TRUE(ResManager::get()->registerInstance("fonts/Arial_40.gft", font, false));

    const std::string longText(300, 'x');
    TSText* sign = makeSign("text = \"" + longText + "\"; color = \"1 0 0 0.5\"; position = \"1 2 3\";");
    ASSERT_NE(sign, nullptr);
    TSText ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // The placement update brings the text along as well. Of the 300 characters 255 arrive, and
    // the box width below is computed from the same number.
    unpack(ghost, packed(*sign, TSText::PlacementMask));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(std::string(ghost.text()), longText.substr(0, 255));
    EXPECT_EQ(ghost.getPosition(), Point3F(1, 2, 3));
    // The height comes from the registered font and not from the size of 40, which shows that the
    // ghost measured with the font.
    EXPECT_EQ(ghost.lineHeight(), F32(font->fontHeight));
    const Box3F& box = ghost.getObjBox();
    EXPECT_NEAR(box.max.x - box.min.x, 255 * font->widthOfChars("x", 1) * TSText::PixelSize,
                1e-4f);

    run("Sign.text = \"Two\\nLines\";");
    sign->touch();
    // A text update alone must replace the long line and lay the sign out again as two lines.
    unpack(ghost, packed(*sign, TSText::TextMask));
    ASSERT_EQ(ghost.lines().size(), 2u);
    // The font has no capitals, yet the stored lines still hold them as they were sent.
    EXPECT_EQ(ghost.lines()[0], "Two") << "the text keeps its case";
    ghost.clearDirtyBits(~0u);
    ghost.touch();
    EXPECT_EQ(ghost.dirtyMask(), 0u) << "a client's touch does nothing";

    TSText cut;
    cut.setNetFlags(NetObject::IsGhost);
    // The first 30 bytes do not hold the whole update, so reading it must end in a packet error.
    unpack(cut, packed(*sign, TSText::PlacementMask).substr(0, 30));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    NetConnection::clearPacketError();
}

namespace {

// Borrows the GL context, the scene and the camera of the shape tests. The ghost pointer in that
// fixture stays null, because the sign's ghost is a TSText.
class TSTextDrawTest : public TSStaticTests::TSStaticDrawTest {};

} // namespace

TEST_F(TSTextDrawTest, AGhostDrawsItsLinesInItsColour) {
    ScratchBlock::create(); // the glyph vertices
    Con::setVariableValue("$GUI::fontCacheDirectory", "fonts");
    GFont* font = new GFont;
    const U8 pixels[4] = {255, 255, 255, 255};
    for (U32 letter = 'a'; letter <= 'z'; ++letter) {
        // Solid opaque glyphs make the line a row of filled blocks, so the middle pixel can take
        // the full text colour.
        font->insertBitmap(letter, pixels, 2, 2, 2, 0, 2, 3);
    }
    font->pack(2, 2);
    ASSERT_TRUE(ResManager::get()->registerInstance("fonts/Arial_40.gft", font, false));

    // Turned a quarter about z, the text plane faces the camera on +x; at scale 100 a font
    // pixel is 1.5 units, so the line covers the middle of the view.
    run("new TSText(Sign) { text = \"aaaaaaaa\"; color = \"1 0 0 1\"; scale = \"100 100 100\";"
        "position = \"0 6 1.5\"; rotation = \"0 0 1 90\"; };");
    // The sign's origin sits 1.5 units above the line of sight because its text hangs down from
    // there.
    TSText* server = dynamic_cast<TSText*>(Sim::lookupObject("Sign"));
    ASSERT_NE(server, nullptr);
    TSText* ghost = new TSText;
    // Set before the update is read, so that the layout is done as on a client, with the font
    // registered above.
    ghost->setNetFlags(NetObject::IsGhost);
    {
        U8 packet[BitStream::PacketSizeBytes] = {};
        BitStream out(packet, sizeof(packet));
        server->packUpdate(nullptr, TSText::PlacementMask, &out);
        BitStream in(packet, sizeof(packet));
        ghost->unpackUpdate(nullptr, &in);
    }
    // Adding the ghost puts it into the client scene, which is what the frame below draws.
    ASSERT_TRUE(ghost->addToSim());
    const ColorI centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200);
    EXPECT_LT(centre.blue, 50) << "the red text, not the clear colour";
    // The ghost goes first, while the scene graph it was drawn from still exists, and the scratch
    // memory used for drawing is released after it.
    ghost->deleteSelf();
    ScratchBlock::destroy();
}
