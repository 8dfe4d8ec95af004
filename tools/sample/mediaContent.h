// The media part's art, file by file: the screen's video, the radio's music, the shapes of
// the screen's frame, the speaker and the game station, and their pictures.
#pragma once

#include "sampleContent.h"

bool writeSampleVideo(SampleOutput& out);   // common/art/media/sampleVideo.ogv
bool writeRadioMusic(SampleOutput& out);    // common/art/media/sampleRadio.mp3
// common/art/shapes/mediaScreenFrame.dts, radioSpeaker.dts and gameStation.dts
bool writeMediaShapes(SampleOutput& out);
bool writeMediaPictures(SampleOutput& out); // their textures, the screen's idle picture, the cells
