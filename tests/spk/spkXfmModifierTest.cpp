// Transform modifiers: the fade envelope, the runtime kind each datablock makes, every
// datablock's stream, and what each modifier does to a placement, on wrappers placed at
// real constraints (points, a world object, a ground in the server's container).
#include "spkTestEffects.h"

#include "spk/spkConstraint.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkPathData.h"
#include "spk/spkXM_Base.h"
#include "spk/spkXM_Conform.h"
#include "spk/spkXM_Freeze.h"
#include "spk/spkXM_Offsets.h"
#include "spk/spkXM_Oscillate.h"
#include "spk/spkXM_PathConform.h"
#include "spk/spkXM_Rotations.h"
#include "spk/spkXM_Samplers.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Declares modifier datablocks in script, makes runtime modifiers from them and lets each change a
// Placement in place, which is then compared with values worked out by hand. The fixture carries
// the shared state: wrap() builds a constraint manager and a wrapper, and make() ties a modifier
// to the wrapper current at that moment, so wrap() has to run before make(). An object meant to
// stand at "spot" must be placed before wrap(). Modifiers are mostly driven directly through
// apply(), not by a running effect, which lets a test choose the time of every step.
constexpr F32 XfmPi = 3.14159265f;

// The four values a modifier changes, as a wrapper starts them.
struct Placement {
    Point3F position = Point3F(0.0f, 0.0f, 0.0f);
    Matrix44F orientation;
    Point3F aim = Point3F(0.0f, 0.0f, 0.0f);
    Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
};

// The modifier writes back into the placement, so applying twice to one placement feeds the first
// result into the second. Tests that want independent results use a fresh Placement. Note the
// order of the times: dt comes last here but first in applyModifier.
void apply(spkXM_Base& modifier, F32 t, Placement& placement, F32 dt = 0.032f) {
    modifier.applyModifier(dt, t, placement.position, placement.orientation, placement.aim,
                           placement.scale);
}

// The tests read column 0 as the effect's right, column 1 as its forward and column 2 as its up
// direction.
Point3F columnOf(const Matrix44F& m, U32 index) {
    Point3F axis;
    m.getColumn(index, axis);
    return axis;
}

// Compares axis by axis, not by distance, so each coordinate may be off by the whole tolerance. A
// NaN fails, because its comparison is false. Returning an AssertionResult lets the caller append
// its own message with <<.
testing::AssertionResult near(const Point3F& actual, const Point3F& expected,
                              F32 tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual.x << " " << actual.y << " " << actual.z
                                       << " is not " << expected.x << " " << expected.y << " "
                                       << expected.z;
}

// A failure is reported at the line in this helper, not at the caller's, so loops that use it are
// easier to read with a SCOPED_TRACE around the call.
void expectClose(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-4f) {
    EXPECT_TRUE(near(actual, expected, tolerance));
}

// A world object whose box the test sets.
class BoxObject : public SceneObject {
public:
    explicit BoxObject(const Box3F& box) { setObjBox(box); }
};

// Ground at height z for rays of the types it carries, answering with its normal.
class TestGround : public SceneObject {
public:
    // These grounds are linked straight into a container and never go through addToSim, so the
    // type mask and world box are set up here. The box is 1000 units wide and 100 high, which
    // covers every placement the ground test uses.
    TestGround(U32 type, F32 height, const Point3F& normal) : mHeight(height), mNormal(normal) {
        setTypeMask(type);
        setObjBox(Box3F(Point3F(-500, -500, -50), Point3F(500, 500, 50)));
        recomputeWorldBox();
    }
    // Acts as an endless level plane: x and y are ignored, and only the heights of the two ends
    // count.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        // The product is positive when both ends lie on the same side of the plane. An end exactly
        // on it gives zero and counts as a hit. Level rays are refused, which also keeps the
        // division below from dividing by zero.
        if ((start.z - mHeight) * (end.z - mHeight) > 0.0f || start.z == end.z) {
            return false;
        }
        // The fraction of the ray travelled at the hit. From z 8 down to z -2 with the plane at 5
        // it is (8 - 5) / (8 + 2) = 0.3.
        info->t = (start.z - mHeight) / (start.z - end.z);
        // Passed on exactly as the test gave it, unit length or not.
        info->normal = mNormal;
        info->object = this;
        return true;
    }

private:
    F32 mHeight;
    Point3F mNormal;
};

class spkXfmModifierTest : public testing::Test {
protected:
    void SetUp() override {
        // The counters are global, so they are cleared here to keep one test's starts and releases
        // out of the next.
        gCounts = TestEffectCounts();
        // The "Glow" prefix is what the test adapter's acceptsDatablock looks for; the adapter
        // judges by name alone, so the datablock class plays no part in its answer.
        run("datablock spkChoreographerData(GlowEffect) { category = \"test\"; };");
    }
    void TearDown() override {
        // The wrapper goes first, while the datablock it was created from and the object it may be
        // bound to still exist.
        mWrapper.reset();
        run("if (isObject(XmWrap)) XmWrap.delete(); GlowEffect.delete();");
        for (const std::string& name : mDeclared) {
            // The isObject guard is needed because a refused declaration leaves its name in the
            // list without an object behind it.
            run("if (isObject(" + name + ")) " + name + ".delete();");
        }
        // Tests that delete their object themselves set mObject to null afterwards, otherwise it
        // would be deleted twice here.
        if (mObject) {
            mObject->deleteSelf();
        }
    }

    // A modifier datablock declared in script; null when refused.
    template <class Data = spkXM_BaseData>
    Data* declare(const std::string& className, const std::string& fields) {
        // The list only grows during a test, so the number is never reused. Names that tests add
        // by hand, such as "XmLine", also advance it, which does no harm.
        const std::string name = "Xm" + std::to_string(mDeclared.size());
        // Recorded before the script runs, so a refused block still uses up its number.
        mDeclared.push_back(name);
        run("datablock " + className + "(" + name + ") { " + fields + " };");
        // Null covers two cases: no object of that name exists, or it exists but is not a Data.
        return dynamic_cast<Data*>(Sim::lookupObject(name.c_str()));
    }

