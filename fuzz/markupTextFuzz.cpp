// Fuzz target: mark-up texts from other users laid out by GuiMLTextCtrl, with automatic
// links on and off. Every run, line and link the layout makes must lie inside the text.
// Seeds: texts with every tag, whole and cut, links and bitmap options.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/textureManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "gui/guiMLTextCtrl.h"
#include "platform/platformFont.h"

#include <cstdlib>
#include <string>

namespace {

GuiMLTextCtrl* control() {
    static GuiMLTextCtrl* text = nullptr;
    if (!text) {
        FuzzSandbox::start();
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
    }
    return text;
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void checkLayout(const GuiMLTextCtrl& text) {
    const U32 length = text.getTextLength();
    for (const GuiMLTextCtrl::LayoutLine* line = text.getLines(); line; line = line->next) {
        check(line->textStart <= length && line->textLength <= length - line->textStart);
        for (const GuiMLTextCtrl::TextRun* run = line->runs; run; run = run->next) {
            check(run->textStart <= length && run->length <= length - run->textStart);
            if (const GuiMLTextCtrl::LinkRecord* link = run->link) {
                check(link->addressStart <= length &&
                      link->addressLength <= length - link->addressStart);
                check(link->tipLength == 0 || (link->tipStart <= length &&
                                               link->tipLength <= length - link->tipStart));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) {
        return 0;
    }
    GuiMLTextCtrl* text = control();
    const char* bytes = reinterpret_cast<const char*>(data);
    for (const char* links : {"FuzzText.autoDetectLinks = 1;", "FuzzText.autoDetectLinks = 0;"}) {
        Con::evaluateScript(links, false, nullptr);
        text->setText(bytes, U32(size), true);
        text->layoutText();
        checkLayout(*text);
    }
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
    seeds.add("cut.txt", std::string("<font:Arial:1<color:ff<a:tip x:<shadow:1:<bitmap:x:1:"));
}
