// Fuzz target: mark-up texts from other users through the tag stripper, with and without
// newlines. The result is never longer than the text and holds no tab or other control
// character (a newline only when kept). Seeds: texts with every tag, whole and cut.
#include "fuzzSeeds.h"
#include "gui/guiMLTags.h"

#include <string>
#include <vector>

namespace {

void check(const uint8_t* data, size_t size, bool removeNewlines) {
    const std::vector<char> bytes(data, data + size);
    std::vector<char> out(size + 1);
    const U32 length =
        MLTags::stripInto(MLTags::Text{bytes.data(), U32(bytes.size())}, removeNewlines,
                          out.data());
    if (length > size || out[length] != '\0') {
        __builtin_trap();
    }
    for (U32 i = 0; i < length; ++i) {
        const U8 c = U8(out[i]);
        if (c < 32 && (c != '\n' || removeNewlines)) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) {
        return 0;
    }
    check(data, size, true);
    check(data, size, false);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("tags.txt", std::string("<br><font:Arial:12><tag:1><color:ff0000><shadowcolor:00000080>"
                                      "<linkcolor:0000ff><linkcolorhl:ff00ff><modulationColor:ffffff>"
                                      "<tip:x><shadow:1:1><bitmap:a:1:top:width=10:height=12>"
                                      "<bitmapk:b><spush><spop><sbreak><just:left><just:right>"
                                      "<just:center><strikethrough><outline><b><a:http://a.b>x</a>"
                                      "<lmargin%:10><lmargin:5><rmargin%:90><rmargin:100><clip:20>"
                                      "</clip><div:1><tab:10,20,,30>\ttext\n"));
    seeds.add("cut.txt", std::string("<font:Arial:1<color:ff<a:tip x:<shadow:1:"));
}