    // A wrapper placed at "spot" (a point at 1 2 3, unless an object is bound there) and
    // aiming at "target" (4 6 3), with the modifiers in list order, prepared for starting.
    spkEffectWrapper* wrap(const std::vector<spkXM_BaseData*>& modifiers, F32 timeFactor = 1.0f,
                           const std::string& fields = "") {
        // The old wrapper holds a plain pointer to the old manager, so it must be gone before the
        // manager is replaced below. For the same reason modifiers made for it should not be used
        // after this call.
        mWrapper.reset();
        run("if (isObject(XmWrap)) XmWrap.delete();");
        mManager = std::make_unique<spkConstraintMgr>();
        run("datablock spkEffectWrapperData(XmWrap) { effect = GlowEffect; posConstraint = "
            "\"spot\"; posConstraint2 = \"target\"; " + fields + " };");
        auto* data = dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("XmWrap"));
        EXPECT_NE(data, nullptr);
        // The slots are filled directly after the datablock has been declared, in list order. The
        // loop does no bounds check, so the list must fit the xfmModifiers array.
        for (U32 i = 0; i < modifiers.size(); ++i) {
            data->xfmModifiers[i] = modifiers[i];
        }
        // "spot" is defined as an object constraint so that a world object can be bound to it;
        // without one, the same name is given a plain point below.
        mManager->defineConstraint(spkConstraintMgr::PredefObject, internString("spot"));
        mManager->defineConstraint(spkConstraintMgr::PredefPoint, internString("target"));
        // The order matters: the names are predefined, the datablock's own constraint definitions
        // are gathered and initialised, the references are bound, and only then is the wrapper
        // created against the manager.
        std::vector<spkConstraintSpec> definitions;
        data->gatherConstraintDefs(definitions);
        mManager->initConstraintDefs(definitions, true);
        if (mObject) {
            mManager->setReferenceObject(internString("spot"), mObject);
        } else {
            mManager->setReferencePoint(internString("spot"), Point3F(1, 2, 3));
        }
        mManager->setReferencePoint(internString("target"), Point3F(4, 6, 3));
        mWrapper.reset(spkEffectWrapper::create(nullptr, data, mManager.get(), timeFactor));
        // Timing is prepared but the effect is not started. A test that wants a running effect
        // calls start() on the returned wrapper, which the fixture continues to own.
        mWrapper->prepTiming();
        return mWrapper.get();
    }

    // A registered world object whose world box runs from lo to hi.
    void placeObject(const Point3F& lo, const Point3F& hi, const Point3F& scale = {1, 1, 1}) {
        // Overwrites the fixture's pointer, so a test that places several objects has to delete
        // the earlier one first.
        mObject = new BoxObject(Box3F(lo, hi));
        mObject->setScale(scale);
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(mObject->addToSim());
    }

    // The caller owns the modifier, which is bound to the current wrapper and should not outlive
    // it. Without an earlier wrap() a null wrapper would be passed on. onServer selects the side
    // the modifier works for, which the ground test uses to pick a container.
    std::unique_ptr<spkXM_Base> make(spkXM_BaseData* data, bool onServer = true) {
        return std::unique_ptr<spkXM_Base>(data->createModifier(mWrapper.get(), onServer));
    }

    std::vector<std::string> mDeclared;
    std::unique_ptr<spkConstraintMgr> mManager;
    // Declared after mManager so that it is destroyed first, as it was created with a pointer to
    // that manager.
    std::unique_ptr<spkEffectWrapper> mWrapper;
    // Null means "spot" is a point. Otherwise this is the object made by placeObject(), which
    // teardown deletes.
    SceneObject* mObject = nullptr;
};

} // namespace

TEST_F(spkXfmModifierTest, TheEnvelopeRisesHoldsAndFalls) {
    // With these numbers the weight rises from 1 to 1.5, holds until 3 and falls to zero at 4. The
    // lifetime runs from the end of the delay and includes the fade-in, so full weight ends at 1 +
    // 2 = 3; the fade-out comes on top.
    auto* data = declare<spkXM_WeightedBaseData>(
        "spkXM_WorldOffsetData", "delay = 1; fadeInTime = 0.5; lifetime = 2; fadeOutTime = 1;");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasFixedWeight());
    wrap({});
    // The weighted base is built directly, so the weight can be read without any particular
    // modifier's effect in between.
    spkXM_WeightedBase weighted(mWrapper.get(), data);
    // Each slope is sampled at its middle: (1.25 - 1) / 0.5 = 0.5 going up, and 1 - (3.5 - 3) / 1
    // = 0.5 going down.
    const struct {
        F32 t;
        F32 weight;
    } cases[] = {{0.99f, 0.0f}, {1.25f, 0.5f}, {1.5f, 1.0f}, {2.99f, 1.0f},
                 {3.5f, 0.5f},  {4.0f, 0.0f},  {9.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(weighted.computeWeight(c.t), c.weight, 1e-5f);
    }
    auto* sharp = declare<spkXM_WeightedBaseData>("spkXM_WorldOffsetData", "lifetime = 2;");
    spkXM_WeightedBase edges(mWrapper.get(), sharp);
    // With no delay and no fades the envelope is a step that includes its start and excludes its
    // end: already 1 at exactly 0, already 0 at exactly 2.
    EXPECT_FLOAT_EQ(edges.computeWeight(0.0f), 1.0f) << "a fade of 0 is an empty band";
    EXPECT_FLOAT_EQ(edges.computeWeight(1.99f), 1.0f);
    EXPECT_FLOAT_EQ(edges.computeWeight(2.0f), 0.0f);
}

