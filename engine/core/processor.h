// The process-wide processor description, filled at platform start from the processor's
// identification answers.
#pragma once

#include "platform/types.h"

struct ProcessorDescription {
    // Extension bits of properties.
    enum : U32 {
        PlainC = 0x01,
        FloatingPoint = 0x02,
        Mmx = 0x04,
        ThreeDNow = 0x08,
        Sse = 0x10,
        TimeStampCounter = 0x20,
    };

    U32 type = 0;
    StringTableEntry name = nullptr; // interned
    U32 mhz = 0;
    U32 properties = 0;
};

ProcessorDescription& processorDescription();

// Sets type and name and adds property bits from CPUID answers: vendor text, signature
// (family and model bits) and feature bits. An unknown vendor leaves type and name alone.
void identifyProcessor(ProcessorDescription& description, const char* vendor, U32 signature,
                       U32 features);
