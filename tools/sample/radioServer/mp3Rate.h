// The bit rate of an MP3 file from its first frame header, which paces a station that sends
// the file as a live stream.
#pragma once

#include <cstdint>
#include <string>

// Bytes a second of the first MPEG-1 or MPEG-2 layer III frame found; 0 when none is found.
uint32_t mp3BytesPerSecond(const std::string& file);
