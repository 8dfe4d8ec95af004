// The keys a terminal sends as bytes: characters, and the escape sequences of the keys that
// have none (arrows, Shift+Tab and the like), read one byte at a time so that a sequence
// split between two reads still makes one key.
#pragma once

#include "platform/types.h"

struct TerminalKey {
    enum Kind : U8 {
        None = 0,      // the byte is part of a sequence still being read, or a key ignored
        Character = 1, // text, tab, enter or backspace, in character
        Up = 2,
        Down = 3,
    };
    Kind kind = None;
    U8 character = 0;
    bool shift = false;
};

class TerminalKeyDecoder {
public:
    // The key the byte completes. Enter arrives as 10 or 13, backspace as 8 (DEL, 127,
    // becomes 8), Shift+Tab as 9 with shift. Other control bytes and unknown sequences
    // give None.
    TerminalKey take(U8 byte);

private:
    enum class State : U8 { Text, Escape, ControlSequence, SingleShift };

    TerminalKey takeText(U8 byte);
    TerminalKey takeSequenceEnd(U8 byte);

    State mState = State::Text;
};
