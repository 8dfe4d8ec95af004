// The installed tagged-string intern function.
#include "console/taggedStringHook.h"

namespace {
// Constant-initialised, so an installation during static initialisation always sticks.
Con::TaggedStringInternFunction gInternFunction = nullptr;
} // namespace

namespace Con {

void setTaggedStringInternFunction(TaggedStringInternFunction function) {
    gInternFunction = function;
}

bool internTaggedString(const char* text, U32* id) {
    return gInternFunction && gInternFunction(text, id);
}

} // namespace Con
