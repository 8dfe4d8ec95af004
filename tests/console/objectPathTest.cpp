// Object paths in variable reads ("object.field") and member completion after "object.".
#include "console/consoleVariables.h"

#include "console/namespace.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ObjectPaths, ReadFieldsOfNamedObjects) {
    SimObject* first = registered(new SimObject, "PathFirst");
    SimObject* second = registered(new SimObject, "PathSecond");
    ASSERT_TRUE(first && second);
    first->setFieldByName(internString("color"), nullptr, "red");
    // The field holds the other object's name as plain text, so the row "PathFirst.next.color" has
    // to resolve PathSecond from that text before it can read "blue".
    first->setFieldByName(internString("next"), nullptr, "PathSecond");
    second->setFieldByName(internString("color"), nullptr, "blue");
    std::string byId = idText(first) + ".color";
    struct Case {
        std::string path;
        const char* value;
    };
    // A path that breaks off anywhere gives an empty string and not null, since EXPECT_STREQ tells
    // the two apart. In "PathFirst.color.color" the first step gives "red", which names no object
    // here, so the second step ends empty.
    const Case cases[] = {
        {"PathFirst.color", "red"},
        {"pathfirst.COLOR", "red"},
        {byId, "red"},
        {"PathFirst.missing", ""},
        {"PathFirst.", ""},
        {"NoSuchPathObject.color", ""},
        {"PathFirst.next.color", "blue"},
        {"PathFirst.color.color", ""},
        {"PathFirst..color", ""},
        {"$PathFirst.color", ""},
        {std::string(5000, 'a') + ".color", ""},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the 5000-letter name doesn't flood a failure message.
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_STREQ(Con::getVariableValue(c.path.c_str()), c.value);
    }
    first->deleteSelf();
    second->deleteSelf();
}

TEST(MemberCompletion, CyclesThroughTheObjectsMethodsWhileItLives) {
    // The switch is static and outlives this test, so its earlier value is kept and put back at
    // the end.
    bool tablesWere = Namespace::tablesEnabled();
    Namespace::setTablesEnabled(true);
    SimObject* object = registered(new SimObject, "CompletionTarget");
    ASSERT_TRUE(object);
    char line[256];
    std::strcpy(line, "echo(CompletionTarget.getI");
    S32 cursor = Con::completeConsoleInput(line, S32(std::strlen(line)), sizeof(line), true);
    EXPECT_STREQ(line, "echo(CompletionTarget.getId");
    // Passing back the returned cursor makes this call step on to the next match instead of
    // starting a new completion.
    cursor = Con::completeConsoleInput(line, cursor, sizeof(line), true);
    EXPECT_STREQ(line, "echo(CompletionTarget.getInternalName");

    // Deleting the object in the middle of a cycle leaves nothing to complete from, and the line
    // must stay as it was.
    object->deleteSelf();
    Con::completeConsoleInput(line, cursor, sizeof(line), true);
    EXPECT_STREQ(line, "echo(CompletionTarget.getInternalName");

    // No object name stands before the dot, so the cursor stays at 5, the length of ".getI".
    std::strcpy(line, ".getI");
    EXPECT_EQ(Con::completeConsoleInput(line, 5, sizeof(line), true), 5);
    EXPECT_STREQ(line, ".getI");
    Namespace::setTablesEnabled(tablesWere);
}
