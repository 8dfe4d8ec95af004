// PlatformEvent: one record of the application's event queue and of the journal file:
// input, received packets, time steps, quit requests and console lines.
//
// Record layout, little-endian:
//   0  u16 kind
//   2  u16 size     the whole record in bytes, header included
//   4  body         size - 4 bytes, by kind (offsets below count from the record's start)
//
//   kind                  size        body
//   0 Input               28          InputEvent: u32 device instance 4, f32 value 8,
//                                     u16 device type 12, u16 object type 14, u16 character
//                                     16, u16 object instance (key code) 18, u8 action 20,
//                                     u8 modifiers 21, 2 ignored bytes, u32 reserved 24
//   1 MouseMove           20          s32 x 4, s32 y 8, u8 modifiers 12, 3 ignored bytes,
//                                     u32 reserved 16
//   2 PacketReceived      10..1510    IPv4 address 4 (first octet first), u16 port 8,
//                                     datagram 10
//   3 Time                8           u32 elapsed real ms 4
//   4 Quit                8           s32 exit code 4
//   5 ConsoleLine         5..516      the line's characters and a NUL 4
//   6 SocketData          8..1508     u32 socket 4, received bytes 8
//   7 SocketAccepted      20          u32 listening socket 4, u32 new socket 8, peer 12
//   8 SocketState         12          u32 state 4, u32 socket 8
#pragma once

#include "platform/types.h"

class PlatformEvent {
public:
    enum Kind : U16 {
        Input = 0,
        MouseMove = 1,
        PacketReceived = 2,
        Time = 3,
        Quit = 4,
        ConsoleLine = 5,
        SocketData = 6,
        SocketAccepted = 7,
        SocketState = 8,
        KindCount = 9,
    };

    static constexpr U32 HeaderSize = 4;
    static constexpr U32 MaxDatagramBytes = 1500;
    static constexpr U32 MaxConsoleLineLength = 511;
    static constexpr U32 MaxConsoleLineSize = HeaderSize + MaxConsoleLineLength + 1;
    static constexpr U32 TimeSize = 8;
    static constexpr U32 QuitSize = 8;
    static constexpr U32 InputSize = 28;
    static constexpr U32 MouseMoveSize = 20;
    // Offsets in a PacketReceived record.
    static constexpr U32 PacketAddressOffset = 4;
    static constexpr U32 PacketPortOffset = 8;
    static constexpr U32 PacketBodyOffset = 10;
    // The largest record any kind allows.
    static constexpr U32 MaxSize = PacketBodyOffset + MaxDatagramBytes;

    // Offsets of the fields that the dispatcher reads.
    static constexpr U32 ValueOffset = 4; // the time, quit and console-line bodies
    static constexpr U32 DeviceTypeOffset = 12;
    static constexpr U32 KeyCodeOffset = 18;
    static constexpr U32 ActionOffset = 20;
    static constexpr U32 ModifierOffset = 21;

    // Input device types and actions.
    static constexpr U16 KeyboardDevice = 2;
    static constexpr U8 MakeAction = 1;

    // A view of a record; the bytes stay the caller's.
    explicit PlatformEvent(const U8* record) : mRecord(record) {}

    const U8* bytes() const { return mRecord; }
    U16 kind() const { return u16At(0); }
    U16 size() const { return u16At(2); }
    U8 byteAt(U32 offset) const { return mRecord[offset]; }
    U16 u16At(U32 offset) const;
    U32 u32At(U32 offset) const;
    // The text of a console-line record.
    const char* text() const { return reinterpret_cast<const char*>(mRecord + ValueOffset); }

    // Whether a record of the kind may have the size; false for unknown kinds.
    static bool sizeFitsKind(U32 kind, U32 size);
    // sizeFitsKind, and a console line ends with its NUL.
    bool isWellFormed() const;

private:
    const U8* mRecord;
};

// Writers of the records the platform posts itself.
void writeEventU16(U8* record, U32 offset, U16 value);
void writeEventU32(U8* record, U32 offset, U32 value);
void writeEventHeader(U8* record, U16 kind, U16 size);
void buildTimeEvent(U8 (&record)[PlatformEvent::TimeSize], U32 elapsedMs);
void buildQuitEvent(U8 (&record)[PlatformEvent::QuitSize], S32 exitCode);
// The line's first 511 characters and a NUL.
void buildConsoleLineEvent(U8 (&record)[PlatformEvent::MaxConsoleLineSize], const char* line);
