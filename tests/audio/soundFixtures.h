// Sound files made by the tests: WAV files chunk by chunk (so headers can be made wrong on
// purpose) and as libavformat's muxer writes them, Ogg Vorbis files encoded with
// libvorbisenc, and a working folder whose resource manager loads them as the program does.
#pragma once

#include "platform/types.h"
#include "support/workingFolder.h"

#include <string>
#include <vector>

namespace SoundFixtures {

std::string u16(U32 value);
std::string u32(U32 value);
// One chunk: identifier, size (the body's length unless given) and body, padded to even.
std::string chunk(const std::string& tag, const std::string& body, S64 declaredSize = -1);
// A "fmt " body of 16 bytes.
std::string formatBody(U32 formatTag, U32 channels, U32 rate, U32 bits);
// "RIFF", the size (the content's length + 4 unless given), "WAVE", then the chunks.
std::string riff(const std::string& chunks, S64 declaredSize = -1);
// A PCM file of dataBytes sample bytes (a ramp).
std::string pcmWav(U32 channels, U32 rate, U32 bits, U32 dataBytes);
// A WAV file written by libavformat's WAV muxer of frames sample frames (a ramp) in the
// sample format of the codec (an AVCodecID: PCM_U8, PCM_S16LE, PCM_S24LE, PCM_F32LE...). As
// common encoders do, it writes the extensible format chunk above 48 kHz, above 16 bits or
// above two channels.
std::string libavWav(S32 codecId, U32 channels, U32 rate, U32 frames);
// An Ogg Vorbis file of frames sample frames of a 440 Hz tone.
std::string oggVorbis(U32 channels, U32 rate, U32 frames);

// A working folder with the resource manager and the sound create functions; files are
// added to the manager as they are written.
class SoundFolder {
public:
    SoundFolder();
    ~SoundFolder();
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    void write(const std::string& path, const std::string& bytes);

private:
    WorkingFolder mFolder;
};

} // namespace SoundFixtures
