// ImageFrameBase: its type and space flags, the server's "onAdd", the address and target in
// the ghost update with the client's "onImageTagChanged", forced and unforced tags, and the
// portrait texture drawn on the target surface of a ghost under Mesa.
#include "game/imageFrameBase.h"

#include "tsStaticTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace TSStaticTests;

namespace {

// Takes a frame object from script to screen without a connection: makeFrame creates the server's
// object, and placeFrameGhost packs its update and unpacks it into a ghost held in mFrame. Script
// callbacks leave their traces in $added and $changed, which the tests read back to see who was
// called and how often. The drawing test judges the ghost by the colour at the centre of a frame.
// TearDown deletes the ghost before the base fixture is torn down, and skips it if the test ended
// before one was made.
class ImageFrameTest : public TSStaticDrawTest {
protected:
    void SetUp() override {
        TSStaticDrawTest::SetUp();
        // $changed grows with each call, so its text shows both the number and the order of calls,
        // while $added keeps just the last id.
        run("function ImageFrameBase::onAdd(%this, %id) { $added = %id; }"
            "function ImageFrameBase::onImageTagChanged(%this, %tag) {"
            "  $changed = $changed @ %tag @ \";\"; }");
        // Script globals outlive a test, so both start empty here.
        run("$added = \"\"; $changed = \"\";");
        // Blue, to stand apart from the red of the shape's own texture.
        writeSolidPng("shapes/photo.png", 8, 8, ColorI(0, 0, 255));
    }
    void TearDown() override {
        if (mFrame) {
            mFrame->deleteSelf();
        }
        TSStaticDrawTest::TearDown();
    }

    // Gives null if the script made no such object, so callers assert on the result first.
    ImageFrameBase* makeFrame() {
        run("new ImageFrameBase(Prop) { shapeName = \"shapes/solid.dts\";"
            "ImageTag = \"http://pictures/A.png\"; ReplacementTarget = \"base0\";"
            "useCustomAmbientLighting = true; customAmbientLighting = \"1 1 1 1\"; };");
        return dynamic_cast<ImageFrameBase*>(Sim::lookupObject("Prop"));
    }
    // A registered ghost of the whole update, its unpack work done.
    void placeFrameGhost(ImageFrameBase& server) {
        mFrame = new ImageFrameBase;
        // The ghost flag is set before the object is unpacked and registered, so that both steps
        // treat it as a client object.
        mFrame->setNetFlags(NetObject::IsGhost);
        unpack(*mFrame, packed(server, ~0u));
        ASSERT_TRUE(mFrame->addToSim());
        // Work put off by the unpacking is done here; the tests read $changed only after this
        // call.
        mFrame->cleanDirtyUnpackMasks();
        mFrame->setHighlighted(1); // lit by its custom colour
    }

    ImageFrameBase* mFrame = nullptr;
};

} // namespace

TEST_F(ImageFrameTest, TheServerSendsAddressAndTargetAndTheClientHearsOfThem) {
    ImageFrameBase* server = makeFrame();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(run("return $added;"), std::to_string(server->getId()));
    EXPECT_NE(server->getTypeMask() & UsableObjectType, 0u);
    EXPECT_TRUE(server->isSpaceUsable());
    EXPECT_EQ(run("return Prop.getImageTag();"), "http://pictures/A.png");
    EXPECT_EQ(server->dirtyMask() & ImageFrameBase::ImageMask, U32(ImageFrameBase::ImageMask));

    placeFrameGhost(*server);
    EXPECT_STREQ(mFrame->imageTag(), "http://pictures/A.png");
    EXPECT_STREQ(mFrame->replacementTarget(), "base0");
    EXPECT_EQ(run("return $changed;"), "http://pictures/A.png;") << "once, on the first update";
    // Read again now that the ghost is registered: an onAdd for it would have overwritten the id.
    EXPECT_EQ(run("return $added;"), std::to_string(server->getId())) << "no client onAdd";

    // The same tag is sent again unless force is false; the case of an address counts.
    struct Case { const char* call; bool sent; };
    // The cases run in order on one object. The first two repeat the tag it already has, and the
    // third differs from it just in "a" for "A", which leaves a.png as the tag for the update
    // below.
    const Case cases[] = {
        {"Prop.setImageTag(\"http://pictures/A.png\");", true},
        {"Prop.setImageTag(\"http://pictures/A.png\", false);", false},
        {"Prop.setImageTag(\"http://pictures/a.png\", false);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Cleared for each case, so a set bit can come only from the call under test.
        server->clearDirtyBits(~0u);
        run(c.call);
        EXPECT_EQ((server->dirtyMask() & ImageFrameBase::ImageMask) != 0, c.sent);
    }
    // Three calls were made on the server but one update is unpacked, so the client adds a single
    // entry, for the latest tag.
    unpack(*mFrame, packed(*server, ImageFrameBase::ImageMask));
    mFrame->cleanDirtyUnpackMasks();
    EXPECT_EQ(run("return $changed;"), "http://pictures/A.png;http://pictures/a.png;");
    unpack(*mFrame, packed(*server, 0));
    mFrame->cleanDirtyUnpackMasks();
    EXPECT_EQ(run("return $changed;"), "http://pictures/A.png;http://pictures/a.png;")
        << "an update without the strings calls nothing";
}

TEST_F(ImageFrameTest, APortraitShowsOnTheTargetSurfaceOfTheGhostOnly) {
    ImageFrameBase* server = makeFrame();
    ASSERT_NE(server, nullptr);
    placeFrameGhost(*server);
    ColorI centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200);
    EXPECT_LT(centre.blue, 50) << "the surface's own texture";

    run("Prop.setPortraitTexture(\"shapes/photo.png\");"); // the server's copy: nothing
    // The name Prop belongs to the server's object, so the script reaches the ghost by its id.
    run(std::to_string(mFrame->getId()) + ".setPortraitTexture(\"shapes/photo.png\");");
    centre = centreAfterFrame();
    EXPECT_GT(centre.blue, 200) << "the picture";
    EXPECT_LT(centre.red, 50);

    run(std::to_string(mFrame->getId()) + ".setPortraitTexture(\"\");");
    centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200) << "the surface's own texture back";
    EXPECT_LT(centre.blue, 50);
}
