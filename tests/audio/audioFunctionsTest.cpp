// The sound script functions over the audio core (on the recording OpenAL stand-in): their
// results, the parameter-name table and every message.
#include "audio/alxState.h"

#include "console/scriptFunctionCall.h"
#include "console/simTestSupport.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

// Runs the script functions against the recording OpenAL, with one WAV file and a few datablocks
// ready. The folder and the fake are members, so they exist before SetUp() opens the device and
// are still there when TearDown() shuts it down.
class SoundScript : public testing::Test {
protected:
    void SetUp() override {
        callFunction("deleteDataBlocks");
        // The last argument is a size in bytes: 44,100 bytes of 16-bit mono at 22,050 Hz last one
        // second, which is the 1000 that alxGetWaveLen must give below.
        mFolder.write("sounds/beep.wav", pcmWav(1, 22050, 16, 44100));
        ASSERT_TRUE(Alx::openAudioDevice());
        run("datablock AudioDescription(ScriptDescription) { volume = 1; };"
            "datablock AudioDescription(ScriptDescription3D) { is3D = true; maxDistance = 500; };"
            "datablock AudioProfile(ScriptProfile) { description = ScriptDescription3D;"
            "  filename = \"sounds/beep.wav\"; };");
    }
    void TearDown() override {
        // Sound stops first, while the datablocks that the sounds were made from still exist.
        audioShutdown();
        callFunction("deleteDataBlocks");
    }

    // The first entry is the function name. The vector holds bare pointers, so strings passed
    // through c_str() must live until the call returns.
    std::string call(std::vector<const char*> argv) { return callScriptFunction(argv); }
    // Turns a handle, as script sees it, into the recorded state of the OpenAL source behind it,
    // so that tests can check what reached OpenAL and not only what the getters report.
    FakeOpenAL::Source& sourceOf(const std::string& handle) {
        // A handle is an unsigned 32-bit number in text form; stoll covers that whole range, where
        // stoi would throw above 2,147,483,647.
        const S32 slot = Alx::findSlot(static_cast<U32>(std::stoll(handle)));
        EXPECT_GE(slot, 0) << handle;
        // A missing slot has already failed the test above; slot 0 merely keeps the index from
        // going negative.
        return mOpenAL.source(Alx::gState.slots[slot < 0 ? 0 : slot].source);
    }

    SoundFolder mFolder;
    FakeOpenAL mOpenAL;
};

} // namespace

