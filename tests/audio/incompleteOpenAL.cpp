// A stand-in OpenAL library that exports every core function name except alSourceRewindv
// and alcGetContextsDevice: the loader must report both and load nothing. The functions
// only need to exist; the loader never calls them.
#include "audio/openALFunctions.h"

// Renamed, so these two names are not exported.
#define alSourceRewindv alSourceRewindv_absent
#define alcGetContextsDevice alcGetContextsDevice_absent

#define EXPORT_NAME(name, pointerType)                                                             \
    extern "C" __attribute__((visibility("default"))) void name() {}
OPENAL_CORE_FUNCTIONS(EXPORT_NAME)
