// ShapeBaseImageData: states built from script arrays (transitions by name, the fire state,
// names that resolve to nothing), the stream to clients through a real bit stream, and the
// preload of shapes from the shape builder (nodes, sequences, flash sequences, the mount
// transform, received indices the client's shape lacks, the failure texts).
#include "game/shapeImage.h"

#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/particleEmitterData.h"
#include "shapeBaseTestSupport.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks image datablocks along the path a server and its client give them. Script text builds a
// block through makeImage, preloadResources turns names into node and sequence indices, and an
// ImageTrip packs the block into its buffer and reads it back into a fresh block, which is then
// preloaded as a client's. Preloading before sending matters where sequences are compared, since
// it is the resolved indices that the receiver is expected to hold. A trip keeps the bit count of
// its send, so receive must follow send on the same trip and must consume exactly what was
// written.
struct ImageTrip {
    U8 buffer[8192] = {};
    U32 bits = 0;

    void send(ShapeBaseImageData& block) {
        BitStream out(buffer, sizeof(buffer));
        block.packToStream(&out);
        bits = out.getBitPosition();
    }
    void receive(ShapeBaseImageData& block) {
        BitStream in(buffer, sizeof(buffer));
        block.unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(in.getBitPosition(), bits);
    }
};

// A sequence that copies "wave" under another name.
void addSequence(ShapeFiles::ShapeDescription& shape, const std::string& name) {
    // Index 1 is "wave" in the test skeleton. Only the name differs in the copy, so a test can
    // tell the added sequences apart by their index alone.
    TSShape::Sequence copy = shape.sequences[1];
    copy.nameIndex = ShapeFiles::addName(shape, name);
    shape.sequences.push_back(copy);
}

// Longer than the part of a sequence name used to look up its flash sequence. The flash name is
// the first 100 characters plus "_vis", 104 in all, so the pair is found only if the lookup cuts
// the name at 100 before adding the suffix.
const std::string LongName(120, 'x');

// Gives the tests a resource manager and one shape file on disk, shapes/gun.dts, whose node names
// and sequence order the expected indices depend on.
class ShapeImageTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        // These are the node names the image looks up by itself, plus "flare", which a state has
        // to ask for by name.
        ShapeFiles::ShapeDescription gun = ShapeTestFiles::skeletonWith(
            {"muzzlePoint", "ejectPoint", "retractionPoint", "mountPoint", "flare"});
        // Sequences 2.. after "run" and "wave".
        for (const std::string& name : {std::string("fire"), std::string("fire_vis"),
                                        std::string("ambient"), std::string("spin"), LongName,
                                        LongName.substr(0, 100) + "_vis"}) {
            // The order fixes the indices the tests expect: fire 2, fire_vis 3, ambient 4, spin 5,
            // the long name 6 and its flash 7. A new sequence belongs at the end, or these numbers
            // shift.
            addSequence(gun, name);
        }
        ShapeTestFiles::writeShape(mWorking, "shapes/gun.dts", gun);
    }
    void TearDown() override {
        // Users go before what they use: Gun may name Puff and Bang, and Puff names PuffParticle.
        // The isObject guards are there because only the stream test creates the last three. The
        // blocks are deleted before the resource manager that their shape came from.
        run("if (isObject(Gun)) Gun.delete(); if (isObject(Puff)) Puff.delete();"
            "if (isObject(PuffParticle)) PuffParticle.delete();"
            "if (isObject(Bang)) Bang.delete();");
        ResManager::destroy();
    }

    ShapeBaseImageData* makeImage(const std::string& fields) {
        // The fields are pasted in as script text, so they need their own semicolons. The object
        // name is fixed, which leaves room for one such image in a test; callers check the result
        // for null before using it.
        run("datablock ShapeBaseImageData(Gun) { shapeFile = \"shapes/gun.dts\"; " + fields +
            " };");
        return asShapeBaseImageData(Sim::lookupObject("Gun"));
    }

    WorkingFolder mWorking;
};

} // namespace

