// Processor identification through CPUID.
#include "platform/platformCpu.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

// Reads the vendor text, family and model bits and feature bits through CPUID. The result is
// false, with the outputs untouched, when leaf 0 cannot be read.
bool readProcessorId(char vendor[13], U32& signature, U32& features) {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Every 64-bit x86 processor can toggle the identification flag.
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    // The vendor text runs through ebx, edx, ecx, in that order.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    vendor[12] = '\0';
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    // Drops the stepping in the low four bits: 0x906EA becomes 0x6E0.
    signature = eax & 0xFF0;
    features = edx;
    unsigned int highestExtended = __get_cpuid_max(0x80000000, nullptr);
    if (highestExtended > 0x80000000 && __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) {
        features |= edx & 0x80000000u;
    }
    return true;
}

#else

bool readProcessorId(char vendor[13], U32& signature, U32& features) {
    return false;
}

#endif
