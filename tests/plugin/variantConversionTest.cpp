// Page values and automation values: which page kind each automation type takes, and the
// conversions in both directions.
#include "variantConversion.h"

#include "testBrowser.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks pageKindMatches, toDispatchValue and toPageValue with page values from ofKind, which
// leaves the payload zeroed until a test fills it in. The first test crosses automation types with
// page kinds, and the other two follow values in each direction. The last one starts the plug-in
// library first, because page strings take their memory from the browser's table.
NPVariant ofKind(NPVariantType kind) {
    NPVariant value = {};
    value.type = kind;
    return value;
}

} // namespace

TEST(VariantConversion, EachTypeTakesExactlyOnePageKind) {
    using K = NPVariantType;
    using T = DispatchType;
    struct Case { DispatchType type; NPVariantType taken; };
    const Case cases[] = {
        {T::BStr, K::String}, {T::I1, K::Bool},    {T::I2, K::Int32},
        {T::I4, K::Int32},    {T::UI4, K::Int32},  {T::R4, K::Double},
    };
    const NPVariantType kinds[] = {K::Void, K::Null, K::Bool, K::Int32, K::Double, K::String,
                                   K::Object};
    for (const Case& c : cases) {
        for (NPVariantType kind : kinds) {
            SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " kind " << int(kind));
            // The comparison also fails on a kind accepted in excess: I4 has to take Int32 and
            // turn down Double.
            EXPECT_EQ(pageKindMatches(ofKind(kind), c.type), kind == c.taken);
        }
    }
    for (NPVariantType kind : kinds) {
        EXPECT_FALSE(pageKindMatches(ofKind(kind), T::Void));
    }
}

TEST(VariantConversion, PageToControl) {
    NPVariant value = ofKind(NPVariantType::Int32);
    // I2 keeps the low 16 bits, 0x8001, which read as signed give -32767; I4 keeps the whole
    // 98305.
    value.value.intValue = 0x18001;
    EXPECT_EQ(toDispatchValue(value, DispatchType::I2).integer, S16(0x8001));
    EXPECT_EQ(toDispatchValue(value, DispatchType::I4).integer, 0x18001);
    value.value.intValue = -1;
    // UI4 passes the bits on unchanged, and the integer field still reads them as -1.
    EXPECT_EQ(toDispatchValue(value, DispatchType::UI4).integer, -1);

    value = ofKind(NPVariantType::Bool);
    value.value.boolValue = true;
    // True becomes 255, a byte with all bits set, not 1.
    EXPECT_EQ(toDispatchValue(value, DispatchType::I1).integer, 255);
    value.value.boolValue = false;
    EXPECT_EQ(toDispatchValue(value, DispatchType::I1).integer, 0);

    value = ofKind(NPVariantType::Double);
    value.value.doubleValue = 0.1;
    // The double 0.1 and the float 0.1f differ slightly, so the expected value is the one rounded
    // to float.
    EXPECT_EQ(toDispatchValue(value, DispatchType::R4).real, 0.1f);

    // A page string is its stated bytes, embedded NUL and all, with no terminator needed.
    const char bytes[] = {'a', '\0', 'b', 'X'};
    value = ofKind(NPVariantType::String);
    // The X lies past the length of 3 and would show up in the text if the conversion read too
    // far.
    value.value.stringValue = {bytes, 3};
    const DispatchValue text = toDispatchValue(value, DispatchType::BStr);
    EXPECT_EQ(text.type, DispatchType::BStr);
    EXPECT_EQ(text.text, std::string("a\0b", 3));
    value.value.stringValue = {nullptr, 0};
    EXPECT_EQ(toDispatchValue(value, DispatchType::BStr).text, "");
}

TEST(VariantConversion, ControlToPage) {
    NPPluginFuncs plugin;
    ASSERT_TRUE(startPluginLibrary(plugin));
    struct Case { const char* name; DispatchValue value; NPVariantType kind; S32 integer;
                  double real; };
    // I1 is judged by its low byte: 0x102 leaves 2 and gives true, 0x100 leaves 0 and gives false.
    // I2 extends the sign of 0x8000 to -32768, and UI4 keeps its bits, so 0x80000000 arrives as a
    // negative Int32.
    const Case cases[] = {
        {"I1 low byte set", DispatchValue::makeInteger(DispatchType::I1, 0x100 | 2),
         NPVariantType::Bool, 1, 0},
        {"I1 only high bits", DispatchValue::makeInteger(DispatchType::I1, 0x100),
         NPVariantType::Bool, 0, 0},
        {"I2 negative", DispatchValue::makeInteger(DispatchType::I2, 0x8000),
         NPVariantType::Int32, -32768, 0},
        {"UI4 high bit", DispatchValue::makeInteger(DispatchType::UI4, S32(0x80000000)),
         NPVariantType::Int32, S32(0x80000000), 0},
        {"R4", DispatchValue::makeReal(0.5f), NPVariantType::Double, 0, 0.5},
        {"void", DispatchValue(), NPVariantType::Void, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects Null, so a conversion that left the result untouched would fail the type
        // check, even in the void row.
        NPVariant result = ofKind(NPVariantType::Null);
        ASSERT_TRUE(toPageValue(c.value, result));
        ASSERT_EQ(result.type, c.kind);
        if (c.kind == NPVariantType::Bool) {
            EXPECT_EQ(result.value.boolValue, c.integer != 0);
        } else if (c.kind == NPVariantType::Int32) {
            EXPECT_EQ(result.value.intValue, c.integer);
        } else if (c.kind == NPVariantType::Double) {
            EXPECT_EQ(result.value.doubleValue, c.real);
        }
    }
    NPVariant text = {};
    ASSERT_TRUE(toPageValue(DispatchValue::makeString("world"), text));
    EXPECT_EQ(text.value.stringValue.UTF8Length, 5u);
    EXPECT_EQ(std::strcmp(text.value.stringValue.UTF8Characters, "world"), 0);
    // Finding the pointer among the allocations shows that the text came from memAlloc, which is
    // what lets freeVariant release it.
    EXPECT_EQ(testBrowser().allocations.count(
                  const_cast<NPUTF8*>(text.value.stringValue.UTF8Characters)), 1u);
    testBrowser().freeVariant(text);

    testBrowser().failAllocations = true;
    EXPECT_FALSE(toPageValue(DispatchValue::makeString("world"), text));
    EXPECT_EQ(text.type, NPVariantType::Void);
    // The flag sits in the shared browser and startPluginLibrary does not clear it, so left on it
    // would make allocations fail in later tests.
    testBrowser().failAllocations = false;
}
