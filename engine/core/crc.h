// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320). Callers start from 0xFFFFFFFF
// and use the result as it is, without the usual final complement; resource, cache and
// file checksums all depend on that.
#pragma once

#include "platform/types.h"

class Stream;

constexpr U32 InitialCrc = 0xFFFFFFFFu;

void crc32BuildTable();
U32 crc32Update(const void* bytes, S32 length, U32 crc);
// crc updated with every byte of the stream, read from position 0 in 4096-byte pieces; the
// stream is left at position 0.
U32 crc32OfStream(Stream& stream, U32 crc);