TEST_F(spkXfmModifierTest, EachDatablockMakesItsKind) {
    wrap({});
    // Two choices are covered. Setting a delay, lifetime or fade, even a delay of 0.001, moves a
    // class from its fixed to its weighted kind, while spkXM_ScaleData is weighted without any.
    // For freezing and oscillating, a mask with a single bit picks a kind for that part, and a mix
    // such as 3 or 15 picks the general one.
    const struct {
        const char* className;
        const char* fields;
        const std::type_info& kind;
    } cases[] = {
        {"spkXM_AimData", "aimZOnly = false;", typeid(spkXM_Aim_fixed)},
        {"spkXM_AimData", "lifetime = 86400.5;", typeid(spkXM_Aim_weighted)},
        {"spkXM_AimData", "aimZOnly = true;", typeid(spkXM_Aim_fixed_z)},
        {"spkXM_AimData", "aimZOnly = true; delay = 0.001;", typeid(spkXM_Aim_weighted_z)},
        {"spkXM_LocalOffsetData", "localOffset = \"1 0 0\";", typeid(spkXM_LocalOffset_fixed)},
        {"spkXM_LocalOffsetData", "fadeInTime = 1;", typeid(spkXM_LocalOffset_weighted)},
        {"spkXM_WorldOffsetData", "offsetPos2 = false;", typeid(spkXM_WorldOffset_fixed)},
        {"spkXM_WorldOffsetData", "fadeOutTime = 1;", typeid(spkXM_WorldOffset_weighted)},
        {"spkXM_WorldOffsetData", "offsetPos2 = true;", typeid(spkXM_WorldOffset2_fixed)},
        {"spkXM_WorldOffsetData", "offsetPos2 = true; delay = 1;",
         typeid(spkXM_WorldOffset2_weighted)},
        {"spkXM_ScaleBiasedHeightOffsetData", "heightOffset = 1;",
         typeid(spkXM_ScaleBiasedHeightOffset_fixed)},
        {"spkXM_ScaleBiasedHeightOffsetData", "delay = 1;",
         typeid(spkXM_ScaleBiasedHeightOffset_weighted)},
        {"spkXM_SpinData", "spinRate = 1;", typeid(spkXM_Spin_fixed)},
        {"spkXM_SpinData", "lifetime = 3;", typeid(spkXM_Spin_weighted)},
        {"spkXM_ScaleData", "scale = \"1 1 1\";", typeid(spkXM_Scale_weighted)},
        {"spkXM_GroundConformData", "height = 1;", typeid(spkXM_GroundConform)},
        {"spkXM_FreezeData", "delay = 0;", typeid(spkXM_Freeze_all_but_scale)},
        {"spkXM_FreezeData", "mask = 1;", typeid(spkXM_Freeze_pos)},
        {"spkXM_FreezeData", "mask = 2;", typeid(spkXM_Freeze_ori)},
        {"spkXM_FreezeData", "mask = 4;", typeid(spkXM_Freeze_pos2)},
        {"spkXM_FreezeData", "mask = 3;", typeid(spkXM_Freeze)},
        {"spkXM_OscillateData", "speed = 1;", typeid(spkXM_Oscillate_position)},
        {"spkXM_OscillateData", "mask = 2;", typeid(spkXM_Oscillate_rot)},
        {"spkXM_OscillateData", "mask = 4;", typeid(spkXM_Oscillate_position2)},
        {"spkXM_OscillateData", "mask = 8;", typeid(spkXM_Oscillate_scale)},
        {"spkXM_OscillateData", "mask = 15;", typeid(spkXM_Oscillate)},
        {"spkXM_BoxConformData", "boxAlignment = \"+x\";", typeid(spkXM_BoxConform)},
        {"spkXM_HeightSamplerData", "aimZOnly = true;", typeid(spkXM_HeightSampler)},
        {"spkXM_SpectrumSamplerData", "style = true;", typeid(spkXM_SpectrumSampler_0)},
        {"spkXM_ShockwaveData", "rate = 2;", typeid(spkXM_Shockwave)},
        {"spkXM_RandomRotData", "thetaMax = 10;", typeid(spkXM_RandomRot)},
        {"spkXM_MountedImageNodeData", "imageSlot = 1;", typeid(spkXM_MountedImageNode)},
        {"spkXM_PathConformData", "pathMult = 2;", typeid(spkXM_PathConform)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.fields);
        spkXM_BaseData* data = declare(c.className, c.fields);
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkXM_Base> modifier = make(data);
        ASSERT_NE(modifier, nullptr);
        // typeid on this reference gives the runtime type, and the comparison is exact: a class
        // derived from the expected kind would fail, where a dynamic_cast would let it pass.
        const spkXM_Base& made = *modifier;
        EXPECT_EQ(typeid(made), c.kind);
    }
    // Both bases can be declared and hold fields, so a null result here comes from createModifier
    // and not from a refused declaration.
    for (const char* base : {"spkXM_BaseData", "spkXM_WeightedBaseData"}) {
        SCOPED_TRACE(base);
        spkXM_BaseData* data = declare(base, "ignoreTimeFactor = true;");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(make(data), nullptr) << "the bases make no modifier";
    }
}

TEST_F(spkXfmModifierTest, MaskGlobalsAndTheTimeFactor) {
    // One bit for each value of a placement, so the last two are sums: 1 + 2 + 4 = 7 leaves out
    // the scale, and adding 8 gives 15.
    const struct {
        const char* name;
        S32 value;
    } globals[] = {{"$spkXfmMod::POS", 1},  {"$spkXfmMod::ORI", 2},
                   {"$spkXfmMod::POS2", 4}, {"$spkXfmMod::SCALE", 8},
                   {"$spkXfmMod::ALL_BUT_SCALE", 7}, {"$spkXfmMod::ALL", 15}};
    for (const auto& g : globals) {
        // The fallback of -1 matches none of the expected values, so a global that was never
        // registered fails the test.
        EXPECT_EQ(Con::getVariableInt(g.name, -1), g.value) << g.name;
    }
    auto* own = declare("spkXM_LocalOffsetData", "localOffset = \"0 1 0\";");
    auto* fixed = declare("spkXM_LocalOffsetData", "ignoreTimeFactor = true;");
    // A factor other than 1 is needed to tell the two apart: the first modifier takes over 2, the
    // second ignores it and stays at 1.
    wrap({}, 2.0f);
    EXPECT_FLOAT_EQ(make(own)->timeFactor(), 2.0f) << "the wrapper's";
    EXPECT_FLOAT_EQ(make(fixed)->timeFactor(), 1.0f);
}

