// Bitmap resources: the create functions of the bitmap file formats and caches, and the
// processor-specific bitmap routines.
#pragma once

class ResourceInstance;
class Stream;

// Each builds a bitmap from an open stream; null when the data is not such a picture.
ResourceInstance* constructBitmapJPEG(Stream& stream);
ResourceInstance* constructBitmapPNG(Stream& stream);
ResourceInstance* constructBitmapGIF(Stream& stream);
ResourceInstance* constructBitmapDBMC(Stream& stream);
ResourceInstance* constructBitmapDBM(Stream& stream);
ResourceInstance* constructBitmapBMP(Stream& stream);
ResourceInstance* constructBitmapBM8(Stream& stream);

// Installs the mip-level and pixel-conversion routines for this processor.
void installBitmapRoutines();
