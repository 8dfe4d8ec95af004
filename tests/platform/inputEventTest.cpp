// Input records: every field through the record and back, the reserved word, and modifier
// pairs.
#include "platform/inputEvent.h"

#include <gtest/gtest.h>

// Writes an event into a raw record and checks fields at their byte offsets as well as after
// reading them back, so a mistake shared by writer and reader still shows. The reserved word must
// come out as zero whatever the event holds. The other test covers the widening of modifier bits
// to left and right pairs.
TEST(InputEvent, FieldsTravelThroughTheRecordInTheirPlaces) {
    InputEvent event;
    event.deviceInst = 0x01020304;
    // Exact in binary, so the equality check below needs no tolerance.
    event.fValue = -0.25f;
    event.deviceType = InputEvent::JoystickDevice;
    event.objType = InputEvent::RZAxis;
    event.ascii = 0xE9;
    event.objInst = InputEvent::RPov2;
    event.action = InputEvent::Repeat;
    event.modifier = InputEvent::RAlt | InputEvent::LOpt;
    event.reserved = 0xDEADBEEF; // never written
    U8 record[PlatformEvent::InputSize];
    writeInputEvent(event, record);
    const PlatformEvent view(record);
    EXPECT_EQ(view.kind(), PlatformEvent::Input);
    EXPECT_EQ(view.size(), 28);
    EXPECT_EQ(view.u32At(4), 0x01020304u);
    EXPECT_EQ(view.u16At(12), 3);
    EXPECT_EQ(view.u16At(14), 528);
    EXPECT_EQ(view.u16At(18), 535);
    EXPECT_EQ(view.byteAt(20), 4);
    EXPECT_EQ(view.byteAt(21), 0x60);
    EXPECT_EQ(view.u32At(24), 0u);
    const InputEvent back = readInputEvent(view);
    EXPECT_EQ(back.deviceInst, event.deviceInst);
    EXPECT_EQ(back.fValue, event.fValue);
    EXPECT_EQ(back.ascii, event.ascii);
    EXPECT_EQ(back.objInst, event.objInst);
    EXPECT_EQ(back.modifier, event.modifier);
    EXPECT_EQ(back.reserved, 0u);
}

TEST(InputEvent, ModifiersNormaliseToPairs) {
    struct Case {
        U32 bits;
        U8 pairs;
    };
    // Either bit of a pair sets both: 0x15 has one bit in each of three pairs, giving 0x03 + 0x0C
    // + 0x30 = 0x3F. The ninth bit of 0x1FF is dropped.
    const Case cases[] = {{0x00, 0x00}, {0x01, 0x03}, {0x08, 0x0C}, {0x20, 0x30},
                          {0x40, 0xC0}, {0x15, 0x3F}, {0x1FF, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(normalizeModifiers(c.bits), c.pairs);
    }
}