TEST_F(SoundScript, CallsGiveTheirResultsAndMessages) {
    struct Case {
        std::vector<const char*> call;
        std::string result;
        const char* message; // logged once, or null for nothing
    };
    // The rows run in order on one device, and some depend on earlier ones: a linear listener gain
    // of 0.5 is read back as 0.123 on the AL_GAIN scale and as 0.5 on the linear one, positions
    // are set and then read, and a channel volume of 7 is read back as 1. No sound exists yet, so
    // handle 5 names none. A number alone, such as 1234, counts as a handle and fails silently,
    // while an unknown name is reported.
    const Case cases[] = {
        {{"alGetString", "AL_VERSION"}, "1.1 recording fake", nullptr},
        {{"alGetString", "al_version"}, "1.1 recording fake", nullptr},
        {{"alGetString", "AL_GAIN"}, "", "alGetString: invalid enum name 'AL_GAIN'"},
        {{"alxGetSource3f", "5", "AL_GAIN"},
         "0 0 0",
         "cAudio_alxGetSource3f: invalid enum name 'AL_GAIN'"},
        {{"alxGetSourcef", "5", "AL_POSITION"},
         "0",
         "cAudio_alxGetSourcef: invalid enum name 'AL_POSITION'"},
        {{"alxGetSourcei", "5", "AL_PITCH"},
         "0",
         "cAudio_alxGetSourcei: invalid enum name 'AL_PITCH'"},
        {{"alxSourcef", "5", "AL_LOOPING", "1"}, "", "cAudio_alxSourcef: invalid enum name"},
        {{"alxSourcei", "5", "AL_ORIENTATION", "1"}, "", "cAudio_alxSourcei: invalid enum name"},
        {{"alxSource3f", "5", "AL_POSITION", "1", "2"},
         "",
         "cAudio_alxSource3f: wrong number of args"},
        {{"alxSource3f", "5", "AL_GAIN", "1 2 3"},
         "",
         "cAudio_alxSource3f: invalid enum name 'AL_GAIN'"},
        {{"alxCreateSource", "NoSuchSound"},
         "0",
         "Unable to locate audio profile/description 'NoSuchSound'"},
        {{"alxPlay", "NoSuchProfile", "1 2 3"},
         "0",
         "Unable to locate audio profile 'NoSuchProfile'"},
        {{"alxPlay2", "ScriptDescription"},
         "0",
         "Unable to locate audio profile 'ScriptDescription'"},
        {{"alxPlay", "1234"}, "0", nullptr},
        {{"alxListenerf", "AL_PITCH", "1"}, "", "alxListenerf: invalid enum name 'AL_PITCH'"},
        {{"alxListenerf", "al_gain_linear", "0.5"}, "", nullptr},
        {{"alxGetListenerf", "AL_GAIN"}, "0.123", nullptr},
        {{"alxGetListenerf", "AL_GAIN_LINEAR"}, "0.5", nullptr},
        {{"alxGetListenerf", "AL_DIRECTION"}, "0", "alxGetListenerf: invalid enum name"},
        {{"alListener3f", "AL_POSITION", "1 2 3"}, "", nullptr},
        {{"alGetListener3f", "AL_POSITION"}, "  1.000   2.000   3.000", nullptr},
        {{"alListener3f", "AL_POSITION", "4", "5", "6"}, "", nullptr},
        {{"alGetListener3f", "AL_POSITION"}, "  4.000   5.000   6.000", nullptr},
        {{"alListener3f", "AL_POSITION", "4", "5"}, "", "alListener3f: wrong number of arguments"},
        {{"alListener3f", "AL_DIRECTION", "4 5 6"}, "", "alListener3f: invalid enum name"},
        {{"alGetListener3f", "AL_ORIENTATION"}, "0 0 0", "alGetListener3f: invalid enum name"},
        {{"alGetListeneri", "AL_GAIN"}, "0", "alGetListeneri: invalid enum name 'AL_GAIN'"},
        {{"alGetListeneri", "AL_LOOPING"}, "0", "alGetListeneri: invalid enum name 'AL_LOOPING'"},
        {{"alxSetChannelVolume", "32", "1"},
         "0",
         "alxSetChannelVolume: channel '32' out of range [0, 32]"},
        {{"alxSetChannelVolume", "3", "7"}, "1", nullptr},
        {{"alxGetChannelVolume", "3"}, "1", nullptr},
        {{"alxGetChannelVolume", "40"}, "0", "alxGetChannelVolume: invalid channel '40'"},
        {{"alxGetStreamPosition", "0"}, "-1", nullptr},
        {{"alxGetStreamDuration", "0"}, "-1", nullptr},
        {{"alxSeekToStreamPosition", "0", "1"}, "0", nullptr},
        {{"alxIsPlaying", "0"}, "0", nullptr},
        {{"alxIsPaused", "0", "1", "2"}, "0", nullptr},
        {{"alxGetWaveLen", "sounds/beep.wav"}, "1000", nullptr},
        {{"alxGetWaveLen", "sounds/none.wav"}, "0", nullptr},
        {{"alxStop", "0"}, "", nullptr},
        {{"alxStopAll"}, "", nullptr},
        {{"alxPauseAll"}, "", nullptr},
        {{"alxUnpauseAll"}, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeCall(c.call));
        // A new log for each row ties every captured line to this one call.
        CapturedLog log;
        EXPECT_EQ(call(c.call), c.result);
        const auto lines = log.lines();
        if (c.message) {
            // This has to be an ASSERT because the next line reads lines[0]. A failure here also
            // ends the remaining rows, which may depend on this one.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].text.find(c.message), std::string::npos) << lines[0].text;
        } else {
            // The text after << is evaluated only when the check fails, and then there is at least
            // one line to show.
            EXPECT_TRUE(lines.empty()) << lines[0].text;
        }
    }
}

