// The sample world's the house and its door.
#include "sampleContent.h"

bool writeBuildingContent(SampleOutput& out) {
    return true;
}
