// Fuzz target: mark-up texts from other users laid out by GuiMLTextCtrl, with automatic
// links on and off, around a floating bitmap that exists; and the same bytes as a chat line
// in the plain message-vector view. Every run, line and link the layout makes, every text
// position a point maps to, and every wrapped range and address marker of the chat view
// must lie inside the text. Seeds: texts with every tag, whole and cut, links and bitmap
// options, floats.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/textureManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiMessageVectorCtrl.h"
#include "gui/messageVector.h"
#include "platform/platformFont.h"

#include "core/fileStream.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Builds the control on the first call and hands back the same one afterwards, so fonts, the
// bitmap and the control's state carry over between inputs. The script also creates FuzzProfile,
// which chatView uses, so this must run before chatView.
GuiMLTextCtrl* control() {
    static GuiMLTextCtrl* text = nullptr;
    if (!text) {
        FuzzSandbox::start();
        // Registered by extension before the script runs, so that the control and its bitmap tags
        // can load fonts and pictures.
        ResManager::get()->setCreateFunction(".gft", constructFont);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        initFontRasterizer();
        std::atexit(shutdownFontRasterizer);
        Con::evaluateScript("$GUI::fontCacheDirectory = \"cache/fonts\";"
                            "new GuiControlProfile(FuzzProfile);"
                            "new GuiMLTextCtrl(FuzzText) { profile = FuzzProfile; "
                            "extent = \"200 20\"; };",
                            false, nullptr);
        text = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("FuzzText"));
        // A picture that exists, so bitmap tags place floats and inline bitmaps.
        GBitmap picture(40, 30, false, GBitmap::RGBA);
        std::filesystem::create_directories("art");
        FileStream stream;
        // The stream is closed before the file is registered, so the picture is complete on disk
        // by then. If a step fails, the file is not registered and the run goes on without it.
        if (stream.open("art/f.png", File::Write) && picture.savePng(stream) && stream.close()) {
            ResManager::get()->addFile("art/f.png");
        }
    }
    return text;
}

// Also built once and kept. One allowed match is the first letter of the other, so an address
// starting with "http" begins with both.
GuiMessageVectorCtrl* chatView() {
    static GuiMessageVectorCtrl* view = nullptr;
    if (!view) {
        Con::evaluateScript("new GuiMessageVectorCtrl(FuzzChat) { profile = FuzzProfile; "
                            "extent = \"120 20\"; allowedMatches[0] = \"http\"; "
                            "allowedMatches[1] = \"h\"; };",
                            false, nullptr);
        view = dynamic_cast<GuiMessageVectorCtrl*>(Sim::lookupObject("FuzzChat"));
        view->awaken();
    }
    return view;
}

// Traps instead of using assert, so a broken rule stops the run in builds with NDEBUG too.
void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void checkLayout(const GuiMLTextCtrl& text) {
    const U32 length = text.getTextLength();
    for (const GuiMLTextCtrl::LayoutLine* line = text.getLines(); line; line = line->next) {
        // The start is tested first so that the unsigned subtraction cannot wrap. Adding start and
        // length could: with a text of 10, start 8 and length 0xFFFFFFFF sum to 7 and would pass,
        // while 10 - 8 = 2 rejects them.
        check(line->textStart <= length && line->textLength <= length - line->textStart);
        for (const GuiMLTextCtrl::TextRun* run = line->runs; run; run = run->next) {
            check(run->textStart <= length && run->length <= length - run->textStart);
            if (const GuiMLTextCtrl::LinkRecord* link = run->link) {
                check(link->addressStart <= length &&
                      link->addressLength <= length - link->addressStart);
                // A tip length of 0 stands for no tip, and its start is then left unchecked.
                check(link->tipLength == 0 ||
                      (link->tipStart <= length && link->tipLength <= length - link->tipStart));
            }
        }
    }
    // The control is 200 by 20, so these points fall inside it, below it, at its last column far
    // below, and left of it.
    for (const Point2I point :
         {Point2I(0, 0), Point2I(5, 5), Point2I(100, 30), Point2I(199, 500), Point2I(-5, 10)}) {
        // Both -1 and the text's length are accepted; the length is the position just after the
        // last character.
        const S32 position = const_cast<GuiMLTextCtrl&>(text).textPositionAt(point);
        check(position >= -1 && position <= S32(length));
    }
    // The result is dropped; the call is made only to run over this layout.
    const_cast<GuiMLTextCtrl&>(text).cursorGeometry();
}

