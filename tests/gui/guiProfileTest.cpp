// GuiControlProfile's defaults and the look copied from "GuiDefaultProfile", the references
// a "profile" field moves, the bitmap loaded while referenced, the bitmap array cut from
// PNG pictures the test writes, and profiles deleted while held.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "support/capturedLog.h"

#include <filesystem>
#include <vector>

namespace {

// Checks how profiles get their values, how references to them are counted and how their bitmaps
// are loaded and cut into cells. Most tests create profiles by script, look them up by name here
// and then compare the C++ fields, reference counts and log messages. References come from a
// control's profile field, from a control awake on the canvas or from direct calls, and the
// bitmap's texture lives as long as the count is above 0. The lookup gives null for an unknown
// name or an object of another type, and callers use the result unchecked, so the profile must
// exist first.
GuiControlProfile* profileNamed(const char* name) {
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
}

} // namespace

TEST_F(GuiTest, ProfilesStartFromTheDefaultProfileWhenItExists) {
    // The order decides the result: Early is made before GuiDefaultProfile exists and keeps the
    // built-in look, while Late is made after it, copies its look and then overrides the size with
    // 11.
    eval("new GuiControlProfile(Early);"
         "new GuiControlProfile(GuiDefaultProfile) { fontType = \"Courier\"; fontSize = 9;"
         " fillColor = \"1 2 3 4\"; fontColors[7] = \"9 9 9 255\"; tab = true;"
         " tailAgeMax = 99; stretchBitmaps = false; justify = \"center\"; };"
         "new GuiControlProfile(Late) { fontSize = 11; };");
    GuiControlProfile* early = profileNamed("Early");
    GuiControlProfile* late = profileNamed("Late");
    EXPECT_STREQ(early->fontType, "Arial");
    EXPECT_EQ(early->fontSize, 14);
    EXPECT_EQ(early->fillColor, ColorI(201, 182, 153, 255));
    EXPECT_EQ(early->fontColors[GuiControlProfile::ColorHL], ColorI(32, 100, 100, 255));
    EXPECT_FALSE(early->tab);
    EXPECT_STREQ(late->fontType, "Courier");
    EXPECT_EQ(late->fontSize, 11);
    EXPECT_EQ(late->fillColor, ColorI(1, 2, 3, 4));
    EXPECT_EQ(late->fontColors[7], ColorI(9, 9, 9, 255));
    EXPECT_TRUE(late->tab);
    EXPECT_EQ(late->justify, GuiControlProfile::CenterJustify);
    // Values of particular controls always start at their own defaults.
    EXPECT_EQ(late->tailAgeMax, 15);
    EXPECT_TRUE(late->stretchBitmaps);
    EXPECT_EQ(eval("return Late.getGroup() == GuiDataGroup.getId();"), "1");
    // fontColor is another name for entry 0 of fontColors, so a write through one is read through
    // the other.
    eval("Late.fontColor = \"5 6 7 8\";");
    EXPECT_EQ(late->fontColors[0], ColorI(5, 6, 7, 8));
    EXPECT_EQ(eval("return Late.fontColors[0];"), "5 6 7 8");
}

TEST_F(GuiTest, ProfileFieldMovesOneReferenceAndFallsBackToTheDefault) {
    eval("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(First);"
         "new GuiControlProfile(Second);");
    makeControl("Holder");
    GuiControlProfile* first = profileNamed("First");
    GuiControlProfile* second = profileNamed("Second");
    GuiControlProfile* fallback = profileNamed("GuiDefaultProfile");
    // Assigning the same profile twice must leave one reference, not two. The control is not on a
    // canvas, so the field alone holds it.
    eval("Holder.profile = First; Holder.profile = First;");
    EXPECT_EQ(first->getRefCount(), 1);
    eval("Holder.profile = Second;");
    EXPECT_EQ(first->getRefCount(), 0);
    EXPECT_EQ(second->getRefCount(), 1);
    CapturedLog log;
    // An unknown name still releases Second and takes one reference on the default profile.
    eval("Holder.profile = NoSuchProfile;");
    EXPECT_EQ(eval("return Holder.profile;"), "GuiDefaultProfile");
    EXPECT_EQ(second->getRefCount(), 0);
    EXPECT_EQ(fallback->getRefCount(), 1);
    EXPECT_EQ(
        log.containing("GuiControlProfile: requested gui profile (NoSuchProfile) does not exist.")
            .size(),
        1u);
    // The default profile is deleted while Holder uses it, so the next unknown name has nothing to
    // fall back to and the field reads as empty.
    eval("GuiDefaultProfile.delete(); Holder.profile = Missing;");
    EXPECT_EQ(eval("return Holder.profile;"), "");
    EXPECT_EQ(log.containing("unable to find specified profile (Missing) and GuiDefaultProfile "
                             "does not exist!")
                  .size(),
              1u);
}

TEST_F(GuiTest, AwakeControlHoldsAReferenceThatSetProfileMoves) {
    GuiCanvas* canvas = makeCanvas();
    eval("new GuiControlProfile(Other);");
    GuiControl* control = makeControl("Holder");
    GuiControlProfile* fallback = profileNamed("GuiDefaultProfile");
    GuiControlProfile* other = profileNamed("Other");
    canvas->setContent(control);
    EXPECT_EQ(fallback->getRefCount(), 1);
    CapturedLog log;
    eval("Holder.setProfile(NotThere);");
    EXPECT_EQ(log.containing("GuiControl::setProfile: requested gui profile (NotThere) does not "
                             "exist.")
                  .size(),
              1u);
    eval("Holder.setProfile(Other);");
    EXPECT_EQ(fallback->getRefCount(), 0);
    EXPECT_EQ(other->getRefCount(), 1);
    // Replacing the content puts Holder to sleep, which gives back its reference.
    canvas->setContent(makeControl("Replacement"));
    EXPECT_EQ(other->getRefCount(), 0);
    EXPECT_FALSE(control->isAwake());
}

