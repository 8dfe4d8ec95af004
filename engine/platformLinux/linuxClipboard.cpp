// The text clipboard: the window system's with a display, a text of this process without
// one. Texts are code page 1252 here and UTF-8 on the window system's clipboard.
#include "platform/platformInput.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "platform/textEncoding.h"

#include <SDL.h>

namespace {

// Exchanges text with the system clipboard through SDL, or with this buffer when there is no video
// device. Setting encodes to UTF-8 for SDL, and getting converts back and returns the text as a
// copy in console return memory. The buffer keeps its text unconverted and with the terminator, so
// it is empty only until the first set.
Vector<char> gProcessClipboard;

// Handles code points up to 0xFFFF, in at most three bytes: 0x20AC becomes E2 82 AC.
void appendUtf8(Vector<char>& out, U32 codePoint) {
    if (codePoint < 0x80) {
        out.pushBack(char(codePoint));
    } else if (codePoint < 0x800) {
        out.pushBack(char(0xC0 | (codePoint >> 6)));
        out.pushBack(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.pushBack(char(0xE0 | (codePoint >> 12)));
        out.pushBack(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.pushBack(char(0x80 | (codePoint & 0x3F)));
    }
}

void toUtf8(const char* text, Vector<char>& out) {
    for (const char* at = text; *at; ++at) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        appendUtf8(out, windows1252ToUnicode(U8(*at)));
    }
    out.pushBack('\0');
}

const char* returnCopy(const char* text) {
    const U32 length = stringLength(text);
    char* copy = Con::allocReturnString(length + 1);
    memoryCopy(copy, text, length + 1);
    return copy;
}

} // namespace

const char* getClipboardText() {
    if (!hasVideoDevice()) {
        return gProcessClipboard.empty() ? "" : returnCopy(gProcessClipboard.data());
    }
    if (!SDL_HasClipboardText()) {
        return "";
    }
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) {
        return "";
    }
    utf8ToWindows1252InPlace(utf8);
    // Copied before SDL's string is freed, since the caller gets no chance to free it.
    const char* text = returnCopy(utf8);
    SDL_free(utf8);
    return text;
}

bool setClipboardText(const char* text) {
    if (!text) {
        return false;
    }
    if (!hasVideoDevice()) {
        // The size counts the terminator, which getClipboardText relies on when it measures the
        // text.
        gProcessClipboard.setSize(stringLength(text) + 1);
        memoryCopy(gProcessClipboard.data(), text, gProcessClipboard.size());
        return true;
    }
    Vector<char> utf8;
    toUtf8(text, utf8);
    return SDL_SetClipboardText(utf8.data()) == 0;
}

ConsoleFunction(getClipboard, const char*, 1, 1, "") {
    return getClipboardText();
}

ConsoleFunction(setClipboard, bool, 2, 2, "") {
    return setClipboardText(argv[1]);
}