// Every modifier datablock: the fields set in script survive a trip through the stream to
// a fresh block of the class, which writes the very same bytes again.
TEST_F(spkXfmModifierTest, EveryDatablockStreamsItsFields) {
    // spkXM_PathConformData looks its paths up by name when it is added, so the path has to exist
    // before that row is declared.
    run("new spkPathData(XmLine) { points = \"0 0 0 4 0 0\"; };");
    mDeclared.push_back("XmLine");
    const struct {
        const char* className;
        const char* fields;
    } cases[] = {
        {"spkXM_BaseData", "ignoreTimeFactor = true;"},
        {"spkXM_WeightedBaseData", "delay = 1; lifetime = 2; fadeInTime = 0.5; fadeOutTime = 3;"},
        {"spkXM_AimData", "aimZOnly = true; delay = 2;"},
        {"spkXM_BoxConformData", "boxAlignment = \"+y\";"},
        {"spkXM_FreezeData", "mask = 5; delay = 1.5;"},
        {"spkXM_GroundConformData", "height = 2; conformToTerrain = false; "
                                    "conformOrientation = true;"},
        {"spkXM_HeightSamplerData", "aimZOnly = true;"},
        {"spkXM_MountedImageNodeData", "imageSlot = 1; nodeName = \"muzzle\";"},
        {"spkXM_LocalOffsetData", "localOffset = \"1 2 3\";"},
        {"spkXM_WorldOffsetData", "worldOffset = \"-1 0 4\"; offsetPos2 = true;"},
        {"spkXM_ScaleBiasedHeightOffsetData", "heightOffset = 1; biasedOffset = 2; "
                                              "scaleMin = 0.5; scaleMax = 2;"},
        {"spkXM_OscillateData", "mask = 6; min = \"1 2 3\"; max = \"4 5 6\"; speed = 3; "
                                "axis = \"1 0 0\"; additiveScale = true; localOffset = false;"},
        {"spkXM_PathConformData", "paths = \"XmLine\"; pathMult = 2; pathTimeOffset = 0.5; "
                                  "orientToPath = true;"},
        {"spkXM_RandomRotData", "axis = \"0 1 0\"; thetaMin = 5; thetaMax = 10; phiMin = 1; "
                                "phiMax = 2;"},
        {"spkXM_ScaleData", "scale = \"1 2 3\";"},
        {"spkXM_ShockwaveData", "rate = 4; aimZOnly = true;"},
        {"spkXM_SpectrumSamplerData", "style = true;"},
        {"spkXM_SpinData", "spinAxis = \"1 0 0\"; spinAngle = 30; spinRate = 90;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        spkXM_BaseData* data = declare(c.className, c.fields);
        ASSERT_NE(data, nullptr);
        // Both buffers start as zeros, so the unused bits of the last byte are equal and whole
        // bytes can be compared. 136 bits make 17 bytes, while 137 make 18 with seven bits of
        // padding.
        U8 first[BitStream::PacketSizeBytes] = {};
        BitStream out(first, sizeof(first));
        data->packToStream(&out);
        const U32 bits = out.getBitPosition();

        // A fresh block still has its class defaults and is never registered, so whatever it
        // writes later beyond those defaults can only have come from the stream.
        std::unique_ptr<spkXM_BaseData> copy(
            dynamic_cast<spkXM_BaseData*>(AbstractClassRep::createByName(c.className)));
        ASSERT_NE(copy, nullptr);
        BitStream in(first, sizeof(first));
        copy->unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        // Ending at the same bit shows that reading consumes exactly what writing produced. A
        // mismatch would shift whatever follows the block in a longer stream.
        EXPECT_EQ(in.getBitPosition(), bits) << "reads what was written";
        U8 second[BitStream::PacketSizeBytes] = {};
        BitStream again(second, sizeof(second));
        copy->packToStream(&again);
        // An ASSERT, because the byte comparison below uses one length for both buffers.
        ASSERT_EQ(again.getBitPosition(), bits);
        // The strings are built with an explicit length, so zero bytes inside the data are
        // compared too and do not end them.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(first), (bits + 7) / 8),
                  std::string(reinterpret_cast<char*>(second), (bits + 7) / 8));
    }
}

TEST_F(spkXfmModifierTest, TheBaseStreamIsAByteThenTheEnvelopeWords) {
    auto* data = declare("spkXM_WeightedBaseData",
                         "ignoreTimeFactor = true; delay = 1; lifetime = 2; fadeInTime = 3; "
                         "fadeOutTime = 4;");
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    data->packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    U8 flag = 0;
    F32 words[4] = {};
    // Read by hand and not through unpackFromStream, which pins the layout itself: a change made
    // to both packing and unpacking would pass the round trip above but fail here.
    in.read(&flag);
    for (F32& word : words) {
        in.read(&word);
    }
    EXPECT_EQ(flag, 1);
    // Exact comparison is right here, as the floats are expected to pass through the stream bit
    // for bit.
    EXPECT_EQ(words[0], 1.0f);
    EXPECT_EQ(words[1], 2.0f);
    EXPECT_EQ(words[2], 3.0f);
    EXPECT_EQ(words[3], 4.0f);
    // One byte and four 32-bit words: 8 + 128 = 136 bits, with nothing after the envelope.
    EXPECT_EQ(out.getBitPosition(), 8u + 4 * 32u);
}

TEST_F(spkXfmModifierTest, OffsetsMoveAlongTheEffectsAxesOrTheWorlds) {
    auto* local = declare("spkXM_LocalOffsetData", "localOffset = \"0 2 0\";");
    auto* world = declare("spkXM_WorldOffsetData", "worldOffset = \"0 2 0\";");
    auto* aimed = declare("spkXM_WorldOffsetData", "worldOffset = \"0 2 0\"; offsetPos2 = true;");
    auto* fading = declare("spkXM_WorldOffsetData", "worldOffset = \"0 2 0\"; fadeInTime = 1;");
    wrap({});
    Matrix44F turned; // a quarter turn: forward (y) becomes -x
    AngleAxis4F(Point3F(0, 0, 1), XfmPi / 2).toMatrix(turned);
    // All rows start from the turned orientation, so only the local offset should follow it. Its
    // expected value is taken from the matrix's own forward column. The last row is a quarter into
    // a one-second fade-in, so 0.25 * 2 = 0.5 of the offset applies.
    const struct {
        spkXM_BaseData* data;
        F32 t;
        Point3F position;
        Point3F aim;
    } cases[] = {{local, 0.0f, columnOf(turned, 1) * 2.0f, {0, 0, 0}},
                 {world, 0.0f, {0, 2, 0}, {0, 0, 0}},
                 {aimed, 0.0f, {0, 0, 0}, {0, 2, 0}},
                 {fading, 0.25f, {0, 0.5f, 0}, {0, 0, 0}}};
    for (const auto& c : cases) {
        Placement placement;
        placement.orientation = turned;
        apply(*make(c.data), c.t, placement);
        expectClose(placement.position, c.position);
        expectClose(placement.aim, c.aim);
    }
}

