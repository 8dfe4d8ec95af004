// Fuzz target: a file dropped on the main window as an Internet shortcut (".url"): its text
// read for the "url" value of its "InternetShortcut" section, then the same bytes as dropped
// text. What comes out ends with its NUL and holds no more than the limits allow. Seeds:
// shortcut files of the forms browsers write (the program writes none).
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "platform/platformString.h"
#include "platformLinux/dropTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkText(const Vector<char>& text, U32 limit) {
    if (text.empty() || text.last() != '\0' || stringLength(text.data()) > limit) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::writeFile("fuzz/dropped.url", data, size);
    Vector<char> out;
    if (droppedText(true, "fuzz/dropped.url", out)) {
        checkText(out, MaxShortcutUrlLength); // the address, or else the path
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (droppedText(false, text.c_str(), out)) {
        checkText(out, U32(text.size()));
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("plain.url", std::string("[InternetShortcut]\r\nURL=http://example.com/world\r\n"));
    seeds.add(
        "sections.url",
        std::string("[DEFAULT]\r\nBASEURL=http://example.com/\r\n[InternetShortcut]\r\n"
                    "IDList=\r\nIconIndex=0\r\nurl = http://example.com/a?b=c&d=%20\r\n"
                    "HotKey=0\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"));
    seeds.add("utf8.url", std::string("[internetshortcut]\nURL=http://example.com/caf\xC3\xA9/"
                                      "\xE2\x82\xAC\n"));
    seeds.add("no-section.url", std::string("URL=http://example.com/\r\n"));
}
