// Terminal bytes to keys. Sequences are ESC [ parameters final (control sequences) and
// ESC O final (the keypad's application mode); only their final byte names the key.
#include "platformLinux/terminalKeys.h"

namespace {

constexpr U8 Escape = 27;
constexpr U8 Delete = 127;
constexpr U8 TerminalKeysBackspace = 8;
constexpr U8 TerminalKeysTab = 9;
constexpr U8 TerminalKeysLineFeed = 10;
constexpr U8 TerminalKeysCarriageReturn = 13;

TerminalKey character(U8 byte, bool shift) {
    TerminalKey key;
    key.kind = TerminalKey::Character;
    key.character = byte;
    key.shift = shift;
    return key;
}

TerminalKey arrow(TerminalKey::Kind kind) {
    TerminalKey key;
    key.kind = kind;
    return key;
}

// Parameter and intermediate bytes of a control sequence come before its final byte.
bool isSequenceEnd(U8 byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

} // namespace

TerminalKey TerminalKeyDecoder::take(U8 byte) {
    switch (mState) {
    case State::Text:
        return takeText(byte);
    case State::Escape:
        if (byte == '[') {
            mState = State::ControlSequence;
            return {};
        }
        if (byte == 'O') {
            mState = State::SingleShift;
            return {};
        }
        // A lone Escape key: it has no text; the byte after it is read as usual.
        mState = State::Text;
        return takeText(byte);
    case State::ControlSequence:
        return isSequenceEnd(byte) ? takeSequenceEnd(byte) : TerminalKey{};
    case State::SingleShift:
        return takeSequenceEnd(byte);
    }
    return {};
}

TerminalKey TerminalKeyDecoder::takeText(U8 byte) {
    if (byte == Escape) {
        mState = State::Escape;
        return {};
    }
    if (byte == Delete) {
        return character(TerminalKeysBackspace, false);
    }
    const bool editing = byte == TerminalKeysBackspace || byte == TerminalKeysTab ||
                         byte == TerminalKeysLineFeed || byte == TerminalKeysCarriageReturn;
    if (byte < 32 && !editing) {
        return {};
    }
    return character(byte, false);
}

TerminalKey TerminalKeyDecoder::takeSequenceEnd(U8 byte) {
    mState = State::Text;
    switch (byte) {
    case 'A':
        return arrow(TerminalKey::Up);
    case 'B':
        return arrow(TerminalKey::Down);
    case 'Z':
        return character(TerminalKeysTab, true);
    default:
        return {};
    }
}
