// SceneObject's script methods and fields, through the console as scripts call them.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"
#include "sceneObjectTestSupport.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<F32> numbers(const std::string& text) {
    std::istringstream stream(text);
    std::vector<F32> values;
    F32 value;
    // Reading stops at the first token that is not a number. The list is then too short, and the
    // size check in expectNumbers reports it.
    while (stream >> value) {
        values.push_back(value);
    }
    return values;
}

void expectNumbers(const std::string& text, const std::vector<F32>& expected,
                   F32 tolerance = 1e-4f) {
    SCOPED_TRACE(text);
    const std::vector<F32> actual = numbers(text);
    // ASSERT leaves this helper before the loop could index past the shorter list; the calling
    // test itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "number " << i;
    }
}

// A registered scene object named "Thing" with a 2 x 2 x 2 box, deleted afterwards.
class SceneObjectScript : public testing::Test {
protected:
    void SetUp() override {
        mObject = new BoxObject();
        // The name is what the script lines use to reach the object, so registration must succeed
        // before anything else is tried.
        ASSERT_TRUE(mObject->addToSimNamed("Thing"));
        Sim::rootGroup()->addObject(mObject);
        // As for objects a script creates.
        mObject->setModStaticFields(true);
    }
    void TearDown() override {
        // The lookup goes by name and does not touch mObject, which would dangle if the object had
        // already been deleted.
        if (Sim::lookupObject("Thing")) {
            mObject->deleteSelf();
        }
    }

    BoxObject* mObject = nullptr;
};
} // namespace

TEST_F(SceneObjectScript, TransformsRoundTripAsText) {
    // The text is a position, a rotation axis and an angle in radians, here a quarter turn about
    // z.
    run("Thing.setTransform(\"1 2 3 0 0 1 1.5707963\");");
    expectNumbers(run("return Thing.getTransform();"), {1, 2, 3, 0, 0, 1, 1.5707963f});
    expectNumbers(run("return Thing.getPosition();"), {1, 2, 3});
    // A positive angle turns clockwise seen from above: forward (+y) now points along +x.
    expectNumbers(run("return Thing.getForwardVector();"), {1, 0, 0});
    // The box reaches 1 unit to each side of (1, 2, 3). A quarter turn maps the square base onto
    // itself, so the world box does not grow.
    expectNumbers(run("return Thing.getWorldBox();"), {0, 1, 2, 2, 3, 4});
    expectNumbers(run("return Thing.getWorldBoxCenter();"), {1, 2, 3});
    // The turn carries the object's +x axis to world -y, so the local point (1, 0, 0) lies at (1,
    // 2 - 1, 3).
    expectNumbers(run("return Thing.localToWorld(\"1 0 0 0 0 1 0\");"),
                  {1, 1, 3, 0, 0, 1, 1.5707963f});
    // Back into the object's space: the point (-1, 0, 0) with no rotation left.
    const std::vector<F32> local =
        numbers(run("return Thing.worldToLocal(\"1 3 3 0 0 1 1.5707963\");"));
    // The axis, numbers 3 to 5, is left unchecked: with an angle of zero, any axis describes the
    // same rotation.
    ASSERT_EQ(local.size(), 7u);
    EXPECT_NEAR(local[0], -1.0f, 1e-4f);
    EXPECT_NEAR(local[1], 0.0f, 1e-4f);
    EXPECT_NEAR(local[2], 0.0f, 1e-4f);
    EXPECT_NEAR(local[6], 0.0f, 1e-4f);
}