TEST_F(spkXfmModifierTest, TheScaleBiasedHeightGrowsWithTheObjectsHeightScale) {
    // The rise is the height offset plus the biased offset times how far the z scale lies between
    // scaleMin and scaleMax, clamped to 0..1. A scale of 1.5 is half way, so 1 + 0.5 * 2 = 2; 0.5
    // is clamped to 1 + 0 and 4 to 1 + 2.
    auto* data = declare("spkXM_ScaleBiasedHeightOffsetData",
                         "heightOffset = 1; biasedOffset = 2; scaleMin = 1; scaleMax = 2;");
    // Minimum and maximum are equal, so there is no range to divide by and only the plain height
    // offset is expected.
    auto* flat = declare("spkXM_ScaleBiasedHeightOffsetData",
                         "heightOffset = 1; biasedOffset = 2; scaleMin = 1; scaleMax = 1;");
    const struct {
        F32 zScale;
        F32 rise;
    } cases[] = {{0.5f, 1.0f}, {1.5f, 2.0f}, {2.0f, 3.0f}, {4.0f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zScale);
        placeObject({-1, -1, -1}, {1, 1, 1}, {1, 1, c.zScale});
        wrap({});
        Placement placement;
        apply(*make(data), 0.0f, placement);
        EXPECT_FLOAT_EQ(placement.position.z, c.rise);
        Placement level;
        apply(*make(flat), 0.0f, level);
        EXPECT_FLOAT_EQ(level.position.z, 1.0f) << "no range: no bias";
        // The wrapper is dropped before the object its constraint refers to. Clearing mObject then
        // lets the next round place a new one and keeps teardown from deleting this one again.
        mWrapper.reset();
        mObject->deleteSelf();
        mObject = nullptr;
    }
    // mObject is null after the loop, so this wrapper stands at the point and not at an object.
    wrap({});
    Placement noObject;
    apply(*make(data), 0.0f, noObject);
    EXPECT_FLOAT_EQ(noObject.position.z, 1.0f) << "a point has no scale";
}

TEST_F(spkXfmModifierTest, OscillationSwingsEachPartOfItsMask) {
    // The speed is half of pi, so one swing lasts four seconds: the top at 1, the middle at 2 and
    // the bottom at 3.
    auto* position = declare("spkXM_OscillateData",
                             "min = \"0 0 0\"; max = \"1 0 0\"; speed = 1.5707963;");
    auto* turning = declare("spkXM_OscillateData",
                            "mask = 2; min = \"0 0 0\"; max = \"1 0 0\"; speed = 1.5707963;");
    auto* growing = declare("spkXM_OscillateData", "mask = 8; min = \"1 0 0\"; max = \"3 0 0\"; "
                                                   "speed = 1.5707963; axis = \"1 1 2\";");
    auto* adding = declare("spkXM_OscillateData",
                           "mask = 8; min = \"1 0 0\"; max = \"3 0 0\"; speed = 1.5707963; "
                           "axis = \"1 1 2\"; additiveScale = true;");
    auto* both = declare("spkXM_OscillateData",
                         "mask = 5; min = \"0 0 0\"; max = \"1 0 0\"; speed = 1.5707963; "
                         "localOffset = false;");
    wrap({});
    // Position swings to both sides of where it was: with a maximum of 1 it reaches +1 at the top,
    // 0 in the middle and -1 at the bottom.
    for (const auto& c : {std::pair<F32, F32>{1.0f, 1.0f}, {3.0f, -1.0f}, {2.0f, 0.0f}}) {
        Placement placement;
        apply(*make(position), c.first, placement);
        expectClose(placement.position, {c.second, 0, 0});
    }
    // Rotation runs between min and max instead, so the middle is 0.5 and the bottom 0, in
    // degrees. The angle is taken without its sign, so the direction of the turn is not checked.
    for (const auto& c : {std::pair<F32, F32>{1.0f, 1.0f}, {3.0f, 0.0f}, {2.0f, 0.5f}}) {
        SCOPED_TRACE(c.first);
        Placement placement;
        apply(*make(turning), c.first, placement);
        const Point3F right = columnOf(placement.orientation, 0);
        EXPECT_NEAR(std::fabs(std::atan2(right.y, right.x)), c.second * XfmPi / 180.0f, 1e-5f);
    }
    // Without additiveScale the swing multiplies: 2 * 3 * (1, 1, 2) = (6, 6, 12).
    Placement grown;
    grown.scale = Point3F(2, 2, 2);
    apply(*make(growing), 1.0f, grown); // at the top: 3 along the axis
    expectClose(grown.scale, {6, 6, 12});
    // With additiveScale it is added to the starting scale: 1 + 1 * (1, 1, 2) = (2, 2, 3).
    Placement added;
    apply(*make(adding), 3.0f, added); // at the bottom: 1 along the axis
    expectClose(added.scale, {2, 2, 3});
    Placement moved;
    Matrix44F turned;
    AngleAxis4F(Point3F(0, 0, 1), XfmPi / 2).toMatrix(turned);
    moved.orientation = turned;
    // Mask 5 is position (1) plus aim (4), so both move by the same offset. The quarter turn would
    // send it along y if it followed the effect's axes.
    apply(*make(both), 1.0f, moved);
    EXPECT_TRUE(near(moved.position, {1, 0, 0})) << "not turned without localOffset";
    expectClose(moved.aim, {1, 0, 0});
}

TEST_F(spkXfmModifierTest, ScaleAddsFromTheFirstFrame) {
    auto* data = declare("spkXM_ScaleData", "scale = \"1 1 1\";");
    // Here the modifier sits in the wrapper's own list and is run by start(), with no apply()
    // call. The wrapper's factor of 2 plus the modifier's 1 gives 3 on each axis.
    spkEffectWrapper* wrapper = wrap({data}, 1.0f, "scaleFactor = 2;");
    ASSERT_TRUE(wrapper->start(0.0f));
    expectClose(wrapper->lastScale(), {3, 3, 3});
}

TEST_F(spkXfmModifierTest, FreezeHoldsFromTheFrameAfterItsDelay) {
    auto* data = declare("spkXM_FreezeData", "delay = 2;");
    auto* scaleOnly = declare("spkXM_FreezeData", "mask = 8;");
    auto* mixed = declare("spkXM_FreezeData", "mask = 5;");
    wrap({});
    // One modifier is kept for all frames because it remembers the frozen values itself; making a
    // new one for each step would lose them.
    std::unique_ptr<spkXM_Base> freeze = make(data);
    Placement placement;
    // The frame at 2 is the first to reach the delay. It passes through unchanged but is the one
    // recorded, which is why x returns to 2 below.
    for (F32 t : {0.0f, 1.0f, 2.0f}) {
        placement.position = Point3F(t, 0, 0);
        apply(*freeze, t, placement);
        EXPECT_FLOAT_EQ(placement.position.x, t) << "untouched up to the first frame at 2";
    }
    // All four values are moved away from the recorded frame, so each one shows whether it was put
    // back.
    placement.position = Point3F(9, 9, 9);
    placement.aim = Point3F(5, 5, 5);
    AngleAxis4F(Point3F(0, 0, 1), 1.0f).toMatrix(placement.orientation);
    placement.scale = Point3F(4, 4, 4);
    apply(*freeze, 3.0f, placement);
    expectClose(placement.position, {2, 0, 0});
    expectClose(placement.aim, {0, 0, 0});
    expectClose(columnOf(placement.orientation, 0), {1, 0, 0});
    EXPECT_TRUE(near(placement.scale, {4, 4, 4})) << "the scale is never frozen";

    std::unique_ptr<spkXM_Base> none = make(scaleOnly);
    std::unique_ptr<spkXM_Base> some = make(mixed);
    Placement a;
    Placement b;
    // With no delay, this first frame at 0 is the recorded one, at the default placement.
    apply(*none, 0.0f, a);
    apply(*some, 0.0f, b);
    a.position = b.position = Point3F(1, 1, 1);
    a.aim = b.aim = Point3F(2, 2, 2);
    // Only b is turned. One radian leaves the x part of its right axis at cos 1, about 0.54,
    // whereas a frozen orientation would put it back to 1.
    AngleAxis4F(Point3F(0, 0, 1), 1.0f).toMatrix(b.orientation);
    apply(*none, 1.0f, a);
    apply(*some, 1.0f, b);
    EXPECT_TRUE(near(a.position, {1, 1, 1})) << "mask 8 freezes nothing";
    expectClose(b.position, {0, 0, 0});
    expectClose(b.aim, {0, 0, 0});
    EXPECT_LT(columnOf(b.orientation, 0).x, 0.6f) << "orientation not in mask 5";
}

