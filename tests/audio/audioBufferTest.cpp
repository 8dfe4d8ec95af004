// Sound buffers: WAV and Ogg Vorbis files read into real OpenAL buffers (OpenAL playing
// into no sound card), malformed files refused, and sounds found by name.
#include "audio/audioBuffer.h"

#include "audio/audio.h"
#include "audio/soundData.h"
#include "audio/wavFile.h"
#include "core/memStream.h"
#include "soundFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <string>

using namespace SoundFixtures;

namespace {

// Builds sound files in memory, has AudioBuffer read them through a MemStream, and asks OpenAL for
// the format and size of the buffer that results. BufferFacts holds those answers, for comparison
// with the expected ones in the case tables. The SoundBuffers fixture starts audio around each
// test, since reading into a buffer needs an OpenAL context. The tests with damaged files also
// call the WAV and Ogg readers directly, where reaching past the data matters more than the
// result. The last tests cover finding files by name and reading without audio.
struct BufferFacts {
    ALint channels = 0;
    ALint bits = 0;
    ALint frequency = 0;
    ALint size = 0;
};

// The facts start at zero, so a query that writes nothing shows up as a mismatch.
BufferFacts factsOf(ALuint buffer) {
    BufferFacts facts;
    gOpenAL.alGetBufferi(buffer, AL_CHANNELS, &facts.channels);
    gOpenAL.alGetBufferi(buffer, AL_BITS, &facts.bits);
    gOpenAL.alGetBufferi(buffer, AL_FREQUENCY, &facts.frequency);
    gOpenAL.alGetBufferi(buffer, AL_SIZE, &facts.size);
    return facts;
}

// The bytes are taken by value because MemStream gets a pointer to writable memory. Stream and
// copy both end with this call, so the reader must have taken all it needs by then.
bool readInto(AudioBuffer& buffer, std::string bytes, bool ogg) {
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    return ogg ? buffer.readOgg(stream) : buffer.readWav(stream);
}

class SoundBuffers : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(audioStartup()); }
    void TearDown() override { audioShutdown(); }
};

} // namespace