TEST_F(SceneObjectScript, ScaleAndBoxesAndPointTests) {
    run("Thing.setScale(\"2 1 3\");");
    expectNumbers(run("return Thing.getScale();"), {2, 1, 3});
    expectNumbers(run("return Thing.getObjectBox();"), {-1, -1, -1, 1, 1, 1});
    // The object box stays as it was; the scale enters only the scaled box, which is what the
    // point tests below measure against.
    expectNumbers(run("return Thing.getObjectBoxScaled();"), {-2, -1, -3, 2, 1, 3});
    struct Case {
        const char* point;
        const char* inside;
    };
    // The lower corner (-2, -1, -3) counts as inside while the upper face x = 2 does not. The
    // other two points lie plainly within and above the box.
    const Case cases[] = {{"1.9 0 2.9", "1"}, {"-2 -1 -3", "1"}, {"2 0 0", "0"}, {"0 0 3.5", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(run(std::string("return Thing.objBoxContainsPoint(\"") + c.point + "\");"),
                  c.inside);
    }
}

TEST_F(SceneObjectScript, ObjBoxesOverlapNamesAMissingObject) {
    BoxObject* other = new BoxObject();
    ASSERT_TRUE(other->addToSimNamed("Other"));
    // Each box reaches 1 unit from its centre, so centres 1.5 apart overlap.
    run("Other.setTransform(\"1.5 0 0 0 0 1 0\");");
    EXPECT_EQ(run("return Thing.objBoxesOverlap(Other);"), "1");
    // 2.3 away the faces are apart, but turned 45 degrees a corner reaches within sqrt(2)
    // of its centre.
    run("Other.setTransform(\"2.3 0 0 0 0 1 0\");");
    EXPECT_EQ(run("return Thing.objBoxesOverlap(Other);"), "0");
    // The turned corner reaches 1.414 towards Thing, whose face lies at 1: together 2.414, more
    // than the distance of 2.3.
    run("Other.setTransform(\"2.3 0 0 0 0 1 0.7853982\");");
    EXPECT_EQ(run("return Thing.objBoxesOverlap(Other);"), "1");
    other->deleteSelf();

    CapturedLog log;
    // An unknown name answers 0, the same as boxes apart, so the log line is what tells the two
    // cases apart.
    EXPECT_EQ(run("return Thing.objBoxesOverlap(Nobody);"), "0");
    EXPECT_EQ(log.containing("- unable to find object Nobody").size(), 1u);
}

TEST_F(SceneObjectScript, NextFreeMaskHonoursOnlyASingleIntegerFormat) {
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"Thing.NextFreeMask()", "0x00000002"},
        {"Thing.NextFreeMask(\"%d\")", "2"},
        {"Thing.NextFreeMask(\"mask %04x!\")", "mask 0002!"},
        {"Thing.NextFreeMask(\"%d %d\")", "0x00000002"},
        {"Thing.NextFreeMask(\"%s\")", "0x00000002"},
        {"Thing.NextFreeMask(\"%n\")", "0x00000002"},
        {"Thing.NextFreeMask(\"%*d\")", "0x00000002"},
        {"Thing.NextFreeMask(\"%lld\")", "0x00000002"},
        {"Thing.NextFreeMask(\"no conversion\")", "0x00000002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(std::string("return ") + c.call + ";"), c.result);
    }
}

TEST_F(SceneObjectScript, RotateAboutPointTurnsAroundThePivot) {
    run("Thing.setTransform(\"2 0 0 0 0 1 0\");");
    // Three numbers are angles: a half turn about z through the origin.
    run("Thing.rotateAboutPoint(\"0 0 3.1415927\", \"0 0 0\");");
    // The pivot is the origin, so (2, 0, 0) swings over to (-2, 0, 0), and the object itself turns
    // with it to face -y.
    expectNumbers(run("return Thing.getPosition();"), {-2, 0, 0});
    expectNumbers(run("return Thing.getForwardVector();"), {0, -1, 0});
    // Two tokens: nothing happens.
    run("Thing.rotateAboutPoint(\"0 1\", \"0 0 0\");");
    expectNumbers(run("return Thing.getPosition();"), {-2, 0, 0});
    // Four are an axis and an angle: a half turn about z through (1, 0, 0).
    run("Thing.rotateAboutPoint(\"0 0 1 3.1415927\", \"1 0 0\");");
    // The object lies 3 units to the left of the pivot x = 1 and ends 3 to the right of it, at 4.
    // The second half turn completes a full one, so forward is +y again.
    expectNumbers(run("return Thing.getPosition();"), {4, 0, 0});
    expectNumbers(run("return Thing.getForwardVector();"), {0, 1, 0});
}