TEST_F(spkXfmModifierTest, TheHeightSamplerFadesAnEffectBelowItsConstraint) {
    auto* data = declare("spkXM_HeightSamplerData", "aimZOnly = false;");
    wrap({}); // the constraint point's z is 3
    // Both factors fall evenly over the half unit below the constraint: at 2.75 the effect is 0.25
    // under it, so 1 - 0.25 / 0.5 = 0.5. From 2.5 down they stay at 0, and at or above 3 they stay
    // at 1.
    const struct {
        F32 z;
        F32 factor;
    } cases[] = {{2.75f, 0.5f}, {2.5f, 0.0f}, {1.0f, 0.0f}, {3.5f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        Placement placement;
        placement.position.z = c.z;
        apply(*make(data), 0.0f, placement);
        EXPECT_FLOAT_EQ(mWrapper->liveScaleFactor, c.factor);
        EXPECT_FLOAT_EQ(mWrapper->liveFadeFactor, c.factor);
    }
}

TEST_F(spkXfmModifierTest, TheSpectrumSamplerSetsTheLiveScale) {
    auto* data = declare("spkXM_SpectrumSamplerData", "style = false;");
    wrap({});
    // Starts from 5 so that the check can tell setting from multiplying or leaving alone; those
    // two would both end at 5.
    mWrapper->liveScaleFactor = 5.0f;
    Placement placement;
    apply(*make(data), 0.0f, placement);
    EXPECT_FLOAT_EQ(mWrapper->liveScaleFactor, 1.0f) << "silence: 1 + 0";
    expectClose(placement.position, {0, 0, 0});
}

TEST_F(spkXfmModifierTest, SpinTurnsByItsRateOverTheTimeFactor) {
    // The axis has length 4, yet the angles below are those of a unit axis.
    auto* data = declare("spkXM_SpinData", "spinAxis = \"0 0 4\"; spinAngle = 10; spinRate = 90;");
    wrap({}, 2.0f);
    std::unique_ptr<spkXM_Base> spin = make(data);
    Placement placement;
    apply(*spin, 0.0f, placement, 0.0f);
    // Measures how far the right axis has turned around z, in degrees and without its sign.
    const auto angleOf = [](const Matrix44F& m) {
        const Point3F right = columnOf(m, 0);
        return std::fabs(std::atan2(right.y, right.x)) * 180.0f / XfmPi;
    };
    EXPECT_NEAR(angleOf(placement.orientation), 10.0f, 1e-3f) << "the start angle";
    // The orientation is put back to unturned, so the next reading is the whole angle and does not
    // compound with the first one.
    placement.orientation = Matrix44F();
    // The time factor of 2 halves the rate: 10 + 90 / 2 * 1 = 55 degrees.
    apply(*spin, 1.0f, placement, 1.0f);
    EXPECT_NEAR(angleOf(placement.orientation), 55.0f, 1e-3f) << "45 degrees a second";
}

TEST_F(spkXfmModifierTest, AimFacesTheAimConstraint) {
    auto* fixed = declare("spkXM_AimData", "aimZOnly = false;");
    auto* level = declare("spkXM_AimData", "aimZOnly = true;");
    auto* half = declare("spkXM_AimData", "fadeInTime = 1;");
    wrap({}); // target at 4 6 3
    Placement placement;
    // From here the target at 4 6 3 lies (0, 4, 3) away, a distance of 5, so forward becomes (0,
    // 0.8, 0.6). The placement's own aim is left at zero, which shows that the direction comes
    // from the constraint.
    placement.position = Point3F(4, 2, 0);
    apply(*make(fixed), 0.0f, placement);
    expectClose(columnOf(placement.orientation, 1), Point3F(0, 0.8f, 0.6f));
    Placement flat;
    flat.position = Point3F(4, 2, 0);
    // With aimZOnly the height difference is dropped: (0, 4, 3) becomes (0, 4, 0), which points
    // straight along y.
    apply(*make(level), 0.0f, flat);
    expectClose(columnOf(flat.orientation, 1), Point3F(0, 1, 0));
    Placement blended;
    blended.position = Point3F(0, 6, 3); // the target lies along +x: a quarter turn away
    apply(*make(half), 0.5f, blended);
    const Point3F forward = columnOf(blended.orientation, 1);
    // Measured from the y axis towards x. Half of the one-second fade-in has passed, so half of
    // the 90 degrees is turned.
    EXPECT_NEAR(std::atan2(forward.x, forward.y), XfmPi / 4, 1e-4f) << "half way by the weight";
}

TEST_F(spkXfmModifierTest, ShockwaveTravelsTowardsTheAim) {
    auto* data = declare("spkXM_ShockwaveData", "rate = 2;");
    auto* flat = declare("spkXM_ShockwaveData", "rate = 2; aimZOnly = true;");
    wrap({});
    std::unique_ptr<spkXM_Base> wave = make(data);
    Placement placement;
    placement.position = Point3F(1, 0, 0);
    // The way to the aim is (0, 3, 4), of length 5. At rate 2, one second covers 2 units along it:
    // (0, 1.2, 1.6) from the start.
    placement.aim = Point3F(1, 3, 4);
    apply(*wave, 0.0f, placement);
    expectClose(placement.position, {1, 0, 0});
    placement.position = Point3F(7, 7, 7); // the start was recorded
    apply(*wave, 1.0f, placement);
    expectClose(placement.position, {1, 1.2f, 1.6f});
    std::unique_ptr<spkXM_Base> level = make(flat);
    Placement across;
    // Flattened to the horizontal, this direction has no length and could not be normalised. The
    // first step already comes at time 1 and moves the full 2 units, so the distance follows t and
    // not the time since the first step.
    across.aim = Point3F(0, 0, 5);
    apply(*level, 1.0f, across);
    EXPECT_TRUE(near(across.position, {0, 0, 2})) << "no horizontal way: straight up";
}

TEST_F(spkXfmModifierTest, RandomRotationIsDrawnOncePerEffect) {
    // With both theta limits at 0 the cone closes to its axis, so the random draw has just one
    // possible direction.
    auto* data = declare("spkXM_RandomRotData", "axis = \"0 5 0\"; thetaMin = 0; thetaMax = 0;");
    auto* cone = declare("spkXM_RandomRotData", "axis = \"0 0 1\"; thetaMin = 20; thetaMax = 30;");
    EXPECT_FLOAT_EQ(static_cast<spkXM_RandomRotData*>(data)->axis.y, 1.0f) << "normalised";
    wrap({});
    Placement placement;
    // Starts tilted, so the check shows that the drawn rotation replaces the old orientation and
    // is not added to it.
    AngleAxis4F(Point3F(1, 0, 0), 1.0f).toMatrix(placement.orientation);
    apply(*make(data), 0.0f, placement);
    expectClose(columnOf(placement.orientation, 1), {0, 1, 0});
    // The same modifier serves both steps, as the drawn direction is held in it; a second make()
    // would draw again.
    std::unique_ptr<spkXM_Base> drawn = make(cone);
    Placement first;
    apply(*drawn, 0.0f, first);
    Placement second;
    apply(*drawn, 1.0f, second);
    const Point3F direction = columnOf(first.orientation, 1);
    EXPECT_EQ(direction, columnOf(second.orientation, 1)) << "kept for the effect";
    // The cone's axis is z, so the angle to it is the arc cosine of the direction's z. The limits
    // leave 0.01 of a degree for rounding.
    const F32 tilt = std::acos(direction.z) * 180.0f / XfmPi;
    EXPECT_GE(tilt, 19.99f);
    EXPECT_LE(tilt, 30.01f);
}

TEST_F(spkXfmModifierTest, BoxConformTakesAFaceOfTheObjectsBox) {
    placeObject({-1, -2, 3}, {1, 2, 5});
    // The placement starts at 9 9 9, outside the box, so a 9 in the expected value marks an axis
    // that must stay untouched. A letter without a sign means the positive face.
    const struct {
        const char* alignment;
        Point3F position;
    } cases[] = {{"+x", {1, 9, 9}},  {"-x", {-1, 9, 9}}, {"+y", {9, 2, 9}},  {"-y", {9, -2, 9}},
                 {"+z", {9, 9, 5}},  {"-z", {9, 9, 3}},  {"x", {1, 9, 9}},   {"y", {9, 2, 9}},
                 {"z", {9, 9, 5}}};
    std::vector<spkXM_BaseData*> blocks;
    for (const auto& c : cases) {
        blocks.push_back(declare("spkXM_BoxConformData",
                                 std::string("boxAlignment = \"") + c.alignment + "\";"));
    }
    // A tenth block that names no face, to check the default.
    blocks.push_back(declare("spkXM_BoxConformData", "ignoreTimeFactor = false;"));
    wrap({});
    for (U32 i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        Placement placement;
        placement.position = Point3F(9, 9, 9);
        apply(*make(blocks[i]), 0.0f, placement);
        // The table has nine rows, so index 9 is the block without an alignment; it lands on the
        // lower z face, at 3.
        expectClose(placement.position, i < 9 ? cases[i].position : Point3F(9, 9, 3));
    }
}

TEST_F(spkXfmModifierTest, GroundConformCastsIntoItsSidesContainer) {
    // These grounds live on the stack while the server's container outlives the test, so each one
    // has to be unlinked before the test ends.
    TestGround ground(TerrainObjectType, 1.0f, Point3F(0, 0, 1));
    TestGround floor(InteriorObjectType, 5.0f, Point3F(0, 0, 2));
    Container::serverContainer().linkObject(&ground);
    Container::serverContainer().linkObject(&floor);
    auto* both = declare("spkXM_GroundConformData", "height = 0.5;");
    auto* terrain = declare("spkXM_GroundConformData", "conformToInteriors = false;");
    auto* neither = declare("spkXM_GroundConformData",
                            "conformToInteriors = false; conformToTerrain = false;");
    auto* fading = declare("spkXM_GroundConformData", "fadeInTime = 1; conformToInteriors = false;");
    wrap({});
    // Where a ground is found, the height is added to its level: 5 + 0.5 = 5.5 from above the
    // floor, 1 + 0.5 = 1.5 from between the two. The fading row covers half the way from 9 to 1,
    // which gives 5. Rows that find nothing keep their z.
    const struct {
        spkXM_BaseData* data;
        bool onServer;
        F32 t;
        F32 z;
        F32 expected;
    } cases[] = {
        {both, true, 0.0f, 8.0f, 5.5f},     // the floor first, from above
        {both, true, 0.0f, 3.0f, 1.5f},     // the terrain below
        {both, true, 0.0f, -2.0f, 1.5f},    // under the terrain: the ray up
        {terrain, true, 0.0f, 8.0f, 1.0f},  // the floor ignored
        {terrain, true, 0.0f, -9.0f, 1.0f}, // from far above either way
        {neither, true, 0.0f, 8.0f, 8.0f},
        {fading, true, 0.5f, 9.0f, 5.0f},   // half way by the weight
        {both, false, 0.0f, 8.0f, 8.0f},    // the client's container is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        Placement placement;
        placement.position = Point3F(3, 4, c.z);
        apply(*make(c.data, c.onServer), c.t, placement);
        EXPECT_FLOAT_EQ(placement.position.z, c.expected);
    }
    // Both are removed before the slope goes in, so that it alone answers the rays.
    Container::serverContainer().unlinkObject(&floor);
    Container::serverContainer().unlinkObject(&ground);

    // The surface itself is level at 0; only the normal it reports is tilted.
    TestGround slope(TerrainObjectType, 0.0f, Point3F(0, -1, 1));
    Container::serverContainer().linkObject(&slope);
    auto* tilt = declare("spkXM_GroundConformData", "conformOrientation = true;");
    Placement placement;
    placement.position = Point3F(0, 0, 2);
    apply(*make(tilt), 0.0f, placement);
    const F32 r = std::sqrt(0.5f);
    // The up axis takes the normal at unit length: (0, -1, 1) divided by the root of 2. Right
    // stays on x, and forward tips upwards to remain at right angles to both.
    expectClose(columnOf(placement.orientation, 2), {0, -r, r});
    expectClose(columnOf(placement.orientation, 0), {1, 0, 0});
    expectClose(columnOf(placement.orientation, 1), {0, r, r});
    Container::serverContainer().unlinkObject(&slope);
}

TEST_F(spkXfmModifierTest, MountedImageNodeNeedsAShapeSource) {
    CapturedLog log;
    // Two images are allowed, counted from 0, so slot 2 is the first one refused.
    EXPECT_EQ(declare("spkXM_MountedImageNodeData", "imageSlot = 2;"), nullptr);
    EXPECT_EQ(log.containing("imageSlot (2) >= MaxMountedImages (2)").size(), 1u);
    auto* data = declare("spkXM_MountedImageNodeData", "nodeName = \"muzzle\";");
    ASSERT_NE(data, nullptr);
    // This gives "spot" a real object that is a plain SceneObject, so the lookup fails on its type
    // and not for want of an object.
    placeObject({-1, -1, -1}, {1, 1, 1}); // not a shape
    wrap({});
    std::unique_ptr<spkXM_Base> modifier = make(data);
    // Called by hand, since make() only creates the modifier and the lookup that logs the message
    // belongs to start().
    modifier->start(0.0f);
    EXPECT_EQ(log.containing("spkXM_MountedImageNode: failed to find a ShapeBase derived "
                             "constraint source.").size(),
              1u);
    Placement placement;
    placement.position = Point3F(1, 2, 3);
    apply(*modifier, 0.0f, placement);
    EXPECT_TRUE(near(placement.position, {1, 2, 3})) << "idle";
}

TEST_F(spkXfmModifierTest, PathConformChecksItsPathsAtAdd) {
    // XmNotAPath is a real object of the wrong class, while "Nobody", used below, does not exist
    // at all; the two test different ways for a name to fail.
    run("new spkPathData(XmRise) { points = \"0 0 0 0 0 4\"; };"
        "new ScriptObject(XmNotAPath);");
    mDeclared.insert(mDeclared.end(), {"XmRise", "XmNotAPath"});
    CapturedLog log;
    EXPECT_NE(declare("spkXM_PathConformData", "pathMult = 1;"), nullptr) << "no paths is fine";
    // Only separators, so the string is not empty but yields no names. That is refused, unlike
    // leaving the field out.
    EXPECT_EQ(declare("spkXM_PathConformData", "paths = \" \t \";"), nullptr);
    EXPECT_EQ(log.containing("invalid paths string.  No datablocks found").size(), 1u);
    EXPECT_EQ(declare("spkXM_PathConformData", "paths = \"XmNotAPath Nobody\";"), nullptr);
    EXPECT_EQ(log.containing("unable to find path datablock: XmNotAPath").size(), 1u);
    EXPECT_EQ(log.containing("unable to find any path datablocks").size(), 1u);
    // One character more than the 255 that are accepted.
    EXPECT_EQ(declare("spkXM_PathConformData", "paths = \"" + std::string(256, 'a') + "\";"),
              nullptr);
    EXPECT_EQ(log.containing("paths string too long [> 255 chars]").size(), 1u);
    // One usable path is enough: the unknown name is dropped and the block is kept. The tab shows
    // that names may be separated by more than spaces.
    auto* kept = declare<spkXM_PathConformData>("spkXM_PathConformData",
                                                "paths = \"Nobody\tXmRise\";");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->paths().size(), 1u);
    EXPECT_EQ(kept->paths()[0], Sim::lookupObject("XmRise"));

    // A client receives the ids and finds the paths at preload.
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    kept->packToStream(&out);
    spkXM_PathConformData received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackFromStream(&in);
    // The block needs its own id and registration before it is preloaded. An ASSERT, as the steps
    // after it depend on both.
    ASSERT_TRUE(received.assignDataBlockId() && received.addToSim());
    char error[256] = "";
    EXPECT_TRUE(received.preloadResources(false, error, sizeof(error)));
    ASSERT_EQ(received.paths().size(), 1u);
    // The very same path object, found again from the id in the stream.
    EXPECT_EQ(received.paths()[0], kept->paths()[0]);
    // The block lives on the stack, so it must leave the Sim before the test returns and destroys
    // it.
    received.removeFromSim();
}

