// The element nesting depth of XML text, measured before TinyXML parses it: its parser
// recurses once per level, so a deeply nested document from the network would exhaust
// the stack.
#pragma once

#include "platform/types.h"

// True when no element of the text lies deeper than maxDepth. Comments, CDATA sections,
// declarations and quoted attribute values are skipped; an unclosed one ends the scan.
bool xmlDepthWithin(const char* text, U32 maxDepth);
