// The kinds a world's server holds pictures as. A client that finds a picture nowhere asks
// for its name with each kind of its group; once the picture has arrived as one of them,
// asking for the others would only bring refusals.
#pragma once

#include "platform/types.h"

constexpr U32 ServedPictureKindCount = 2;
inline constexpr const char* NormalServedPictureKinds[ServedPictureKindCount] = {".png", ".jpg"};
inline constexpr const char* PalettedServedPictureKinds[ServedPictureKindCount] = {".bm8", ".bmp"};

class ResManager;

// Whether the path names a picture of one of these kinds that is found (also below
// "dc/cache") under another kind of its group.
bool pictureFoundAsAnotherKind(ResManager& resources, const char* path);
