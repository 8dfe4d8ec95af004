// The sound datablocks: declared by script, clamped when added, transferred bit for bit to
// a fresh datablock as a client receives it, and named by their pointer field types.
#include "audio/audioDescription.h"
#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "audio/audioSampleEnvironment.h"

#include "console/consoleTypes.h"
#include "console/simTestSupport.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Datablocks are cleared both before and after each test, so a declaration left over from
// elsewhere cannot answer a find() by name here, and none of these outlives its test.
class SoundDataBlocks : public testing::Test {
protected:
    void SetUp() override { callFunction("deleteDataBlocks"); }
    void TearDown() override { callFunction("deleteDataBlocks"); }
};

// Reads the value back as text, so floats, integers, flags and names can all be compared with
// plain strings such as "0.492063" or "CAVE".
std::string field(SimObject* object, const char* name) {
    return object->getFieldByName(internString(name), nullptr);
}

// Packs the datablock and unpacks it into a fresh one of the same class; also gives the
// number of bits written.
template <class T> T* transferred(T* sent, U32* bitsWritten = nullptr) {
    // There is one static buffer per class T, and each call writes it again from bit 0. The packed
    // datablock has to fit its 1024 bytes.
    static U8 buffer[1024];
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    EXPECT_FALSE(out.hasError());
    if (bitsWritten) {
        *bitsWritten = out.getBitPosition();
    }
    // A second stream over the same bytes starts reading at bit 0, independent of where the writer
    // stopped.
    BitStream in(buffer, sizeof(buffer));
    // The new object is not registered here, so a field that unpacking leaves alone still has its
    // constructed value; the tests use this to see what is not sent. The caller owns the object
    // and must delete it.
    T* received = new T;
    received->unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // Unpacking must consume exactly the bits that packing wrote. If one side handled a field that
    // the other skips, everything after it in a shared stream would be read from the wrong bit.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    return received;
}

} // namespace

