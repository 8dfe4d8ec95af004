// The sample world's avatar parts, sequences and catalogue items.
#include "sampleContent.h"

bool writeAvatarContent(SampleOutput& out) {
    return true;
}
