// The sample world's media: the screen's video, the radio's music, and the shapes and
// pictures of the screen, the speaker and the game station.
#include "mediaContent.h"

bool writeMediaContent(SampleOutput& out) {
    return writeSampleVideo(out) && writeRadioMusic(out) && writeMediaShapes(out) &&
           writeMediaPictures(out);
}
