// Radio stream fixtures.
#include "radioFixtures.h"

#include "content/mp3Files.h"

#include <cmath>
#include <stdexcept>

namespace RadioFixtures {

// Builds in memory the bytes a radio station would send. The results are plain strings that join
// by concatenation: a tag goes in front of MP3 audio, and icyBody cuts finished audio into pieces
// and puts title blocks between them. Sizes are written byte by byte, so the result does not
// depend on the machine's byte order.
std::string mp3Sine(F32 seconds, F32 frequencyHz, F32 amplitude) {
    const int rate = 44100;
    const int frames = int(seconds * F32(rate));
    std::vector<S16> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * frequencyHz * i / rate);
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = S16(value * 32767.0);
    }
    const std::string mp3 = Mp3Files::encodeStereo(samples, rate, 128);
    if (mp3.empty()) {
        throw std::runtime_error("mp3Sine: LAME failed to encode");
    }
    return mp3;
}

std::string id3Tag(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string body;
    for (const auto& frame : frames) {
        // The leading zero byte names the text encoding and counts in the frame's size: "Tag
        // Title" gives 10.
        const std::string text = std::string(1, '\0') + frame.second; // ISO-8859-1
        const U32 size = U32(text.size());
        body += frame.first;
        body += char(size >> 24);
        body += char(size >> 16);
        body += char(size >> 8);
        body += char(size);
        body += std::string(2, '\0');
        body += text;
    }
    // The tag's size leaves out its own 10-byte header. A body of 200 bytes is written as 0, 0, 1,
    // 72.
    const U32 size = U32(body.size());
    std::string tag = "ID3";
    tag += char(3);
    tag += char(0);
    tag += char(0);
    // The size is synchsafe: seven bits a byte.
    tag += char((size >> 21) & 0x7f);
    tag += char((size >> 14) & 0x7f);
    tag += char((size >> 7) & 0x7f);
    tag += char(size & 0x7f);
    return tag + body;
}

std::string icyBody(const std::string& audio, U32 metaint, const std::string& title) {
    std::string body;
    bool first = true;
    for (size_t at = 0; at < audio.size(); at += metaint) {
        body += audio.substr(at, metaint);
        // A short last piece ends the body without a block; a last piece of exactly metaint bytes
        // still gets one.
        if (at + metaint > audio.size()) {
            break;
        }
        if (first) {
            std::string text = "StreamTitle='" + title + "';StreamUrl='';";
            // Blocks are counted in units of 16 bytes. The title "Test Song" makes 37 characters,
            // padded to 48, so the length byte is 3.
            text.resize((text.size() + 15) / 16 * 16, '\0');
            body += char(text.size() / 16);
            body += text;
            first = false;
        } else {
            body += '\0';
        }
    }
    return body;
}

} // namespace RadioFixtures
