// The sample world's pictures the engine and the editors load by name.
#include "sampleContent.h"

bool writeInterfaceContent(SampleOutput& out) {
    return true;
}