TEST_F(SceneObjectScript, SetForwardVectorBuildsAnOrthonormalRotation) {
    struct Case {
        const char* arguments;
        Point3F forward;
        const char* warning; // null: none
    };
    // The length of (1, 1, -1) is the square root of 3, so this is the size of each component once
    // normalized.
    const F32 third = 1.0f / std::sqrt(3.0f);
    // Forward wins over up: a missing or parallel up vector is replaced and forward kept, whereas
    // a zero forward falls back to +y. "0 0 1" alone is parallel to the default up. Length does
    // not matter, as "0 2 0" shows.
    const Case cases[] = {
        {"\"1 0 0\"", {1, 0, 0}, nullptr},
        {"\"0 2 0\", \"0 1 1\"", {0, 1, 0}, nullptr},
        {"\"0 0 0\"", {0, 1, 0}, "degenerate forward vector:0 0 0 (up: default)"},
        {"\"1 0 0\", \"0 0 0\"", {1, 0, 0}, "degenerate up vector - too small."},
        {"\"0 0 1\"", {0, 0, 1}, "degenerate up vector - same as forward"},
        {"\"1 1 -1\", \"1 1 -1\"", {third, third, -third}, "same as forward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CapturedLog log;
        run(std::string("Thing.setForwardVector(") + c.arguments + ");");
        // Each degenerate input must give exactly one warning and good input none, so one fallback
        // must not set off a second message.
        EXPECT_EQ(log.containing("setForwardVector").size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(log.containing(c.warning).size(), 1u);
        }
        const Matrix44F& m = mObject->getTransform();
        // The columns of the matrix are the object's axes in the world, with forward in column 1.
        // They must stay unit length and perpendicular for the degenerate inputs too.
        Point3F axes[3];
        for (U32 i = 0; i < 3; ++i) {
            m.getColumn(i, axes[i]);
            EXPECT_NEAR(axes[i].length(), 1.0f, 1e-5f);
        }
        EXPECT_NEAR(mDot(axes[0], axes[1]), 0.0f, 1e-5f);
        EXPECT_NEAR(mDot(axes[1], axes[2]), 0.0f, 1e-5f);
        EXPECT_NEAR(mDot(axes[0], axes[2]), 0.0f, 1e-5f);
        // Both vectors have length 1, so a dot product of 1 means the same direction.
        EXPECT_NEAR(mDot(axes[1], c.forward), 1.0f, 1e-5f);
    }
}

TEST_F(SceneObjectScript, FieldsReadAndWriteTheirValues) {
    // A false field reads as the empty string, not as "0", whereas the query methods in the next
    // test answer "0".
    EXPECT_EQ(run("return Thing.isSpaceUsable;"), "");
    run("Thing.isSpaceUsable = \"true\";");
    EXPECT_TRUE(mObject->isSpaceUsable());
    EXPECT_EQ(run("return Thing.isSpaceUsable;"), "1");
    run("Thing.simpleCollision = 0;");
    EXPECT_EQ(run("return Thing.simpleCollision;"), "");
    // Position and scale also work as fields, taking and giving the same three-number text as the
    // methods.
    run("Thing.position = \"4 5 6\";");
    expectNumbers(run("return Thing.position;"), {4, 5, 6});
    run("Thing.scale = \"2 2 2\";");
    expectNumbers(run("return Thing.scale;"), {2, 2, 2});
}

TEST_F(SceneObjectScript, SelectionAndNuggetMethods) {
    // Highlight and selection keep the number they are given. The owned flag below is a plain yes
    // or no: setting 5 reads back as 1.
    run("Thing.SetHighlighted(3); Thing.SetSelected(2);");
    EXPECT_EQ(run("return Thing.GetHighlighted();"), "3");
    EXPECT_EQ(run("return Thing.GetSelected();"), "2");
    run("Thing.setInventoryNuggetID(42); Thing.setInventoryNuggetSKU(7);");
    run("Thing.setInventoryNuggetIsOwned(5); Thing.setInventoryNuggetFreeRotate(0);");
    EXPECT_EQ(run("return Thing.getInventoryNuggetID();"), "42");
    EXPECT_EQ(run("return Thing.getInventoryNuggetSKU();"), "7");
    EXPECT_EQ(run("return Thing.getInventoryNuggetIsOwned();"), "1");
    EXPECT_EQ(run("return Thing.getInventoryNuggetFreeRotate();"), "0");
    // These three answer 0 for a plain box that was given no collision geometry and no dynamic
    // content.
    EXPECT_EQ(run("return Thing.hasCollisionGeometry();"), "0");
    EXPECT_EQ(run("return Thing.getIsDC();"), "0");
    EXPECT_EQ(run("return Thing.getDCObject();"), "0");

    // These are global functions without an object argument, yet they reach the registered object:
    // one sets the usable bit in its type mask and the other clears it again.
    run("onCustomSpaceEditorEnable();");
    EXPECT_TRUE(mObject->getTypeMask() & UsableObjectType);
    run("onCustomSpaceEditorDisable();");
    EXPECT_FALSE(mObject->getTypeMask() & UsableObjectType);
}

TEST_F(SceneObjectScript, TheServerObjectTakesPartInDynamicContentByItsField) {
    // A separate object is needed because the field must be set before registration, and the
    // fixture's object is registered already.
    BoxObject* screen = new BoxObject();
    screen->setFieldByName(internString("isDC"), nullptr, "1");
    ASSERT_TRUE(screen->addToSim());
    EXPECT_TRUE(screen->isDynamicContent());
    screen->deleteSelf();
}
