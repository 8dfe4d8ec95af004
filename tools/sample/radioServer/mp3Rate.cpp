// The first MP3 frame header's bit rate.
#include "mp3Rate.h"

namespace {

// Kilobits a second by bit-rate index (1-14), for MPEG-1 and for MPEG-2 and 2.5.
const uint32_t Mpeg1Rates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
const uint32_t Mpeg2Rates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

} // namespace

uint32_t mp3BytesPerSecond(const std::string& file) {
    for (size_t at = 0; at + 4 <= file.size(); ++at) {
        const uint8_t b0 = uint8_t(file[at]);
        const uint8_t b1 = uint8_t(file[at + 1]);
        const uint8_t b2 = uint8_t(file[at + 2]);
        const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
        const uint32_t version = (b1 >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const uint32_t layer = (b1 >> 1) & 3;   // 1 layer III
        const uint32_t index = b2 >> 4;
        if (!sync || version == 1 || layer != 1 || index == 0 || index == 15) {
            continue;
        }
        const uint32_t kbps = version == 3 ? Mpeg1Rates[index] : Mpeg2Rates[index];
        return kbps * 1000 / 8;
    }
    return 0;
}
