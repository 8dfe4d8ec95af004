// Player-name cleaning: leading and repeated spaces and underscores, dropped characters,
// the 16-character cut, mark-up, and the script function.
#include "gui/playerName.h"

#include "console/consoleCall.h"

#include <gtest/gtest.h>

TEST(PlayerName, NamesAreCleaned) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"  __Ann", "Ann"},
        {"Ann__ _Lee", "Ann_Lee"},
        {"O'Brien, Jr.", "OBrien Jr"},
        {"back`quote\x01", "backquote"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnop"},
        {"_ _ ", ""},
        {"<b>Bold", "Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char name[PlayerNameSize + 1];
        strToPlayerName(c.text, name);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_STREQ(Con::evaluateScript("return strToPlayerName(\"  Bob  Smith\");", false, nullptr),
                 "Bob Smith");
}

