// Build identity strings; the numbers come from the build configuration.
#include "platform/buildInfo.h"

#ifndef ENV_BUILD_VERSION
// The fallback lets the file compile when the build configuration defines no version.
#define ENV_BUILD_VERSION ""
#endif
#ifndef ENV_PROTOCOL_VERSION
#define ENV_PROTOCOL_VERSION ""
#endif
#ifndef ENV_COMPILE_TIME
#define ENV_COMPILE_TIME ""
#endif

namespace {
// Looks at the first character, so text must not be null; the result is text itself or a literal,
// and the caller frees neither.
const char* orUnknown(const char* text) {
    return text[0] ? text : "unknown";
}
} // namespace

const char* buildVersionString() {
    return orUnknown(ENV_BUILD_VERSION);
}

const char* protocolVersionString() {
    return orUnknown(ENV_PROTOCOL_VERSION);
}

const char* compileTimeString() {
    // Returned as it stands, without orUnknown.
    return ENV_COMPILE_TIME;
}

const char* buildKindString() {
    return "Release";
}

const char* getProductName() {
    return "Orbly";
}

const char* getMakerName() {
    return "Brackenloft";
}