TEST_F(GuiTest, AProfileDeletedWhileHeldIsNeverUsedAgain) {
    GuiCanvas* canvas = makeCanvas();
    eval("new GuiControlProfile(Doomed);");
    GuiControl* control = makeControl("Holder");
    eval("Holder.profile = Doomed;");
    canvas->setContent(control);
    eval("Doomed.delete();");
    // Deleting the profile clears the control's pointer, so later steps find null instead of a
    // freed object.
    EXPECT_EQ(control->getProfile(), nullptr);
    EXPECT_EQ(eval("return Holder.profile;"), "");
    canvas->setContent(makeControl("Replacement")); // sleeping releases nothing deleted
    EXPECT_FALSE(control->isAwake());
}

TEST_F(GuiTest, ProfileLoadsItsBitmapWhileReferencedAndWarnsWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(writeBitmapArray("art/one.png", 4, 4, {RectI(1, 1, 2, 2)}));
    eval("new GuiControlProfile(WithBitmap) { bitmap = \"art/one\"; };"
         "new GuiControlProfile(WithoutBitmap);"
         "new GuiControlProfile(BadBitmap) { bitmap = \"art/none\"; };");
    // Capturing starts after the profiles are made, so the counts below cover messages from taking
    // references.
    CapturedLog log;
    GuiControlProfile* with = profileNamed("WithBitmap");
    with->incRefCount();
    // The first reference loads the texture, and giving back the last one drops it.
    EXPECT_FALSE(with->textureHandle.isNull());
    with->decRefCount();
    EXPECT_TRUE(with->textureHandle.isNull());
    GuiControlProfile* without = profileNamed("WithoutBitmap");
    // The count goes from 0 to 1 twice, and the empty name is reported each time, which makes two
    // messages.
    for (U32 i = 0; i < 2; ++i) {
        without->incRefCount();
        without->decRefCount();
    }
    EXPECT_EQ(log.containing("Empty bitmap name in profile \"WithoutBitmap\"").size(), 2u);
    profileNamed("BadBitmap")->incRefCount();
    EXPECT_EQ(log.containing("Failed to load profile bitmap").size(), 1u);
    EXPECT_EQ(profileNamed("BadBitmap")->splitBitmapArray(), 0u);
    profileNamed("BadBitmap")->decRefCount();
}

TEST_F(GuiTest, SplitBitmapArrayCutsCellsBandByBandLeftToRight) {
    struct Case {
        const char* name;
        U32 width, height;
        std::vector<RectI> cells;
        std::vector<RectI> expected;
    };
    // In the first picture rows 0 and 4 are separators. Row 1 starts a band 3 high with cells at
    // columns 0, 4 and 7, and row 5 starts one 4 high. The cell at column 7 is 2 high, so a cell's
    // height is measured by itself and not taken from its band. The second picture does hold a 5
    // by 6 cell, but bands are looked for along column 0, so nothing is found.
    const Case cases[] = {
        // Two bands under a separator row, cells at column 0 and one column apart.
        {"art/bands", 9, 9,
         {RectI(0, 1, 3, 3), RectI(4, 1, 2, 3), RectI(7, 1, 2, 2), RectI(0, 5, 4, 4)},
         {RectI(0, 1, 3, 3), RectI(4, 1, 2, 3), RectI(7, 1, 2, 2), RectI(0, 5, 4, 4)}},
        // A first column all in the separator colour holds no band.
        {"art/nocolumn", 6, 6, {RectI(1, 0, 5, 6)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".png";
        // Pixel (0, 0) is the separator: the first case's cells start below row 0.
        ASSERT_NO_FATAL_FAILURE(writeBitmapArray(file.c_str(), c.width, c.height, c.cells));
        eval(std::string("new GuiControlProfile(Cells) { bitmap = \"") + c.name + "\"; };");
        GuiControlProfile* cells = profileNamed("Cells");
        // Cutting needs the loaded bitmap, so a reference is taken first.
        cells->incRefCount();
        EXPECT_EQ(cells->splitBitmapArray(), c.expected.size());
        std::vector<RectI> found(cells->bitmapArrayRects.begin(), cells->bitmapArrayRects.end());
        EXPECT_EQ(found, c.expected);
        cells->decRefCount();
        // The rectangles stay once built.
        EXPECT_EQ(cells->splitBitmapArray(), c.expected.size());
        // Deleting the profile frees the name Cells for the next case.
        eval("Cells.delete();");
    }
}

TEST_F(GuiTest, CursorsJoinTheDataGroupWithOrWithoutTheirFile) {
    CapturedLog log;
    // A missing picture does not keep the cursor from being registered. It has no platform cursor,
    // but its fields can still be read back.
    eval("new GuiCursor(Missing) { bitmapName = \"art/nocursor\"; hotSpot = \"1 2\"; };");
    EXPECT_EQ(eval("return Missing.getGroup() == GuiDataGroup.getId();"), "1");
    auto* cursor = dynamic_cast<GuiCursor*>(Sim::lookupObject("Missing"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->hasPlatformCursor());
    cursor->apply(); // changes nothing
    EXPECT_EQ(eval("return Missing.hotSpot;"), "1 2");
}
