// Asking the processor who it is.
#pragma once

#include "platform/types.h"

// Fills the 12-character vendor text (plus NUL), the family and model bits of the
// signature (EAX & 0xFF0 of function 1) and the feature bits (EDX of function 1, with
// bit 31 from extended function 0x80000001 when offered). False, with nothing filled,
// when the processor cannot identify itself.
bool readProcessorId(char vendor[13], U32& signature, U32& features);

// The processor start-up report: fills the process-wide processor description from the
// processor's answers and logs the extensions found (platform start, once the string table
// exists).
void reportProcessor();