// Follows sounds from creation to stop through the script calls, checking positions on the
// recorded sources and the rest mostly through the getters.
TEST_F(SoundScript, SoundsAreMadeFromProfilesAndDescriptions) {
    // A profile without a position is not placed; with one, at that point.
    const std::string plain = call({"alxCreateSource", "ScriptProfile"});
    ASSERT_NE(plain, "0");
    // The profile's description is 3D, yet without a position the source is made relative to the
    // listener.
    EXPECT_EQ(sourceOf(plain).integers[AL_SOURCE_RELATIVE], AL_TRUE);
    const std::string placed = call({"alxCreateSource", "ScriptProfile", "1", "2"});
    ASSERT_NE(placed, "0");
    // Only two coordinates were given, so the third is 0.
    EXPECT_EQ(sourceOf(placed).vectors[AL_POSITION], Point3F(1.0f, 2.0f, 0.0f));

    // A description holds no file name, so the file comes as the next argument and a position, if
    // there is one, after it.
    const std::string described = call({"alxCreateSource", "ScriptDescription", "sounds/beep.wav"});
    ASSERT_NE(described, "0");
    const std::string describedAt =
        call({"alxCreateSource", "ScriptDescription3D", "sounds/beep.wav", "4", "5", "6"});
    EXPECT_EQ(sourceOf(describedAt).vectors[AL_POSITION], Point3F(4.0f, 5.0f, 6.0f));

    // A handle alone plays that sound; a profile started by script is always placed.
    EXPECT_EQ(call({"alxIsPlaying", described.c_str()}), "0");
    // Playing by handle returns the same handle and makes no second sound.
    EXPECT_EQ(call({"alxPlay", described.c_str()}), described);
    // The extra argument is accepted and changes nothing.
    EXPECT_EQ(call({"alxIsPlaying", described.c_str(), "x"}), "1");
    // A position may be one string of three numbers or, as in the alxPlay2 call below, three
    // separate arguments.
    const std::string played = call({"alxPlay", "ScriptProfile", "7 8 9"});
    ASSERT_NE(played, "0");
    EXPECT_EQ(sourceOf(played).vectors[AL_POSITION], Point3F(7.0f, 8.0f, 9.0f));
    const std::string played2 = call({"alxPlay2", "ScriptProfile", "1", "1", "1"});
    EXPECT_EQ(sourceOf(played2).vectors[AL_POSITION], Point3F(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(call({"alxIsPlaying", played2.c_str()}), "1");

    // Parameters by name, in any case.
    call({"alxSourcef", played.c_str(), "al_pitch", "0.75"});
    EXPECT_EQ(call({"alxGetSourcef", played.c_str(), "AL_PITCH"}), "0.75");
    call({"alxSource3f", played.c_str(), "AL_VELOCITY", "1", "0", "0"});
    EXPECT_EQ(sourceOf(played).vectors[AL_VELOCITY], Point3F(1.0f, 0.0f, 0.0f));
    call({"alxSourcei", played.c_str(), "AL_CONE_INNER_ANGLE", "45"});
    EXPECT_EQ(call({"alxGetSourcei", played.c_str(), "AL_CONE_INNER_ANGLE"}), "45");
    // Each coordinate is printed seven characters wide with three decimals, and one space
    // separates them, hence the leading blanks.
    EXPECT_EQ(call({"alxGetSource3f", played.c_str(), "AL_POSITION"}), "  7.000   8.000   9.000");
    call({"alxSourcef", played.c_str(), "AL_GAIN_LINEAR", "0.5"});
    // The two gain names reach the same setting on different scales, just as for the listener: 0.5
    // linear reads as 0.123.
    EXPECT_EQ(call({"alxGetSourcef", played.c_str(), "AL_GAIN"}), "0.123");

    call({"alxStop", played.c_str()});
    EXPECT_EQ(call({"alxIsPlaying", played.c_str()}), "0");
}

// Ogg Vorbis sound under ".oga" plays, buffered or streamed; a file that does not load into a
// sound gets no handle, the first time and every time after.
TEST_F(SoundScript, OgaSoundsPlayAndSoundsThatFailedToLoadGetNoHandle) {
    mFolder.write("sounds/voice.oga", oggVorbis(1, 22050, 4000));
    // Neither broken file holds any sound: one ends right after its opening text, the other is
    // 3000 bytes of the letter x. Their extensions alone choose the loader.
    mFolder.write("sounds/broken.wav", "RIFF and nothing after");
    mFolder.write("sounds/broken.oga", std::string(3000, 'x'));
    run("datablock AudioDescription(StreamedDescription) { volume = 1; isStreaming = true; };");
    // The log opens after the setup and spans all cases, so the counts at the end cover every load
    // together.
    CapturedLog log;
    struct Case {
        const char* description;
        const char* file;
        bool made;
    };
    // The same Vorbis file is requested through a plain and a streaming description to take both
    // paths. Each broken file is requested twice, since the second request meets what the first
    // one left behind.
    const Case cases[] = {
        {"ScriptDescription", "sounds/voice.oga", true},
        {"StreamedDescription", "sounds/voice.oga", true},
        {"ScriptDescription", "sounds/broken.wav", false},
        {"ScriptDescription", "sounds/broken.wav", false}, // its empty buffer is kept now
        {"ScriptDescription", "sounds/broken.oga", false},
        {"ScriptDescription", "sounds/broken.oga", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " " + c.file);
        const std::string handle = call({"alxCreateSource", c.description, c.file});
        EXPECT_EQ(handle != "0", c.made) << handle;
    }
    EXPECT_TRUE(log.containing("as jpg or png").empty());
    // Two requests for the broken Vorbis file give a single message, so the second one does not
    // try to decode it again.
    EXPECT_EQ(log.containing("AudioBuffer::readOgg").size(), 1u);
}
