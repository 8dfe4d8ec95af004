// InputEvent: the body of an input PlatformEvent (kind 0) with its vocabulary: device types,
// object types, actions, modifier bits and the engine's key and control codes. Every producer
// of input (the window's keyboard and mouse, the input devices) builds one and queues it as a
// record; every consumer (key-binding maps, the GUI canvas) reads one back from a record.
//
// Record layout, little-endian, offsets from the record's start:
//   0  u16 kind (0)          2  u16 size (28)
//   4  u32 deviceInst        8  f32 fValue
//  12  u16 deviceType       14  u16 objType
//  16  u16 ascii            18  u16 objInst (key or control code)
//  20  u8 action            21  u8 modifier
//  22  2 bytes, ignored     24  u32 reserved (always 0)
#pragma once

#include "platform/platformEvent.h"
#include "platform/types.h"

struct InputEvent {
    enum DeviceType : U16 {
        OtherDevice = 0,
        MouseDevice = 1,
        KeyboardDevice = 2,
        JoystickDevice = 3, // game pads too
    };

    enum ObjectType : U16 {
        OtherObject = 1,
        ButtonObject = 2,
        HatObject = 3,
        KeyObject = 10,
        DragDropObject = 11, // handed straight to the canvas, never queued
        // Axis moves carry the axis code (XAxis .. Slider) as their object type.
    };

    enum Action : U8 {
        Make = 1,
        Break = 2,
        Move = 3,
        Repeat = 4,
    };

    enum Modifier : U8 {
        LShift = 0x01,
        RShift = 0x02,
        LControl = 0x04,
        RControl = 0x08,
        LAlt = 0x10,
        RAlt = 0x20,
        LOpt = 0x40,
        ROpt = 0x80,
        // Bindings hold modifiers in pairs.
        Shift = LShift | RShift,
        Ctrl = LControl | RControl,
        Alt = LAlt | RAlt,
        Opt = LOpt | ROpt,
    };

    // Key and control codes (objInst). Codes 122..127, 129..143 and 147..255 are unassigned.
    enum KeyCode : U16 {
        KeyNull = 0,
        KeyBackspace = 1,
        KeyTab = 2,
        KeyReturn = 3,
        KeyControl = 4,
        KeyAlt = 5,
        KeyShift = 6,
        KeyPause = 7,
        KeyCapsLock = 8,
        KeyEscape = 9,
        KeySpace = 10,
        KeyPageDown = 11,
        KeyPageUp = 12,
        KeyEnd = 13,
        KeyHome = 14,
        KeyLeft = 15,
        KeyUp = 16,
        KeyRight = 17,
        KeyDown = 18,
        KeyPrint = 19,
        KeyInsert = 20,
        KeyDelete = 21,
        KeyHelp = 22,
        Key0 = 23, // the digits follow in order up to Key9 = 32
        Key9 = 32,
        KeyA = 33, // the letters follow in order up to KeyZ = 58
        KeyZ = 58,
        KeyTilde = 59,
        KeyMinus = 60,
        KeyEquals = 61,
        KeyLBracket = 62,
        KeyRBracket = 63,
        KeyBackslash = 64,
        KeySemicolon = 65,
        KeyApostrophe = 66,
        KeyComma = 67,
        KeyPeriod = 68,
        KeySlash = 69,
        KeyNumpad0 = 70, // up to KeyNumpad0 + 9
        KeyNumpadMult = 80,
        KeyNumpadAdd = 81,
        KeyNumpadSep = 82,
        KeyNumpadMinus = 83,
        KeyNumpadDecimal = 84,
        KeyNumpadDivide = 85,
        KeyNumpadEnter = 86,
        KeyF1 = 87, // up to KeyF24 = 110
        KeyF24 = 110,
        KeyNumLock = 111,
        KeyScrollLock = 112,
        KeyLControl = 113,
        KeyRControl = 114,
        KeyLAlt = 115,
        KeyRAlt = 116,
        KeyLShift = 117,
        KeyRShift = 118,
        KeyWinLWindow = 119,
        KeyWinRWindow = 120,
        KeyWinApps = 121,
        KeyLessThan = 128, // the extra key left of Z on European keyboards
        KeyOpt = 144,
        KeyLOpt = 145,
        KeyROpt = 146,
        Button0 = 256, // up to Button31 = 287
        Button31 = 287,
        XPov = 516,
        YPov = 517,
        UPov = 518,
        DPov = 519,
        LPov = 520,
        RPov = 521,
        XAxis = 523,
        YAxis = 524,
        ZAxis = 525,
        RXAxis = 526,
        RYAxis = 527,
        RZAxis = 528,
        Slider = 529,
        XPov2 = 530,
        YPov2 = 531,
        UPov2 = 532,
        DPov2 = 533,
        LPov2 = 534,
        RPov2 = 535,
        AnyKey = 65534,
    };

    // Hat switches past the first use the second hat's codes.
    static constexpr U16 SecondHatOffset = UPov2 - UPov;

    // The record's header, then the body fields in record order.
    U16 kind = PlatformEvent::Input;
    U16 size = PlatformEvent::InputSize;
    U32 deviceInst = 0;
    F32 fValue = 0.0f;
    U16 deviceType = OtherDevice;
    U16 objType = OtherObject;
    U16 ascii = 0;
    U16 objInst = 0;
    U8 action = 0;
    U8 modifier = 0;
    U16 unused = 0;
    U32 reserved = 0;
};

static_assert(sizeof(InputEvent) == PlatformEvent::InputSize, "InputEvent mirrors the record");

// Every pair with either bit set gets both bits.
U8 normalizeModifiers(U32 modifiers);

// A keyboard event: value 1 for make and repeat, 0 for break.
InputEvent makeKeyEvent(U16 code, U8 action, U8 modifiers, U16 character);

// The record of an event, field by field; the reserved word is always written 0.
void writeInputEvent(const InputEvent& event, U8 (&record)[PlatformEvent::InputSize]);
// The event of an input record (the caller checked its kind).
InputEvent readInputEvent(const PlatformEvent& record);
// Builds the record and queues it on the application object.
void queueInputEvent(const InputEvent& event);
// Queues a mouse-move record: client-area pixels and the modifier bits.
void queueMouseMoveEvent(S32 x, S32 y, U8 modifiers);