TEST_F(ShapeImageTest, StatesComeFromTheArraysWithTransitionsFoundByName) {
    // Must exist before the block is made, because the unresolved name is reported while makeImage
    // runs.
    CapturedLog log;
    ShapeBaseImageData* image = makeImage(
        "stateName[0] = \"Activate\"; stateTransitionOnTimeout[0] = \"ready\";"
        "stateTimeoutValue[0] = 0.5; stateLoadedFlag[0] = \"Loaded\";"
        "stateName[1] = \"Ready\"; stateTransitionOnTriggerDown[1] = \"Fire\";"
        "stateTransitionOnNoAmmo[1] = \"nowhere\"; stateTransitionOnWet[1] = \"Activate\";"
        "stateName[2] = \"Fire\"; stateFire[2] = true; stateRecoil[2] = \"HeavyRecoil\";"
        "stateSpinThread[2] = \"SpinDown\"; stateScript[2] = \"onFire\";"
        "stateWaitForTimeout[2] = false; stateAllowImageChange[2] = false;"
        "stateName[3] = \"Again\"; stateFire[3] = true;");
    ASSERT_NE(image, nullptr);
    const ShapeBaseImageData::StateData* s = image->state;
    EXPECT_STREQ(s[0].name, "Activate");
    // The script wrote "ready" and the state is "Ready", so names match without regard to case.
    // State 1 is also declared after state 0, which shows that transitions are resolved once the
    // whole array of names is known.
    EXPECT_EQ(s[0].transition.timeout, 1);
    EXPECT_FLOAT_EQ(s[0].timeoutValue, 0.5f);
    EXPECT_EQ(s[0].loaded, ShapeBaseImageData::Loaded);
    // Slot 1 of a two-way transition is the condition being true (trigger down) and slot 0 its
    // opposite. The opposite was not set and stays -1, meaning no transition.
    EXPECT_EQ(s[1].transition.trigger[1], 2);
    EXPECT_EQ(s[1].transition.trigger[0], -1);
    EXPECT_EQ(s[1].transition.ammo[0], 0); // the unknown name
    // Wet is the true side, so slot 1 holds the index of "Activate". Here 0 is a real target,
    // unlike the fallback 0 that "nowhere" got one line up.
    EXPECT_EQ(s[1].transition.wet[1], 0);
    EXPECT_EQ(s[1].transition.timeout, -1);
    EXPECT_EQ(s[2].recoil, ShapeBaseImageData::HeavyRecoil);
    EXPECT_EQ(s[2].spin, ShapeBaseImageData::SpinDown);
    EXPECT_STREQ(s[2].script, "onFire");
    EXPECT_FALSE(s[2].waitForTimeout);
    EXPECT_FALSE(s[2].allowImageChange);
    // State 1 sets none of these three fields, so they show the defaults; state 2 sets the first
    // two to false to show that script can override them.
    EXPECT_TRUE(s[1].waitForTimeout);
    EXPECT_TRUE(s[1].allowImageChange);
    EXPECT_TRUE(s[1].direction);
    // A null name marks an entry that script left unused.
    EXPECT_EQ(s[4].name, nullptr);
    // States 2 and 3 both set stateFire, and the lower index is the one kept.
    EXPECT_EQ(image->fireState, 2);
    EXPECT_EQ(log.containing("ShapeBaseImageData:: Could not resolve state \"nowhere\" for "
                             "image \"Gun\"").size(), 1u);
    // An empty name finds nothing and gives -1, even though unused entries follow the four named
    // states.
    EXPECT_EQ(image->lookupState(""), -1);
    EXPECT_EQ(image->lookupState("FIRE"), 2);
}

