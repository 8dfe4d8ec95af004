// The file bytes of pictures made in memory: a GBitmap as its PNG or JPEG file, through the
// engine's own encoders.
#pragma once

#include <string>

class GBitmap;

namespace PictureBytes {

// The file of the picture's first level; empty when the encoder refuses it.
std::string pngOf(const GBitmap& picture);
std::string jpegOf(const GBitmap& picture);

} // namespace PictureBytes
