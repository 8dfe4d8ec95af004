// Range validators on declared fields set by name.
#include "console/validators.h"

#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes text to two declared fields by name and checks what the validators leave behind: the
// value read back and the line logged. registerFields ties each member to one file-level
// validator, so every TestValidated shares the same pair. Each table row sends one text through
// setFieldByName with a log of its own, and a last write checks how a named object is reported.
IRangeValidatorScaled gTicksValidator(32, 0, 4095);
FRangeValidator gSpeedValidator(0.0f, 10000.0f);

class TestValidated : public SimObject {
public:
    DECLARE_CONOBJECT(TestValidated, SimObject);
    static void registerFields() {
        Parent::registerFields();
        declareValidatedField("ticks", TypeS32, Offset(ticks, TestValidated), &gTicksValidator);
        declareValidatedField("speed", TypeF32, Offset(speed, TestValidated), &gSpeedValidator);
    }
    S32 ticks = 0;
    F32 speed = 0.0f;
};
IMPLEMENT_CONOBJECT(TestValidated);

} // namespace

TEST(Validators, ClampAndReport) {
    TestValidated* object = registered(new TestValidated);
    ASSERT_TRUE(object);
    object->setModStaticFields(true);
    std::string prefix = "TestValidated - unnamed(" + idText(object) + ") - invalid value for ";
    struct Case {
        const char* field;
        const char* value;
        const char* stored;
        const char* message; // null when nothing is logged
    };
    // A ticks value is divided by 32 before the range applies: 3200 becomes 100 and passes, 200000
    // becomes 6250 and is held at 4095, -64 becomes -2 and is raised to 0.
    const Case cases[] = {
        {"ticks", "3200", "100", nullptr},
        {"ticks", "200000", "4095", "ticks: Scaled value must be between 0 and 4095"},
        {"ticks", "-64", "0", "ticks: Scaled value must be between 0 and 4095"},
        {"speed", "-1", "0", "speed: Must be between 0 and 10000"},
        {"speed", "10001", "10000", "speed: Must be between 0 and 10000"},
        {"speed", "2.5", "2.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        CapturedLog log;
        StringTableEntry field = internString(c.field);
        object->setFieldByName(field, nullptr, c.value);
        EXPECT_STREQ(object->getFieldByName(field, nullptr), c.stored);
        // The count must hold before lines()[0] is read, since a missing message would leave
        // nothing to index.
        ASSERT_EQ(log.lines().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(log.lines()[0].text.find(prefix + c.message), std::string::npos)
                << log.lines()[0].text;
        }
    }
    object->setObjectName("Checked");
    CapturedLog log;
    object->setFieldByName(internString("speed"), nullptr, "-5");
    // Once the object has a name, the report shows it in place of "unnamed".
    EXPECT_EQ(log.containing("TestValidated - Checked(").size(), 1u);
    object->deleteSelf();
}