TEST_F(SoundBuffers, WavFilesLoadInTheirOwnFormatAndRate) {
    const std::string samples(400, 'x');
    const std::string fmtMono16 = chunk("fmt ", formatBody(1, 1, 22050, 16));
    struct Case {
        const char* name;
        std::string file;
        BufferFacts expected;
    };
    // The expected size is in bytes and covers whole frames only. In the case with the overlong
    // data chunk, 1000000 bytes are announced but 401 follow, and at 2 bytes a frame that gives
    // 400. The LIST body of 3 bytes checks that the pad byte after an odd chunk is skipped;
    // otherwise the next chunk header would be read one byte off.
    const Case cases[] = {
        {"8-bit stereo", pcmWav(2, 11025, 8, 1000), {2, 8, 11025, 1000}},
        {"8-bit mono", pcmWav(1, 8000, 8, 999), {1, 8, 8000, 999}},
        {"16-bit mono", pcmWav(1, 22050, 16, 1000), {1, 16, 22050, 1000}},
        {"16-bit stereo", pcmWav(2, 44100, 16, 4000), {2, 16, 44100, 4000}},
        {"other chunks before and between, one of odd length",
         riff(chunk("LIST", "abc") + fmtMono16 + chunk("smpl", std::string(60, '\0')) +
              chunk("data", samples)),
         {1, 16, 22050, 400}},
        {"a fmt chunk with an extension",
         riff(chunk("fmt ", formatBody(1, 1, 22050, 16) + u16(0)) + chunk("data", samples)),
         {1, 16, 22050, 400}},
        {"a data chunk longer than the file gives the whole frames present",
         riff(fmtMono16 + chunk("data", samples, 1000000) + "z"),
         {1, 16, 22050, 400}},
        {"a RIFF size past the file",
         riff(fmtMono16 + chunk("data", samples), 0x7FFFFFF0),
         {1, 16, 22050, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer;
        ASSERT_TRUE(readInto(buffer, c.file, false));
        const BufferFacts facts = factsOf(buffer.ensureLoaded());
        EXPECT_EQ(facts.channels, c.expected.channels);
        EXPECT_EQ(facts.bits, c.expected.bits);
        EXPECT_EQ(facts.frequency, c.expected.frequency);
        EXPECT_EQ(facts.size, c.expected.size);
    }
}

// Files as libavformat writes them: the extensible format chunk is read, and what still
// cannot play is refused with its reason.
TEST_F(SoundBuffers, WavFilesWithTheExtensibleFormatChunkPlayOrSayWhyNot) {
    struct Case {
        const char* name;
        AVCodecID codec;
        U32 channels;
        U32 rate;
        bool extensible;
        const char* refusal; // null: plays
        BufferFacts expected;
    };
    // The sizes are 4000 frames times the bytes per frame: 4 for 16-bit stereo, 2 for 16-bit mono
    // and for 8-bit stereo.
    const Case cases[] = {
        {"16-bit stereo at 96 kHz", AV_CODEC_ID_PCM_S16LE, 2, 96000, true, nullptr,
         {2, 16, 96000, 4000 * 4}},
        {"16-bit mono at 192 kHz", AV_CODEC_ID_PCM_S16LE, 1, 192000, true, nullptr,
         {1, 16, 192000, 4000 * 2}},
        {"8-bit stereo at 88.2 kHz", AV_CODEC_ID_PCM_U8, 2, 88200, true, nullptr,
         {2, 8, 88200, 4000 * 2}},
        {"16-bit stereo at 44.1 kHz (plain chunk)", AV_CODEC_ID_PCM_S16LE, 2, 44100, false,
         nullptr, {2, 16, 44100, 4000 * 4}},
        {"24-bit stereo", AV_CODEC_ID_PCM_S24LE, 2, 48000, true,
         "AudioBuffer::readWav: 24-bit samples: only 8- and 16-bit samples play", {}},
        {"six channels", AV_CODEC_ID_PCM_S16LE, 6, 48000, true,
         "AudioBuffer::readWav: 6 channels: only one or two play", {}},
        {"32-bit float", AV_CODEC_ID_PCM_F32LE, 2, 44100, true,
         "AudioBuffer::readWav: extensible sub-format 3 is not integer PCM", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = libavWav(c.codec, c.channels, c.rate, 4000);
        // 44 bytes is the length of the plain header, so this asserts that samples follow and that
        // the substr below stays in range.
        ASSERT_GT(file.size(), 44u);
        // The format tag is at offset 20, after the 12-byte RIFF header and the 8-byte header of
        // the fmt chunk. Checking it proves that the file really exercises the chunk kind the case
        // names.
        EXPECT_EQ(file.substr(20, 2) == u16(0xFFFE), c.extensible);
        AudioBuffer buffer;
        CapturedLog log;
        ASSERT_EQ(readInto(buffer, file, false), c.refusal == nullptr);
        if (c.refusal) {
            // One line and no more: the reason is logged once, not again by an outer caller.
            EXPECT_EQ(log.containing(c.refusal).size(), 1u);
            continue;
        }
        const BufferFacts facts = factsOf(buffer.ensureLoaded());
        EXPECT_EQ(facts.channels, c.expected.channels);
        EXPECT_EQ(facts.bits, c.expected.bits);
        EXPECT_EQ(facts.frequency, c.expected.frequency);
        EXPECT_EQ(facts.size, c.expected.size);
    }
}

TEST_F(SoundBuffers, WavFilesWithoutPlayablePcmAreRefused) {
    const std::string samples(400, 'x');
    const std::string data = chunk("data", samples);
    struct Case {
        const char* name;
        std::string file;
    };
    // Two cases turn on arithmetic. Half a frame: 16-bit stereo needs 4 bytes and only 3 are
    // there, so no whole frame is left. The huge chunk: its body starts at 20, and 20 + 0xFFFFFFF0
    // wraps to 4 in 32 bits, so a careless skip would land back inside the file and read on.
    const Case cases[] = {
        {"compressed (IEEE float)", riff(chunk("fmt ", formatBody(3, 1, 22050, 32)) + data)},
        {"compressed (MPEG)", riff(chunk("fmt ", formatBody(0x55, 2, 44100, 0)) + data)},
        {"three channels", riff(chunk("fmt ", formatBody(1, 3, 22050, 16)) + data)},
        {"no channels", riff(chunk("fmt ", formatBody(1, 0, 22050, 16)) + data)},
        {"fmt shorter than 16 bytes",
         riff(chunk("fmt ", formatBody(1, 1, 22050, 16).substr(0, 8)) + data)},
        {"data before fmt", riff(data + chunk("fmt ", formatBody(1, 1, 22050, 16)))},
        {"no data", riff(chunk("fmt ", formatBody(1, 1, 22050, 16)))},
        {"empty data", riff(chunk("fmt ", formatBody(1, 1, 22050, 16)) + chunk("data", ""))},
        {"half a frame", riff(chunk("fmt ", formatBody(1, 2, 22050, 16)) + chunk("data", "abc"))},
        {"RIFF size below 4", riff(chunk("fmt ", formatBody(1, 1, 22050, 16)) + data, 3)},
        {"a huge chunk before fmt",
         riff(chunk("junk", "", 0xFFFFFFF0) + chunk("fmt ", formatBody(1, 1, 22050, 16)) + data)},
        {"cut inside the header", pcmWav(1, 22050, 16, 100).substr(0, 10)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer;
        CapturedLog log;
        EXPECT_FALSE(readInto(buffer, c.file, false));
        // Each refusal must leave exactly one line, whichever check caused it.
        EXPECT_EQ(log.containing("AudioBuffer::readWav").size(), 1u);
    }
}

// Every prefix and many single-byte changes of a valid file, read under the sanitizers.
TEST_F(SoundBuffers, DamagedWavFilesNeverReadOutsideTheFile) {
    // The file has an odd-sized chunk, one to skip, the format and the data, so that cuts and
    // changes fall into all these parts.
    const std::string file =
        riff(chunk("LIST", "abc") + chunk("fmt ", formatBody(1, 2, 8000, 8)) +
             chunk("smpl", std::string(60, '\1')) + chunk("data", std::string(64, 'd')));
    // The bound includes the full size, so the run goes from an empty file to the undamaged one.
    for (size_t length = 0; length <= file.size(); ++length) {
        SoundData data;
        std::string prefix = file.substr(0, length);
        MemStream stream(static_cast<U32>(prefix.size()), prefix.data(), true, false);
        // A shortened file may still load, when the cut falls within the samples. What is checked
        // is that no more bytes come out than went in.
        if (readWavSound(stream, data)) {
            EXPECT_LE(data.size(), prefix.size()) << length;
        }
    }
    for (size_t at = 0; at < file.size(); ++at) {
        // In a size field these values give the extremes: a top byte of 0x7F makes a size near the
        // signed 32-bit limit, and 0xFF one near 4 GB.
        for (U8 value : {0x00, 0x7F, 0xFF}) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(value);
            SoundData data;
            MemStream stream(static_cast<U32>(damaged.size()), damaged.data(), true, false);
            if (readWavSound(stream, data)) {
                EXPECT_LE(data.size(), damaged.size()) << at;
            }
        }
    }
}

TEST_F(SoundBuffers, OggVorbisFilesDecodeWhole) {
    struct Case {
        U32 channels;
        U32 rate;
        U32 frames;
        ALint expectedChannels;
    };
    for (const Case& c : {Case{1, 22050, 30000, 1}, Case{2, 44100, 5000, 2}}) {
        SCOPED_TRACE(c.channels);
        AudioBuffer buffer;
        ASSERT_TRUE(readInto(buffer, oggVorbis(c.channels, c.rate, c.frames), true));
        const BufferFacts facts = factsOf(buffer.ensureLoaded());
        EXPECT_EQ(facts.channels, c.expectedChannels);
        EXPECT_EQ(facts.bits, 16);
        EXPECT_EQ(facts.frequency, static_cast<ALint>(c.rate));
        // The decoded length must match to the frame, at 2 bytes per sample: 30000 mono frames
        // give 60000 bytes and 5000 stereo frames 20000.
        EXPECT_EQ(facts.size, static_cast<ALint>(c.frames * c.channels * 2));
    }
}

TEST_F(SoundBuffers, OggFilesTheDecoderCannotPlayAreRefused) {
    // Long enough that three quarters of the file still hold plenty of audio, while the first 200
    // bytes hold none.
    const std::string good = oggVorbis(1, 22050, 300000);
    struct Case {
        const char* name;
        std::string file;
        bool loads;
    };
    // A cut file and a useless one differ: if some audio decodes, the sound loads with that part;
    // if none does, it is refused.
    const Case cases[] = {
        {"three channels", oggVorbis(3, 22050, 4000), false},
        {"not Ogg", pcmWav(1, 22050, 16, 400), false},
        {"only the headers", good.substr(0, 200), false},
        {"cut in the middle gives what decodes", good.substr(0, good.size() * 3 / 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer;
        EXPECT_EQ(readInto(buffer, c.file, true), c.loads);
    }
    // Damage here and there: decoded or refused, never read past the data.
    const std::string small = oggVorbis(2, 11025, 30000);
    // One byte is changed per round, 211 bytes apart, so the whole file is sampled without
    // decoding it once for each byte.
    for (size_t at = 0; at < small.size(); at += 211) {
        std::string damaged = small;
        // XOR with a nonzero value is sure to change the byte, whatever it was.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        SoundData data;
        MemStream stream(static_cast<U32>(damaged.size()), damaged.data(), true, false);
        // The result is ignored on purpose, as both outcomes are allowed; the round is there for
        // the sanitizers.
        decodeOggSound(stream, data);
    }
}

TEST_F(SoundBuffers, AcquireFallsBackFromWavToOgg) {
    SoundFolder folder;
    folder.write("sounds/only.ogg", oggVorbis(1, 22050, 2000));
    folder.write("sounds/both.wav", pcmWav(1, 22050, 16, 100));
    folder.write("sounds/both.ogg", oggVorbis(1, 22050, 2000));
    folder.write("sounds/broken.wav", "not a sound");

    ResourceHandle handle;
    // The name asked for ends in .wav, but the entry found is the Ogg file of the same base name.
    handle.assign(AudioBuffer::acquire("sounds/only.wav"));
    ASSERT_NE(handle.getEntry(), nullptr);
    EXPECT_STREQ(handle.getEntry()->name, "only.ogg");
    EXPECT_NE(dynamic_cast<AudioBuffer*>(handle.getInstance()), nullptr);

    handle.assign(AudioBuffer::acquire("sounds/both.wav"));
    ASSERT_NE(handle.getEntry(), nullptr);
    // With both files present the WAV is taken, so the Ogg file is a fallback and not a
    // preference.
    EXPECT_STREQ(handle.getEntry()->name, "both.wav");

    // A known file that does not load gets a buffer without data under its name.
    handle.assign(AudioBuffer::acquire("sounds/broken.wav"));
    // Callers must tell two failures apart: a file that exists but cannot be read still gives an
    // entry and an AudioBuffer, whereas a missing one gives a null entry.
    ASSERT_NE(handle.getEntry(), nullptr);
    AudioBuffer* empty = dynamic_cast<AudioBuffer*>(handle.getInstance());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getFileName(), "sounds/broken.wav");

    handle.assign(AudioBuffer::acquire("sounds/missing.wav"));
    EXPECT_EQ(handle.getEntry(), nullptr);
    handle.release();
}

// This test does not use the fixture, so audioStartup has not been called for it.
TEST(SoundBuffersWithoutAudio, NeedAnOpenALContext) {
    AudioBuffer buffer;
    EXPECT_EQ(buffer.ensureLoaded(), 0u);
    CapturedLog log;
    // The file itself is valid, so the refusal and its log line can come only from the missing
    // context.
    EXPECT_FALSE(readInto(buffer, pcmWav(1, 22050, 16, 100), false));
    EXPECT_EQ(log.containing("AudioBuffer: no OpenAL buffer").size(), 1u);
}
