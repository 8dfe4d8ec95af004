// Processor identification from CPUID answers.
#include "core/processor.h"

#include "platform/platformCpu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The family sits from bit 8 upwards and the model in bits 4 to 7, so family 6 with model 11 gives
// 0x6B0. A model above 15 would spill into the family; the low four bits stay zero.
U32 signatureOf(U32 family, U32 model) {
    return (family << 8) | (model << 4);
}
} // namespace

TEST(IdentifyProcessor, NamesAndTypesByVendorFamilyAndModel) {
    struct Case { const char* vendor; U32 family; U32 model; U32 type; const char* name; };
    // A model without its own row falls back to its family: Intel 5/9 gets type 3 and 6/9 gets
    // type 5. A family that is not recognised, such as 7, gets the vendor's general type 1. The
    // lower-case "genuineintel" row shows that the vendor match ignores case.
    const Case cases[] = {
        {"GenuineIntel", 4, 0, 2, "Intel 486 class"},
        {"GenuineIntel", 5, 2, 3, "Intel Pentium"},
        {"GenuineIntel", 5, 4, 4, "Intel Pentium MMX"},
        {"GenuineIntel", 5, 9, 3, "Intel (unknown, Pentium family)"},
        {"GenuineIntel", 6, 1, 5, "Intel Pentium Pro"},
        {"GenuineIntel", 6, 5, 6, "Intel Pentium II"},
        {"GenuineIntel", 6, 6, 7, "Intel Pentium Celeron"},
        {"GenuineIntel", 6, 11, 8, "Intel Pentium III"},
        {"GenuineIntel", 6, 9, 5, "Intel (unknown, Pentium Pro/II/III family)"},
        {"GenuineIntel", 15, 2, 9, "Intel Pentium 4"},
        {"genuineintel", 7, 0, 1, "Intel (unknown)"},
        {"AuthenticAMD", 5, 2, 12, "AMD K5"},
        {"AuthenticAMD", 5, 6, 10, "AMD K6"},
        {"AuthenticAMD", 5, 8, 11, "AMD K6-2"},
        {"AuthenticAMD", 5, 13, 12, "AMD K6-3"},
        {"AuthenticAMD", 6, 4, 13, "AMD Athlon"},
        {"AuthenticAMD", 15, 1, 14, "AMD (unknown)"},
        {"CyrixInstead", 4, 4, 16, "Cyrix Media GX"},
        {"CyrixInstead", 6, 0, 17, "Cyrix 6x86mx/MII"},
        {"CyrixInstead", 6, 1, 19, "Cyrix (unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessorDescription description;
        // Feature bits are zero here, so the table is decided by vendor and signature alone.
        identifyProcessor(description, c.vendor, signatureOf(c.family, c.model), 0);
        EXPECT_EQ(description.type, c.type);
        EXPECT_STREQ(description.name, c.name);
    }
}

TEST(IdentifyProcessor, PropertyBitsFollowTheVendor) {
    const U32 fpu = 1u << 0, tsc = 1u << 4, mmx = 1u << 23, sse = 1u << 25, amd3d = 1u << 31;
    // Every vendor is offered the same five features, so differences in the result come from the
    // vendor. AMD reports them all as 0x3E, Intel lacks 0x08 and gives 0x36, and Cyrix lacks 0x10
    // as well and gives 0x26.
    const U32 all = fpu | tsc | mmx | sse | amd3d;
    struct Case { const char* vendor; U32 properties; };
    const Case cases[] = {
        {"GenuineIntel", 0x02 | 0x20 | 0x04 | 0x10},
        {"AuthenticAMD", 0x02 | 0x20 | 0x04 | 0x10 | 0x08},
        {"CyrixInstead", 0x02 | 0x20 | 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        ProcessorDescription description;
        identifyProcessor(description, c.vendor, signatureOf(6, 0), all);
        EXPECT_EQ(description.properties, c.properties);
    }
}

TEST(IdentifyProcessor, UnknownVendorKeepsTheDefaults) {
    ProcessorDescription description;
    // The name is set by the caller beforehand and must survive, because an unknown vendor changes
    // neither name nor type. The floating-point feature, bit 0, is still translated to property
    // 0x02.
    description.name = "Unknown x86 Compatible";
    identifyProcessor(description, "SomeOtherChip", signatureOf(6, 1), 1);
    EXPECT_EQ(description.type, 0u);
    EXPECT_STREQ(description.name, "Unknown x86 Compatible");
    EXPECT_EQ(description.properties, 0x02u);
}

TEST(ReadProcessorId, AnswersOnThisMachine) {
    // Twelve vendor characters plus the terminating NUL.
    char vendor[13] = {};
    U32 signature = 0, features = 0;
#if defined(__x86_64__)
    ASSERT_TRUE(readProcessorId(vendor, signature, features));
    EXPECT_EQ(std::strlen(vendor), 12u);
    // Nothing outside the family and model bits may remain, which is the layout signatureOf
    // builds: 0x6B0 would pass, 0x6B1 would not.
    EXPECT_EQ(signature & ~0xFF0u, 0u);
    EXPECT_NE(features & 1u, 0u); // every 64-bit processor has a floating-point unit
#else
    GTEST_SKIP() << "no CPUID on this architecture";
#endif
}
