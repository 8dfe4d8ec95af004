// Input records: writing and reading them field by field, and queueing them.
#include "platform/inputEvent.h"

#include "platform/gameInterface.h"

#include <cstring>

namespace {

// The writer and the reader both go through these offsets, so a changed one moves both sides
// together. Bytes 22 and 23 have no offset here because nothing reads them.
constexpr U32 DeviceInstOffset = 4;
constexpr U32 ValueOffset = 8;
constexpr U32 DeviceTypeOffset = 12;
constexpr U32 ObjTypeOffset = 14;
constexpr U32 AsciiOffset = 16;
constexpr U32 ObjInstOffset = 18;
constexpr U32 ActionOffset = 20;
constexpr U32 ModifierOffset = 21;
constexpr U32 ReservedOffset = 24;

// A mouse-move record has its own body: bytes 4 and 8 hold coordinates here, not the device
// instance and value of an input record.
constexpr U32 MouseXOffset = 4;
constexpr U32 MouseYOffset = 8;
constexpr U32 MouseModifierOffset = 12;
constexpr U32 MouseReservedOffset = 16;

const U8 kModifierPairs[] = {InputEvent::Shift, InputEvent::Ctrl, InputEvent::Alt, InputEvent::Opt};

// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, and a fraction
// such as 0.5f survives, which U32(value) would cut to 0.
U32 floatBits(F32 value) {
    U32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

F32 bitsFloat(U32 bits) {
    F32 value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// Bits above the low eight match no pair and drop out. For example 0x24 (left control, right alt)
// meets the pairs 0x0C and 0x30 and gives 0x3C.
U8 normalizeModifiers(U32 modifiers) {
    U8 result = 0;
    for (U8 pair : kModifierPairs) {
        if (modifiers & pair) {
            result |= pair;
        }
    }
    return result;
}

// The modifiers are stored as given, without widening to pairs, and deviceInst keeps its default
// of 0.
InputEvent makeKeyEvent(U16 code, U8 action, U8 modifiers, U16 character) {
    InputEvent event;
    event.deviceType = InputEvent::KeyboardDevice;
    event.objType = InputEvent::KeyObject;
    event.objInst = code;
    event.action = action;
    event.modifier = modifiers;
    event.ascii = character;
    event.fValue = action == InputEvent::Break ? 0.0f : 1.0f;
    return event;
}

void writeInputEvent(const InputEvent& event, U8 (&record)[PlatformEvent::InputSize]) {
    // Callers may pass an uninitialised array, and no write below covers bytes 22 and 23, so the
    // clearing keeps stray stack bytes out of the record.
    std::memset(record, 0, sizeof(record));
    writeEventHeader(record, PlatformEvent::Input, PlatformEvent::InputSize);
    writeEventU32(record, DeviceInstOffset, event.deviceInst);
    writeEventU32(record, ValueOffset, floatBits(event.fValue));
    writeEventU16(record, DeviceTypeOffset, event.deviceType);
    writeEventU16(record, ObjTypeOffset, event.objType);
    writeEventU16(record, AsciiOffset, event.ascii);
    writeEventU16(record, ObjInstOffset, event.objInst);
    record[ActionOffset] = event.action;
    record[ModifierOffset] = event.modifier;
    writeEventU32(record, ReservedOffset, 0);
}

// The kind, size, unused and reserved fields keep their defaults; nothing from the record's header
// is copied.
InputEvent readInputEvent(const PlatformEvent& record) {
    InputEvent event;
    event.deviceInst = record.u32At(DeviceInstOffset);
    event.fValue = bitsFloat(record.u32At(ValueOffset));
    event.deviceType = record.u16At(DeviceTypeOffset);
    event.objType = record.u16At(ObjTypeOffset);
    event.ascii = record.u16At(AsciiOffset);
    event.objInst = record.u16At(ObjInstOffset);
    event.action = record.byteAt(ActionOffset);
    event.modifier = record.byteAt(ModifierOffset);
    return event;
}

void queueInputEvent(const InputEvent& event) {
    U8 record[PlatformEvent::InputSize];
    writeInputEvent(event, record);
    GameInterface::get()->queueEvent(record);
}

void queueMouseMoveEvent(S32 x, S32 y, U8 modifiers) {
    U8 record[PlatformEvent::MouseMoveSize] = {};
    writeEventHeader(record, PlatformEvent::MouseMove, PlatformEvent::MouseMoveSize);
    // A negative coordinate wraps, -1 to 0xFFFFFFFF, so a reader has to convert the word back to
    // S32.
    writeEventU32(record, MouseXOffset, U32(x));
    writeEventU32(record, MouseYOffset, U32(y));
    record[MouseModifierOffset] = modifiers;
    writeEventU32(record, MouseReservedOffset, 0);
    GameInterface::get()->queueEvent(record);
}
