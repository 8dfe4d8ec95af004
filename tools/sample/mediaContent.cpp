// The sample world's video, radio music and the game station.
#include "sampleContent.h"

bool writeMediaContent(SampleOutput& out) {
    return true;
}