TEST_F(spkXfmModifierTest, PathConformFollowsItsPathsOverTheEffectsLife) {
    // XmAlong sets no lifetime and so takes over the effect's, while XmUp has its own of 1 and a
    // multiplier of 2.
    run("new spkPathData(XmAlong) { points = \"0 0 0 4 0 0\"; };"
        "new spkPathData(XmUp) { points = \"0 0 0 0 0 2\"; lifetime = 1; mult = 2; };");
    mDeclared.insert(mDeclared.end(), {"XmAlong", "XmUp"});
    auto* data = declare("spkXM_PathConformData", "paths = \"XmAlong XmUp\"; orientToPath = true;");
    ASSERT_NE(data, nullptr);
    spkEffectWrapper* wrapper = wrap({}, 1.0f, "lifetime = 3; fadeOutTime = 1;");
    std::unique_ptr<spkXM_Base> modifier = make(data);
    // start() works out the missing lifetime and writes it into the path datablock itself, so this
    // has to come before the checks and the step below.
    modifier->start(0.0f);
    auto* along = dynamic_cast<spkPathData*>(Sim::lookupObject("XmAlong"));
    EXPECT_FLOAT_EQ(along->lifetime, 4.0f) << "the effect's lifetime and fade-out";
    EXPECT_FLOAT_EQ(wrapper->lifetime(), 3.0f);
    Placement placement;
    // At 2 of 4 seconds the first path gives x = 2. The second ended at 1 second and holds its
    // end, 2 * 2 = 4 in z. The offsets of both paths are added together.
    apply(*modifier, 2.0f, placement);
    EXPECT_TRUE(near(placement.position, {2, 0, 4}, 1e-3f)) << "half way along; the rise, doubled, done";
    EXPECT_TRUE(near(columnOf(placement.orientation, 1), {1, 0, 0}, 1e-3f))
        << "faces along the first";
}
