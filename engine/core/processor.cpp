// Processor identification tables.
#include "core/processor.h"

#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// Turns the raw CPUID answers into a type number, a display name and property bits. The family and
// model are cut out of the signature, the vendor text picks one of the identify helpers, and the
// Identity it returns is copied into the caller's description. Each helper ends in a fallback, so
// a recognised vendor yields a name even for an unlisted processor. The type numbers are plain
// literals here, so a change to one must be matched wherever they are compared.
struct Identity {
    U32 type;
    const char* name;
};

Identity identifyIntel(U32 family, U32 model) {
    switch (family) {
    case 4:
        return {2, "Intel 486 class"};
    case 5:
        if (model >= 1 && model <= 3) {
            return {3, "Intel Pentium"};
        }
        if (model == 4) {
            return {4, "Intel Pentium MMX"};
        }
        return {3, "Intel (unknown, Pentium family)"};
    case 6:
        switch (model) {
        case 1:
            return {5, "Intel Pentium Pro"};
        case 3:
        case 5:
            return {6, "Intel Pentium II"};
        case 6:
            return {7, "Intel Pentium Celeron"};
        case 7:
        case 8:
        case 10:
        case 11:
            return {8, "Intel Pentium III"};
        default:
            return {5, "Intel (unknown, Pentium Pro/II/III family)"};
        }
    case 15:
        return {9, "Intel Pentium 4"};
    default:
        return {1, "Intel (unknown)"};
    }
}

Identity identifyAmd(U32 family, U32 model) {
    if (family == 5) {
        if (model <= 3) {
            return {12, "AMD K5"};
        }
        if (model <= 7) {
            return {10, "AMD K6"};
        }
        if (model == 8) {
            return {11, "AMD K6-2"};
        }
        return {12, "AMD K6-3"};
    }
    if (family == 6) {
        return {13, "AMD Athlon"};
    }
    return {14, "AMD (unknown)"};
}

Identity identifyCyrix(U32 signature) {
    switch (signature) {
    case 0x440:
        return {16, "Cyrix Media GX"};
    case 0x520:
        return {15, "Cyrix 6x86"};
    case 0x540:
        return {18, "Cyrix GXm"};
    case 0x600:
        return {17, "Cyrix 6x86mx/MII"};
    default:
        return {19, "Cyrix (unknown)"};
    }
}

} // namespace

// The function-local static is built on the first call, and later calls return the same object.
ProcessorDescription& processorDescription() {
    static ProcessorDescription description;
    return description;
}

void identifyProcessor(ProcessorDescription& description, const char* vendor, U32 signature,
                       U32 features) {
    // Each field is four bits wide: signature 0x673 gives family 6 and model 7, which
    // identifyIntel maps to type 8, "Intel Pentium III".
    U32 family = (signature >> 8) & 0xF;
    U32 model = (signature >> 4) & 0xF;
    // Bits are only added to properties, so whatever the caller set before stays.
    if (features & (1u << 0)) {
        description.properties |= ProcessorDescription::FloatingPoint;
    }
    if (features & (1u << 4)) {
        description.properties |= ProcessorDescription::TimeStampCounter;
    }
    if (features & (1u << 23)) {
        description.properties |= ProcessorDescription::Mmx;
    }
    bool sse = (features & (1u << 25)) != 0;
    // The null name marks "no vendor matched" and is tested at the end.
    Identity identity{description.type, nullptr};
    if (stringCompareNoCase(vendor, "GenuineIntel") == 0) {
        if (sse) {
            description.properties |= ProcessorDescription::Sse;
        }
        identity = identifyIntel(family, model);
    } else if (stringCompareNoCase(vendor, "AuthenticAMD") == 0) {
        if (features & (1u << 31)) {
            description.properties |= ProcessorDescription::ThreeDNow;
        }
        if (sse) {
            description.properties |= ProcessorDescription::Sse;
        }
        identity = identifyAmd(family, model);
    } else if (stringCompareNoCase(vendor, "CyrixInstead") == 0) {
        identity = identifyCyrix(signature);
    }
    if (identity.name) {
        description.type = identity.type;
        // Interning gives the description a table entry to keep instead of the literal's own
        // address.
        description.name = internString(identity.name, false);
    }
}
