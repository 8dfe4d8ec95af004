// PNG files of pictures made in memory: the bytes of a GBitmap as its PNG file, through the
// engine's own PNG writer.
#pragma once

#include <string>

class GBitmap;

namespace PngFiles {

// The PNG file of the picture's first level; empty when the writer refuses it.
std::string pngOf(const GBitmap& picture);

} // namespace PngFiles
