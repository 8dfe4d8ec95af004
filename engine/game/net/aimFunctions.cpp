// The instant-messaging script functions. All but aimConnect do nothing, and answer their
// default, before a session exists.
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "game/net/winAIMSession.h"
#include "platform/platformString.h"

// Forwards script's messaging commands to the one WinAIMSession. Only connecting can create the
// session; the other functions look it up on each call and hold no pointer between calls. Buddies
// are addressed by index, so script can walk them from 0 to aimBuddyCount() - 1.
ConsoleFunction(aimConnect, void, 3, 3, "") {
    WinAIMSession::getOrCreate()->connect(argv[1], argv[2]);
}

ConsoleFunction(aimDisconnect, void, 1, 1, "") {
    if (WinAIMSession* session = WinAIMSession::get()) {
        session->disconnect();
    }
}

ConsoleFunction(aimSend, void, 3, 3, "") {
    if (WinAIMSession* session = WinAIMSession::get()) {
        session->send(argv[1], argv[2]);
    }
}

ConsoleFunction(aimSetAwayMessage, void, 2, 2, "") {
    if (WinAIMSession* session = WinAIMSession::get()) {
        session->setAwayMessage(argv[1]);
    }
}

ConsoleFunction(aimCheckMessages, void, 1, 1, "") {
    if (WinAIMSession* session = WinAIMSession::get()) {
        session->checkMessages();
    }
}

ConsoleFunction(aimGetState, S32, 1, 1, "") {
    WinAIMSession* session = WinAIMSession::get();
    return session ? session->getState() : WinAIMSession::StateOffline;
}

ConsoleFunction(aimBuddyCount, S32, 1, 1, "") {
    WinAIMSession* session = WinAIMSession::get();
    return session ? S32(session->buddyCount()) : 0;
}

ConsoleFunction(aimGetBuddyName, const char*, 2, 2, "") {
    WinAIMSession* session = WinAIMSession::get();
    const S32 index = stringToInt(argv[1]);
    // A negative index is refused before the cast, since -1 would become 4294967295 as a U32. No
    // session, a negative index and a null buddy all end in the empty answer.
    const WinAIMSession::IMUser* buddy =
        session && index >= 0 ? session->buddyAt(U32(index)) : nullptr;
    if (!buddy) {
        return "";
    }
    // The extra byte holds the terminator. The name is copied out, so the answer does not point
    // into the buddy's own string.
    char* text = Con::allocReturnString(U32(buddy->name.size()) + 1);
    stringCopy(text, buddy->name.c_str());
    return text;
}

ConsoleFunction(aimGetBuddyState, S32, 2, 2, "") {
    WinAIMSession* session = WinAIMSession::get();
    const S32 index = stringToInt(argv[1]);
    const WinAIMSession::IMUser* buddy =
        session && index >= 0 ? session->buddyAt(U32(index)) : nullptr;
    // 0 is also the answer when no buddy was found.
    return buddy ? buddy->state : 0;
}
