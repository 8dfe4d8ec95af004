// The nesting-depth scan of XML text.
#include "game/net/xmlDepth.h"

#include <cstring>

namespace {

// The text after the end marker, or null when it never comes.
const char* after(const char* text, const char* end) {
    const char* found = std::strstr(text, end);
    return found ? found + std::strlen(end) : nullptr;
}

// The text after the tag's ">" (quoted values skipped); self-closing tells "/>".
const char* afterTag(const char* text, bool& selfClosing) {
    char quote = 0;
    for (; *text; ++text) {
        if (quote) {
            quote = *text == quote ? 0 : quote;
        } else if (*text == '"' || *text == '\'') {
            quote = *text;
        } else if (*text == '>') {
            selfClosing = text[-1] == '/';
            return text + 1;
        }
    }
    return nullptr;
}

} // namespace

bool xmlDepthWithin(const char* text, U32 maxDepth) {
    U32 depth = 0;
    while (text && (text = std::strchr(text, '<')) != nullptr) {
        if (std::strncmp(text, "<!--", 4) == 0) {
            text = after(text + 4, "-->");
        } else if (std::strncmp(text, "<![CDATA[", 9) == 0) {
            text = after(text + 9, "]]>");
        } else if (text[1] == '?' || text[1] == '!') {
            text = after(text + 2, ">");
        } else if (text[1] == '/') {
            depth -= depth > 0 ? 1 : 0;
            text = after(text + 2, ">");
        } else {
            bool selfClosing = false;
            text = afterTag(text + 1, selfClosing);
            if (!selfClosing && ++depth > maxDepth) {
                return false;
            }
        }
    }
    return true;
}