// Each case puts its snippet into a datablock body and reads back one field once the object has
// been added. A rule that touches two related values therefore needs two rows, as with the loop
// gaps.
TEST_F(SoundDataBlocks, DescriptionsAreClampedWhenAdded) {
    struct Case {
        const char* fields;
        const char* name;
        const char* expected;
    };
    // Some limits apply only with is3D: a maximum distance of 20 under a reference of 50 becomes
    // 50.01, just above the reference, but stays 20 without it, and the cone vector is brought to
    // length 1 only in the 3D case. An out-of-range type falls back to 0, not to the highest value
    // 31. Where the loop gaps cross, the maximum gives way: 500 and 100 become 500 and 500.
    const Case cases[] = {
        {"is3D = true; referenceDistance = 50; maxDistance = 20;", "maxDistance", "50.01"},
        {"referenceDistance = 50; maxDistance = 20;", "maxDistance", "20"},
        {"is3D = true; referenceDistance = -4;", "referenceDistance", "0"},
        {"minLoopGap = 500; maxLoopGap = 100;", "maxLoopGap", "500"},
        {"minLoopGap = 500; maxLoopGap = 100;", "minLoopGap", "500"},
        {"minLoopGap = -5;", "minLoopGap", "0"},
        {"loopCount = -7;", "loopCount", "-1"},
        {"volume = 2;", "volume", "1"},
        {"volume = -1;", "volume", "0"},
        {"type = 40;", "type", "0"},
        {"type = 31;", "type", "31"},
        {"is3D = true; coneInsideAngle = 400;", "coneInsideAngle", "360"},
        {"is3D = true; coneInsideAngle = -3;", "coneInsideAngle", "0"},
        {"is3D = true; coneInsideAngle = 90; coneOutsideAngle = 45;", "coneOutsideAngle", "90"},
        {"is3D = true; coneOutsideVolume = 3;", "coneOutsideVolume", "1"},
        {"is3D = true; coneVector = \"0 0 5\";", "coneVector", "0 0 1"},
        {"coneVector = \"0 0 5\";", "coneVector", "0 0 5"},
        {"is3D = true; environmentLevel = -2;", "environmentLevel", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        run(std::string("datablock AudioDescription(ClampedDescription) { ") + c.fields + " };");
        AudioDescription* description = find<AudioDescription>("ClampedDescription");
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(field(description, c.name), c.expected);
        // All cases declare the same name, so the object is removed before the next case creates
        // its own.
        description->deleteSelf();
    }
}

TEST_F(SoundDataBlocks, DescriptionsTravelInTheirBitFormat) {
    struct Case {
        const char* fields;
        const char* name;
        const char* received;
    };
    // Volumes come back in steps of 1/63: 0.5 * 63 = 31.5 is cut to 31. The type keeps its low
    // three bits, so 12 (binary 1100) arrives as 4 (binary 100). Distances and the environment
    // level return exactly and are compared as declared.
    const Case cases[] = {
        {"is3D = true; coneOutsideVolume = 0.5;", "coneOutsideVolume", "0.492063"}, // 31/63
        {"type = 12;", "type", "4"},
        {"volume = 0.5;", "volume", "0.492063"},
        {"isLooping = true; loopCount = 3; minLoopGap = 10; maxLoopGap = 20;", "maxLoopGap", "20"},
        {"loopCount = 3;", "loopCount", "-1"}, // not sent without looping
        {"is3D = true; referenceDistance = 2.5; maxDistance = 77.25;", "maxDistance", "77.25"},
        {"is3D = true; coneInsideAngle = 300; coneOutsideAngle = 359;", "coneOutsideAngle", "359"},
        {"is3D = true; environmentLevel = 0.25;", "environmentLevel", "0.25"},
        {"isStreaming = true;", "isStreaming", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        run(std::string("datablock AudioDescription(SentDescription) { ") + c.fields + " };");
        AudioDescription* sent = find<AudioDescription>("SentDescription");
        ASSERT_NE(sent, nullptr);
        AudioDescription* received = transferred(sent);
        EXPECT_EQ(field(received, c.name), c.received);
        // The received copy was made with plain new and is deleted the same way, while the
        // declared one belongs to the simulation and leaves through deleteSelf().
        delete received;
        sent->deleteSelf();
    }
    // The cone vector travels as a direction in 8 bits of precision.
    run("datablock AudioDescription(ConeDescription) { is3D = true; coneVector = \"1 0 0\"; };");
    AudioDescription* cone = transferred(find<AudioDescription>("ConeDescription"));
    // The direction loses precision on the way, so each component is checked to within 0.01 and
    // not as field text.
    EXPECT_NEAR(cone->mSettings.coneVector.x, 1.0f, 0.01f);
    EXPECT_NEAR(cone->mSettings.coneVector.y, 0.0f, 0.01f);
    EXPECT_NEAR(cone->mSettings.coneVector.z, 0.0f, 0.01f);
    delete cone;

    // The smallest form: volume, three flags and the type.
    AudioDescription plain;
    U32 bits = 0;
    delete transferred(&plain, &bits);
    // That is 12 bits in all. Any value added to the part that is sent unconditionally changes
    // this count.
    EXPECT_EQ(bits, 6u + 1 + 1 + 1 + 3);
}

// A profile refers to its description and sample environment by datablock id. Both ends share one
// simulation here, so a resolved id must give the very object that the sender points to.
TEST_F(SoundDataBlocks, ProfilesTravelWithTheirDataBlocksById) {
    run("datablock AudioDescription(ProfileDescription) { volume = 0.25; };"
        "datablock AudioSampleEnvironment(ProfileSampleEnvironment) { direct = -100; };"
        "datablock AudioProfile(SentProfile) { description = ProfileDescription;"
        "  environment = ProfileSampleEnvironment; filename = \"Sounds/Door.WAV\";"
        "  preload = true; };");
    AudioProfile* sent = find<AudioProfile>("SentProfile");
    ASSERT_NE(sent, nullptr);
    U32 bits = 0;
    AudioProfile* received = transferred(sent, &bits);
    EXPECT_EQ(received->mDescription, find<AudioDescription>("ProfileDescription"));
    // The id stays in the pending member even after it has been resolved to a pointer.
    EXPECT_EQ(received->mPendingDescriptionId, sent->mDescription->getId());
    EXPECT_EQ(received->mEnvironment, find<AudioSampleEnvironment>("ProfileSampleEnvironment"));
    EXPECT_STREQ(received->mFilename, "Sounds/Door.WAV");
    EXPECT_TRUE(received->mPreload);
    delete received;

    // An id naming a datablock of another class resolves to none.
    const SimObjectId environmentId = find<SimObject>("ProfileSampleEnvironment")->getId();
    // With the description pointer null, packing falls back to the pending id, which is how an id
    // of the wrong class gets into the stream. The id arrives unchanged, but the pointer stays
    // null because the object found is not an AudioDescription.
    sent->mEnvironment = nullptr;
    sent->mDescription = nullptr;
    sent->mPendingDescriptionId = environmentId;
    received = transferred(sent);
    EXPECT_EQ(received->mDescription, nullptr);
    EXPECT_EQ(received->mPendingDescriptionId, environmentId);
    EXPECT_EQ(received->mEnvironment, nullptr);
    delete received;
}

// An object made with "new" is no datablock, so a datablock profile that names one is refused and
// cannot be found afterwards. A profile that is itself made with "new" may use the same
// description.
TEST_F(SoundDataBlocks, AProfileNamesOnlyADataBlockDescription) {
    CapturedLog log;
    run("new AudioDescription(LocalDescription) {};"
        "datablock AudioProfile(NetworkedProfile) { description = LocalDescription; };");
    EXPECT_EQ(find<AudioProfile>("NetworkedProfile"), nullptr);
    EXPECT_EQ(log.containing("AudioProfile: data dataBlock not networkable (use datablock to "
                             "create).")
                  .size(),
              1u);
    run("new AudioProfile(LocalProfile) { description = LocalDescription; };");
    EXPECT_NE(find<AudioProfile>("LocalProfile"), nullptr);
    // These two are not datablocks, so they are deleted by name and not left to the fixture; the
    // profile goes first because it points to the description.
    deleteNamed("LocalProfile");
    deleteNamed("LocalDescription");
}

TEST_F(SoundDataBlocks, PointerFieldsTakeOnlyTheirOwnClass) {
    run("datablock AudioDescription(PointedDescription) { volume = 1; };"
        "datablock AudioEnvironment(PointedEnvironment) { useRoom = true; };"
        "datablock AudioProfile(PointingProfile) { preload = false; };");
    AudioProfile* profile = find<AudioProfile>("PointingProfile");
    ASSERT_NE(profile, nullptr);
    // One log serves both refusals below: their messages name different classes, so each search
    // matches only its own line.
    CapturedLog log;
    profile->setFieldByName(internString("description"), nullptr, "PointedEnvironment");
    // The refused assignment leaves the pointer null, and the object's name is accepted only when
    // its class fits.
    EXPECT_EQ(profile->mDescription, nullptr);
    EXPECT_EQ(log.containing("Object 'PointedEnvironment' is not a member of the "
                             "'AudioDescription' data block class")
                  .size(),
              1u);
    profile->setFieldByName(internString("description"), nullptr, "PointedDescription");
    EXPECT_EQ(field(profile, "description"), "PointedDescription");
    profile->setFieldByName(internString("environment"), nullptr, "PointedDescription");
    EXPECT_EQ(log.containing("'AudioSampleEnvironment' data block class").size(), 1u);
    // The lookup checks the class as well as the id: the id of an existing AudioDescription gives
    // null.
    EXPECT_EQ(AudioProfile::lookup(profile->getId()), profile);
    EXPECT_EQ(AudioProfile::lookup(find<SimObject>("PointedDescription")->getId()), nullptr);
    for (S32 type : {TypeAudioDescriptionPtr, TypeAudioProfilePtr, TypeAudioEnvironmentPtr,
                     TypeAudioSampleEnvironmentPtr}) {
        EXPECT_GE(type, 0);
    }
}

// An environment is sent in one of two forms. The preset form carries only the room, and the other
// carries the individual values without the room.
TEST_F(SoundDataBlocks, EnvironmentsSendAPresetOrEveryValueInRange) {
    run("datablock AudioEnvironment(PresetEnvironment) { room = CAVE; roomHF = -5; };"
        "datablock AudioEnvironment(ValuesEnvironment) { useRoom = false; room = CAVE;"
        "  roomHF = 500; reflections = -20000; reverb = 123; decayTime = 50; damping = 1;"
        "  environmentSize = 10; airAbsorption = -50; flags = 5; };");
    U32 bits = 0;
    AudioEnvironment* preset = transferred(find<AudioEnvironment>("PresetEnvironment"), &bits);
    // One flag and a five-bit room make six bits. The declared roomHF of -5 is not among them, so
    // the receiver keeps 0.
    EXPECT_EQ(bits, 1u + 5);
    EXPECT_EQ(field(preset, "room"), "CAVE");
    EXPECT_EQ(preset->mRoomHF, 0);
    delete preset;

    // Out-of-range integers arrive clamped; the receiver's range check never fails them.
    AudioEnvironment* values = transferred(find<AudioEnvironment>("ValuesEnvironment"));
    // CAVE was declared here too, but with useRoom off it is not sent and the receiver ends up
    // with Generic.
    EXPECT_EQ(values->mRoom, AudioEnvironment::Generic);
    EXPECT_EQ(values->mRoomHF, 0);
    EXPECT_EQ(values->mReflections, -10000);
    EXPECT_EQ(values->mReverb, 123);
    EXPECT_FLOAT_EQ(values->mDecayTime, 20.0f);
    // Each tolerance is one step of the range as sent: 2/511 is about 0.004, 99/1023 about 0.097
    // and 100/1023 about 0.098. The decay time of 50 is checked more tightly because it lands on
    // the end of its range, 20.
    EXPECT_NEAR(values->mDamping, 1.0f, 2.0f / 511);
    EXPECT_NEAR(values->mEnvironmentSize, 10.0f, 99.0f / 1023);
    EXPECT_NEAR(values->mAirAbsorption, -50.0f, 100.0f / 1023);
    EXPECT_EQ(values->mFlags, 5);
    delete values;
}

// There is no preset form here. Values beyond a limit arrive at that limit (5000 as 1000, -20000
// as -10000, 12 as 10), those inside arrive unchanged or within one step, and a value that was not
// declared arrives as 0.
TEST_F(SoundDataBlocks, SampleEnvironmentsSendEveryValueInRange) {
    run("datablock AudioSampleEnvironment(SentSampleEnvironment) { direct = 5000;"
        "  directHF = -300; room = -20000; obstruction = 0.5; occlusionRoomRatio = 12;"
        "  outsideVolumeHF = -7; flags = 6; };");
    AudioSampleEnvironment* received =
        transferred(find<AudioSampleEnvironment>("SentSampleEnvironment"));
    EXPECT_EQ(received->mDirect, 1000);
    EXPECT_EQ(received->mDirectHF, -300);
    EXPECT_EQ(received->mRoom, -10000);
    EXPECT_EQ(received->mUnnamed, 0);
    EXPECT_NEAR(received->mObstruction, 0.5f, 1.0f / 511);
    EXPECT_FLOAT_EQ(received->mOcclusionRoomRatio, 10.0f);
    EXPECT_EQ(received->mOutsideVolumeHF, -7);
    EXPECT_EQ(received->mFlags, 6);
    delete received;
}
