// The sample world's terrain, sky, water and props.
#include "sampleContent.h"

bool writeGroundContent(SampleOutput& out) {
    return true;
}
