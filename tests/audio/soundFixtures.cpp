// Making the tests' sound files.
#include "soundFixtures.h"

#include "audio/audioBuffer.h"
#include "content/oggFiles.h"
#include "core/resManager.h"

#include <cstdlib>

namespace SoundFixtures {

std::string u16(U32 value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32(U32 value) {
    return u16(value & 0xFFFF) + u16(value >> 16);
}

std::string chunk(const std::string& tag, const std::string& body, S64 declaredSize) {
    const U32 size =
        declaredSize < 0 ? static_cast<U32>(body.size()) : static_cast<U32>(declaredSize);
    std::string bytes = tag + u32(size) + body;
    if (body.size() % 2) {
        bytes += '\0';
    }
    return bytes;
}

std::string formatBody(U32 formatTag, U32 channels, U32 rate, U32 bits) {
    const U32 blockAlign = channels * (bits / 8);
    return u16(formatTag) + u16(channels) + u32(rate) + u32(rate * blockAlign) + u16(blockAlign) +
           u16(bits);
}

std::string riff(const std::string& chunks, S64 declaredSize) {
    const U32 size =
        declaredSize < 0 ? static_cast<U32>(chunks.size() + 4) : static_cast<U32>(declaredSize);
    return "RIFF" + u32(size) + "WAVE" + chunks;
}

std::string pcmWav(U32 channels, U32 rate, U32 bits, U32 dataBytes) {
    std::string samples(dataBytes, '\0');
    for (U32 i = 0; i < dataBytes; ++i) {
        samples[i] = static_cast<char>(i * 7);
    }
    return riff(chunk("fmt ", formatBody(1, channels, rate, bits)) + chunk("data", samples));
}

std::string oggVorbis(U32 channels, U32 rate, U32 frames) {
    OggFiles::Sound sound = OggFiles::tone(channels, rate, frames, 440.0f, 0.5f);
    sound.quality = 0.4f;
    return OggFiles::encodeSound(sound);
}

SoundFolder::SoundFolder() {
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".wav", constructWavResource);
    ResManager::get()->setCreateFunction(".ogg", constructOggResource);
}

SoundFolder::~SoundFolder() {
    ResManager::destroy();
}

void SoundFolder::write(const std::string& path, const std::string& bytes) {
    mFolder.folder().write(path, bytes);
    ResManager::get()->addFile(path.c_str());
}

} // namespace SoundFixtures
