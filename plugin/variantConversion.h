// Conversions between the page's script values and the control's automation values.
#pragma once

#include "dispatchControl.h"
#include "npapi.h"

// Whether a page value is of the kind the automation type takes: string for BSTR, bool
// for I1, int32 for I2, I4 and UI4, double for R4.
bool pageKindMatches(const NPVariant& value, DispatchType type);
// The automation value of a page value of the matching kind: a string's stated bytes as
// they are, int32 cut to 16 bits for I2, double narrowed to a float, bool to 255 or 0.
DispatchValue toDispatchValue(const NPVariant& value, DispatchType type);
// The page value of an automation value; a string is copied into memory from the browser.
// False (the result left void) when that memory cannot be had.
bool toPageValue(const DispatchValue& value, NPVariant& result);
