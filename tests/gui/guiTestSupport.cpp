// The GUI tests' shared start and teardown.
#include "guiTestSupport.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/textureManager.h"
#include "platform/platformFont.h"
#include "platform/scratchBlock.h"

#include <filesystem>
#include <vector>

namespace {

// Deletes every member of the group, newest first.
void deleteMembers(SimGroup* group) {
    // The size is read afresh on each pass, so the loop relies on deleteSelf taking the object out
    // of the group. A null group ends it at once.
    while (group && !group->empty()) {
        group->at(group->size() - 1)->deleteSelf();
    }
}

} // namespace

// The function returns nothing because ASSERT_TRUE needs a void function. A failed assertion
// leaves this helper alone, and the calling test runs on.
void writeBitmapArray(const char* path, U32 width, U32 height, const std::vector<RectI>& cells,
                      const std::vector<ColorI>& colors) {
    const ColorI separator(255, 0, 255, 255);
    GBitmap picture(width, height, false, GBitmap::RGBA);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            picture.writePixel(x, y, separator);
        }
    }
    // Cells are painted in list order, so a later cell covers an earlier one where they overlap.
    // The ends are exclusive: a cell at (1, 1) of 2 x 3 fills x 1..2 and y 1..3.
    for (U32 i = 0; i < cells.size(); ++i) {
        const RectI& cell = cells[i];
        const ColorI color = i < colors.size() ? colors[i] : ColorI(10, 20, 30, 255);
        for (S32 y = cell.point.y; y < cell.point.y + cell.extent.y; ++y) {
            for (S32 x = cell.point.x; x < cell.point.x + cell.extent.x; ++x) {
                picture.writePixel(U32(x), U32(y), color);
            }
        }
    }
    // The error is dropped because a folder that could not be made shows up as a failed open
    // below.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FileStream stream;
    ASSERT_TRUE(stream.open(path, File::Write)) << path;
    // The stream is closed before the file is registered, so the resource manager meets a finished
    // file.
    ASSERT_TRUE(picture.savePng(stream) && stream.close()) << path;
    ResManager::get()->addFile(path);
}

void writeTestFont() {
    GFont font;
    // One block of 90 opaque bytes serves every character. The space passes a width and height of
    // 0, so it paints nothing but still advances 10.
    const std::vector<U8> solid(10 * 9, 255);
    for (U32 character = 32; character < 127; ++character) {
        const bool blank = character == ' ';
        font.insertBitmap(character, solid.data(), 10, blank ? 0 : 10, blank ? 0 : 9, 0, 9, 10);
    }
    font.pack(12, 9);
    std::error_code ignored;
    std::filesystem::create_directories("cache/fonts", ignored);
    FileStream stream;
    ASSERT_TRUE(stream.open("cache/fonts/Test_12.gft", File::Write));
    ASSERT_TRUE(font.write(stream) && stream.close());
    // The folder matches the one SetUp puts in $GUI::fontCacheDirectory. SetUp must have run
    // first, since the resource manager is needed here.
    ResManager::get()->addFile("cache/fonts/Test_12.gft");
}

void GuiTest::SetUp() {
    ScratchBlock::create();
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".gft", constructFont);
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    initFontRasterizer();
    eval("$GUI::fontCacheDirectory = \"cache/fonts\";");
}

// Users go before what they use: the canvas, then the controls, then the profiles, and the
// managers after the resources are purged.
void GuiTest::TearDown() {
    if (Canvas) {
        Canvas->deleteSelf();
    }
    deleteMembers(Sim::guiGroup());
    deleteMembers(Sim::guiDataGroup());
    ResManager::get()->purgeAll();
    shutdownFontRasterizer();
    ResManager::destroy();
    TextureManager::shutdown();
    ScratchBlock::destroy();
}

std::string GuiTest::eval(const std::string& text) {
    return Con::evaluateScript(text.c_str(), false, nullptr);
}

// std::stol throws when the script returns an empty string or text that does not start with a
// number.
S32 GuiTest::evalInt(const std::string& text) {
    return S32(std::stol(eval(text)));
}

GuiControl* GuiTest::makeControl(const char* name, const char* className) {
    eval(std::string("new ") + className + "(" + name + ");");
    return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
}

GuiCanvas* GuiTest::makeCanvas(S32 width, S32 height) {
    eval("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);");
    auto* canvas = new GuiCanvas;
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
    EXPECT_TRUE(canvas->addToSimNamed("Canvas"));
    canvas->resize(Point2I(0, 0), Point2I(width, height));
    return canvas;
}