void checkChatLine(const char* bytes, size_t size) {
    GuiMessageVectorCtrl* view = chatView();
    // The input has no terminator, so strnlen is bounded by size. Stopping at the first zero byte
    // keeps length equal to what c_str() shows: "ab", a zero and "cd" count as 2.
    const std::string line(bytes, strnlen(bytes, size));
    MessageVector vector;
    vector.pushBackLine(line.c_str(), 1, 0);
    check(view->attach(&vector));
    const S32 length = S32(line.size());
    check(!view->getWrappings().empty() && !view->getMarkers().empty());
    // Ends are inclusive, so an empty range has its end one below its start. An empty line passes
    // with start 0 and end -1.
    for (const GuiMessageVectorCtrl::Range& range : view->getWrappings()[0].lines) {
        check(range.start >= 0 && range.end < length && range.start <= range.end + 1);
    }
    // Unlike a wrapped range, a marker must cover at least one character.
    for (const GuiMessageVectorCtrl::Marker& marker : view->getMarkers()[0].markers) {
        check(marker.start >= 0 && marker.start <= marker.end && marker.end < length);
    }
    view->hitTest(Point2I(15, 5));
    // The view outlives the local vector, so it must let go of it before this function returns.
    view->detach();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) {
        return 0;
    }
    GuiMLTextCtrl* text = control();
    const char* bytes = reinterpret_cast<const char*>(data);
    // The setting changes before setText, so both the parsing and the layout of each pass run
    // under it.
    for (const char* links : {"FuzzText.autoDetectLinks = 1;", "FuzzText.autoDetectLinks = 0;"}) {
        Con::evaluateScript(links, false, nullptr);
        // Passed with its length, so zero bytes stay in the text here, while the chat line ends at
        // the first one.
        text->setText(bytes, U32(size), true);
        text->layoutText();
        checkLayout(*text);
    }
    checkChatLine(bytes, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("tags.txt",
              std::string("<br><font:Arial:12><tag:1><color:ff0000><shadowcolor:00000080>"
                          "<linkcolor:0000ff><linkcolorhl:ff00ff><modulationColor:ffffff>"
                          "<tip:x><shadow:1:1><bitmap:a:1:top:3:width=10:height=12>"
                          "<bitmapk:b><spush><spop><sbreak><just:left><just:right>"
                          "<just:center><strikethrough><outline><b><a:tip t:gamelink:x>y</a>"
                          "<lmargin%:10><lmargin:5><rmargin%:90><rmargin:100><clip:20>"
                          "</clip><div:1><tab:10,20,,30>\ttext\nmore<tag:1>"));
    seeds.add("links.txt", std::string("(http://a.b/c) orbly:/x y <a:z>http://q</a>"));
    // Uses the 40 by 30 picture that control() writes, with a width beyond the control's 200, a
    // huge height and a negative offset.
    seeds.add("floats.txt",
              std::string("<bitmap:art/f>beside the float<bitmap:art/f:1:bottom>inline<sbreak>"
                          "below<just:right><bitmapk:art/f:width=500>wide<lmargin:30>"
                          "<bitmap:art/f:height=9000000>x<bitmap:art/f:1:middle:-4>y"));
    seeds.add("chat.txt", std::string("see HTTP://x.y/z and h://q\nnext line\t h://"));
    // No tag here is ever closed, so each one runs into the next or into the end of the text.
    seeds.add("cut.txt", std::string("<font:Arial:1<color:ff<a:tip x:<shadow:1:<bitmap:x:1:"));
}