TEST_F(ShapeImageTest, PreloadFindsNodesSequencesFlashesAndTheMountTransform) {
    ShapeBaseImageData* image = makeImage(
        "offset = \"0 2 0\";"
        "stateName[0] = \"Fire\"; stateSequence[0] = \"fire\"; stateSequenceRandomFlash[0] = 1;"
        "stateEmitterNode[0] = \"flare\";"
        "stateName[1] = \"Long\"; stateSequence[1] = \"" + LongName + "\";"
        "stateSequenceRandomFlash[1] = 1;"
        "stateName[2] = \"Plain\"; stateSequence[2] = \"wave\"; stateEmitterNode[2] = \"none\";");
    ASSERT_NE(image, nullptr);
    char error[256] = {};
    // The first argument chooses the server's side, where names are looked up in the shape. The
    // stream tests pass false for a received block, which already holds indices.
    ASSERT_TRUE(image->preloadResources(true, error, sizeof(error))) << error;
    const TSShape* shape = image->shape();
    // Looks the node up through the shape's name table, so the expected values do not depend on
    // where the skeleton builder placed the extra nodes.
    const auto nodeNamed = [shape](const char* name) {
        return shape->indexOfNode(shape->indexOfName(internString(name)));
    };
    EXPECT_EQ(image->muzzleNode, nodeNamed("muzzlePoint"));
    EXPECT_EQ(image->ejectNode, nodeNamed("ejectPoint"));
    EXPECT_EQ(image->retractNode, nodeNamed("retractionPoint"));
    // The comparisons above would also pass if both sides were -1, so this confirms that a node
    // was really found.
    EXPECT_NE(image->muzzleNode, -1);
    EXPECT_EQ(image->ambientSequence, 4);
    EXPECT_EQ(image->spinSequence, 5);
    // One row for a state: its index, then the sequence, flash sequence and emitter node expected
    // after preload, with -1 for no sequence. Row 1 gives no emitter node, row 2 names one the
    // shape lacks and row 3 is an unused state; all three fall back to the muzzle node.
    struct Case { U32 state; S32 sequence; S32 flash; S32 emitterNode; };
    const Case cases[] = {
        {0, 2, 3, nodeNamed("flare")},
        {1, 6, 7, image->muzzleNode},
        {2, 1, -1, image->muzzleNode},
        {3, -1, -1, image->muzzleNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const ShapeBaseImageData::StateData& s = image->state[c.state];
        EXPECT_EQ(s.sequence, c.sequence);
        EXPECT_EQ(s.sequenceVis, c.flash);
        // The flag must agree with the index: it is true only where a flash sequence was found.
        // State 2 plays "wave" and asks for no flash, so it has -1 and false.
        EXPECT_EQ(s.flashSequence, c.flash != -1);
        EXPECT_EQ(s.emitterNode, c.emitterNode);
    }
    EXPECT_TRUE(image->isAnimated);
    // Set for the image as a whole because at least one of its states has a flash sequence; states
    // 0 and 1 do here.
    EXPECT_TRUE(image->hasFlash);
    EXPECT_FALSE(image->useEyeOffset);
    // The offset, less the "mountPoint" node's default pose under the pelvis at (0, 0, 1).
    Point3F position;
    // Column 3 of the matrix is the translation. The offset (0, 2, 0) less the node's (0, 0, 1)
    // gives (0, 2, -1).
    image->mountTransform.getColumn(3, position);
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, -1.0f);
}

