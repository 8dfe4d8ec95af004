// Player-name cleaning and its script function "strToPlayerName".
#include "gui/playerName.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "gui/guiMLTags.h"

namespace {

// Cleans a name in one pass into a small local buffer, then strips mark-up from that into the
// caller's buffer.
bool isSpaceOrUnderscore(char c) {
    return c == ' ' || c == '_';
}

bool isDroppedFromNames(char c) {
    return U8(c) < 32 || c == '\'' || c == ',' || c == '.' || c == '`';
}

} // namespace

void strToPlayerName(const char* text, char* out) {
    while (isSpaceOrUnderscore(*text)) {
        ++text;
    }
    char name[PlayerNameSize + 1];
    U32 length = 0;
    // The limit applies before mark-up is stripped, so the result can be shorter.
    for (; *text && length < PlayerNameSize; ++text) {
        const char c = *text;
        // Compares with the last kept character, so dropped ones do not break a run: "a_'_b"
        // becomes "a_b".
        if (isDroppedFromNames(c) ||
            (isSpaceOrUnderscore(c) && length && isSpaceOrUnderscore(name[length - 1]))) {
            continue;
        }
        name[length++] = c;
    }
    name[length] = 0;
    MLTags::stripInto(MLTags::Text{name, length}, true, out);
}

ConsoleFunction(strToPlayerName, const char*, 2, 2, "(text)") {
    char* name = Con::allocReturnString(PlayerNameSize + 1);
    strToPlayerName(argv[1], name);
    return name;
}
