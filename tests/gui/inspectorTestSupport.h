// What the inspector tests share: objects whose classes declare fields of every kind the
// inspector tells apart, and an inspector in a canvas with profiles that carry the test font.
#pragma once

#include "guiGLSupport.h"

#include "console/dataBlockPtrType.h"
#include "gui/guiInspector.h"
#include "gui/guiInspectorField.h"
#include "math/mColor.h"

class InspectorTestData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(InspectorTestData, SimDataBlock);
};
DECLARE_DATABLOCK_PTR_TYPE(InspectorTestData);

class InspectorTestDerivedData : public InspectorTestData {
public:
    DECLARE_CONOBJECT(InspectorTestDerivedData, InspectorTestData);
};

// Fields outside groups (internalName, count, the four spots, a deprecated name), the group
// "Looks" declared in two parts (the second spelt "looks"), and the group "Files".
class InspectedThing : public SimObject {
public:
    DECLARE_CONOBJECT(InspectedThing, SimObject);
    static void registerFields();

    void inspectPreApply() override { ++preApplies; }
    void inspectPostApply() override { ++postApplies; }

    S32 count = 0;
    S32 spots[4] = {};
    S32 mode = 0;
    U8 on = 0;
    ColorI tint;
    ColorF glow;
    S32 extra = 0;
    StringTableEntry file = nullptr;
    InspectorTestData* block = nullptr;
    S32 preApplies = 0;
    S32 postApplies = 0;
};

// Every field inside a group, so no "General" group shows.
class GroupedThing : public SimObject {
public:
    DECLARE_CONOBJECT(GroupedThing, SimObject);
    static void registerFields();

    S32 size = 0;
};

class InspectorTest : public GuiGLTest {
protected:
    void SetUp() override;
    // Deletes the objects the tests name (Thing, Grouped, Block*) before the GUI goes.
    void TearDown() override;

    // The inspector's row whose caption is the text, in any group; null when none.
    GuiInspectorField* row(const char* caption) const;
    GuiInspectorGroup* group(const char* caption) const;
    InspectedThing* thing() const;

    GuiCanvas* mCanvas = nullptr;
    GuiInspector* mInspector = nullptr;
};