TEST_F(ShapeImageTest, PreloadFailuresSayWhy) {
    struct Case { const char* file; const char* error; };
    // An empty file name is refused with its own text, while a name that cannot be loaded is
    // quoted in the message. SetUp wrote only gun.dts, so none.dts does not exist.
    const Case cases[] = {
        {"", "Bad Datablock from server"},
        {"shapes/none.dts", "Unable to load shape: shapes/none.dts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ShapeBaseImageData image;
        // The block is filled in directly and never registered, so preloadResources alone produces
        // the error text.
        image.shapeFile = internString(c.file);
        char error[256] = {};
        EXPECT_FALSE(image.preloadResources(true, error, sizeof(error)));
        EXPECT_STREQ(error, c.error);
    }
}

TEST_F(ShapeImageTest, StreamCarriesTheImageAndItsNamedStates) {
    // The emitter and the sound are made before the image because its state fields refer to them
    // by name.
    run("datablock ParticleData(PuffParticle) { lifetimeMS = 500; };"
        "datablock ParticleEmitterData(Puff) { category = \"effects\";"
        "particles = \"PuffParticle\"; };"
        "datablock AudioProfile(Bang) { preload = false; };");
    ASSERT_NE(Sim::lookupObject("Puff"), nullptr);
    ASSERT_NE(Sim::lookupObject("Bang"), nullptr);
    ShapeBaseImageData* image = makeImage(
        "mountPoint = 3; offset = \"1 0 0\"; eyeRotation = \"0 0 1 90\"; mass = 4;"
        "usesEnergy = true; minEnergy = 5; cloakable = false; lightType = \"PulsingLight\";"
        "lightRadius = 3; lightTime = 250; lightColor = \"1 0 0 1\"; shellVelocity = 2;"
        "stateName[0] = \"Ready\"; stateTransitionOnTriggerDown[0] = \"Fire\";"
        "stateTransitionOnTimeout[0] = \"Ready\"; stateEnergyDrain[0] = 1.5;"
        "stateName[2] = \"Fire\"; stateFire[2] = true; stateTimeoutValue[2] = 0.25;"
        "stateSequence[2] = \"fire\"; stateSequenceRandomFlash[2] = 1; stateDirection[2] = 0;"
        "stateSpinThread[2] = \"FullSpeed\"; stateRecoil[2] = \"LightRecoil\";"
        "stateEmitter[2] = Puff; stateEmitterTime[2] = 0.5; stateSound[2] = Bang;"
        "stateScript[2] = \"onFire\"; stateAllowImageChange[2] = false;");
    ASSERT_NE(image, nullptr);
    char error[256] = {};
    // Resolves the names on the sending side first, so that the stream has indices 2 and 3 to
    // carry for "fire" and its flash.
    ASSERT_TRUE(image->preloadResources(true, error, sizeof(error))) << error;
    ImageTrip trip;
    trip.send(*image);
    ShapeBaseImageData received;
    trip.receive(received);
    // Run as a client: the received block loads the shape and finds the emitter and sound it was
    // sent references to.
    ASSERT_TRUE(received.preloadResources(false, error, sizeof(error))) << error;

    EXPECT_EQ(received.mountPoint, 3);
    Point3F offset;
    received.mountOffset.getColumn(3, offset);
    EXPECT_FLOAT_EQ(offset.x, 1.0f);
    // Only eyeRotation was given, no eyeOffset, so a rotation alone is enough to turn the eye
    // placement on.
    EXPECT_TRUE(received.useEyeOffset);
    EXPECT_FLOAT_EQ(received.mass, 4.0f);
    EXPECT_TRUE(received.usesEnergy);
    EXPECT_FLOAT_EQ(received.minEnergy, 5.0f);
    EXPECT_FALSE(received.cloakable);
    EXPECT_EQ(received.lightType, ShapeBaseImageData::PulsingLight);
    EXPECT_FLOAT_EQ(received.lightRadius, 3.0f);
    EXPECT_EQ(received.lightTime, 250);
    EXPECT_FLOAT_EQ(received.lightColor.red, 1.0f);
    EXPECT_FLOAT_EQ(received.lightColor.green, 0.0f);
    EXPECT_FLOAT_EQ(received.shellVelocity, 2.0f);
    EXPECT_TRUE(received.hasFlash);
    EXPECT_EQ(received.fireState, -1); // onAdd finds it on a client
    const ShapeBaseImageData::StateData& ready = received.state[0];
    EXPECT_STREQ(ready.name, "Ready");
    // The target is still 2 although entry 1 is empty: states keep their places in the stream and
    // are not closed up around a gap.
    EXPECT_EQ(ready.transition.trigger[1], 2);
    // A state may lead to itself. Index 0 has to arrive as 0 and stay distinct from the -1 of an
    // unset transition, which the next line checks.
    EXPECT_EQ(ready.transition.timeout, 0);
    EXPECT_EQ(ready.transition.loaded[0], -1);
    EXPECT_FLOAT_EQ(ready.energyDrain, 1.5f);
    const ShapeBaseImageData::StateData& fire = received.state[2];
    EXPECT_TRUE(fire.fire);
    EXPECT_FLOAT_EQ(fire.timeoutValue, 0.25f);
    EXPECT_EQ(fire.sequence, 2);
    EXPECT_EQ(fire.sequenceVis, 3);
    EXPECT_TRUE(fire.flashSequence);
    EXPECT_FALSE(fire.direction);
    EXPECT_EQ(fire.spin, ShapeBaseImageData::FullSpeed);
    EXPECT_EQ(fire.recoil, ShapeBaseImageData::LightRecoil);
    // Both blocks live in one process and one Sim, so the client's lookup ends at the very object
    // the server named and the pointers can be compared.
    EXPECT_EQ(fire.emitter, Sim::lookupObject("Puff"));
    EXPECT_FLOAT_EQ(fire.emitterTime, 0.5f);
    // State 2 names no emitter node, so the server fell back to the muzzle, and the received index
    // must point to that same node.
    EXPECT_EQ(fire.emitterNode, image->muzzleNode);
    EXPECT_EQ(fire.sound, Sim::lookupObject("Bang"));
    // Neither travels: a client may always change images and calls no scripts.
    EXPECT_TRUE(fire.allowImageChange);
    EXPECT_EQ(fire.script, nullptr);
    // The state between them has no name and keeps every default.
    EXPECT_EQ(received.state[1].name, nullptr);
    EXPECT_EQ(received.state[1].transition.timeout, -1);
    EXPECT_TRUE(received.state[1].waitForTimeout);
}

TEST_F(ShapeImageTest, LightFieldsTravelOnlyWithALight) {
    ShapeBaseImageData* image = makeImage("");
    ASSERT_NE(image, nullptr);
    ImageTrip dark;
    dark.send(*image);
    // Nothing else changes between the two sends, so the difference in their bit counts is the
    // cost of the light fields alone. The light type is sent both times and cancels out.
    image->lightType = ShapeBaseImageData::ConstantLight;
    ImageTrip lit;
    lit.send(*image);
    // 32 bits each for the radius and the time, then four colour channels of LightColorBits each.
    EXPECT_EQ(lit.bits, dark.bits + 32 + 32 + 4 * ShapeBaseImageData::LightColorBits);
    ShapeBaseImageData received;
    dark.receive(received);
    EXPECT_EQ(received.lightType, ShapeBaseImageData::NoLight);
    // No radius arrived, so the receiver keeps the 10 it was constructed with.
    EXPECT_FLOAT_EQ(received.lightRadius, 10.0f);
}

// A client's copy of the shape may lack what the server's had; the indices it received are
// dropped rather than used, and references it cannot find are logged and left empty.
TEST_F(ShapeImageTest, ReceivedIndicesAndReferencesTheClientLacksAreDropped) {
    CapturedLog log;
    // Filled in by hand and sent without a preload, so nothing on the sending side corrects the
    // bad indices first.
    ShapeBaseImageData sent;
    sent.shapeFile = internString("shapes/gun.dts");
    sent.state[0].name = internString("Fire", true);
    // The gun shape has eight sequences, 0 to 7, so 40 is past the end and the -7 below lies
    // before the start. Both directions must be refused.
    sent.state[0].sequence = 40;
    sent.state[0].sequenceVis = -7;
    sent.state[0].flashSequence = true;
    // No datablock in this test is registered under the last id, so the client's lookup of the
    // emitter comes back empty.
    sent.state[0].emitterId = SimDataBlock::LastId;
    sent.state[0].emitterNode = 99;
    ImageTrip trip;
    trip.send(sent);
    ShapeBaseImageData received;
    trip.receive(received);
    char error[256] = {};
    // Bad indices and references do not fail the preload; the image stays usable without them.
    ASSERT_TRUE(received.preloadResources(false, error, sizeof(error))) << error;
    const ShapeBaseImageData::StateData& fire = received.state[0];
    EXPECT_EQ(fire.sequence, -1);
    EXPECT_EQ(fire.sequenceVis, -1);
    // The flag arrived true but is cleared along with its index, so nothing tries to play a flash
    // at -1.
    EXPECT_FALSE(fire.flashSequence);
    EXPECT_FALSE(received.hasFlash);
    EXPECT_EQ(fire.emitter, nullptr);
    EXPECT_EQ(fire.emitterNode, received.muzzleNode);
    // Two indices of the state were bad, yet one line is logged for them.
    EXPECT_EQ(log.containing("names a sequence its shape lacks").size(), 1u);
    EXPECT_EQ(log.containing("Error, unable to load emitter for image datablock").size(), 1u);
}
