// Image-file lists (".ifl"): text files naming the images of an animated material, one
// frame a line: an image name and an optional count of frames at 30 frames per second.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class Stream;

struct IflFrame {
    static constexpr U32 LineSize = 512;

    char name[LineSize]; // the image name cut at its first "."
    U32 frameCount;      // at least 1
};

// The frame of one line (tabs count as spaces); false for a line without a name. A count
// that is missing, 0 or not a number means 1.
bool parseIflLine(const char* line, IflFrame& frame);
// Every frame line while the stream is good; the line that reaches the end still counts,
// a line ended by another error does not.
void readIflFrames(Stream& stream, Vector<IflFrame>& frames);
