// The inspector tests' classes and fixture.
#include "inspectorTestSupport.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "gui/guiInspectorGroup.h"
#include "platform/platformString.h"

// Registers the data block class together with a field type that points to it; the field "block"
// below uses that type as TypeInspectorTestDataPtr.
IMPLEMENT_CO_DATABLOCK(InspectorTestData);
IMPLEMENT_DATABLOCK_PTR_TYPE(InspectorTestData);
IMPLEMENT_CO_DATABLOCK(InspectorTestDerivedData);
IMPLEMENT_CONOBJECT(InspectedThing);
IMPLEMENT_CONOBJECT(GroupedThing);

namespace {

// The values are neither in order nor contiguous, so a list position cannot pass for a value:
// "Run" is second in the list but stores 5. The count in ModeTable has to match the number of
// entries.
const EnumTable::Value ModeValues[] = {{0, "Walk"}, {5, "Run"}, {2, "Fly"}};
const EnumTable ModeTable = {3, ModeValues};

} // namespace

// Field names and members may differ: "picture" is stored in file. The array "spots" and the
// deprecated name come between two groups, yet belong to neither.
void InspectedThing::registerFields() {
    typedef InspectedThing C;
    Parent::registerFields();
    declareScalarField("count", TypeS32, Offset(count, C));
    beginFieldGroup("Looks");
    declareField("mode", TypeEnum, Offset(mode, C), 1, &ModeTable);
    declareScalarField("on", TypeBool, Offset(on, C));
    declareScalarField("tint", TypeColorI, Offset(tint, C));
    declareScalarField("glow", TypeColorF, Offset(glow, C));
    endFieldGroup("Looks");
    declareField("spots", TypeS32, Offset(spots, C), 4);
    declareDeprecatedField("oldThing");
    beginFieldGroup("Files");
    declareScalarField("picture", TypeFilename, Offset(file, C));
    declareScalarField("block", TypeInspectorTestDataPtr, Offset(block, C));
    endFieldGroup("Files");
    beginFieldGroup("looks");
    declareScalarField("extra", TypeS32, Offset(extra, C));
    endFieldGroup("looks");
}

// The parent's registerFields is not called, so no inherited field outside a group, such as
// internalName, is added.
void GroupedThing::registerFields() {
    beginFieldGroup("Shape");
    declareScalarField("size", TypeS32, Offset(size, GroupedThing));
    endFieldGroup("Shape");
}

// The script makes the profiles before the inspector, and the holder is filled before it becomes
// the canvas content. Thing is created but not inspected; a test does that itself.
void InspectorTest::SetUp() {
    GuiGLTest::SetUp();
    writeTestFont();
    mCanvas = makeCanvas(400, 400);
    eval("new GuiControlProfile(GuiInspectorFieldProfile) { fontType = \"Test\";"
         "  fontSize = 12; fillColor = \"200 200 200 255\"; borderColor = \"0 0 0 255\";"
         "  fontColor = \"0 0 255 255\"; };"
         "new GuiControlProfile(GuiInspectorGroupProfile) { fontType = \"Test\";"
         "  fontSize = 12; fillColor = \"90 90 90 255\"; borderColor = \"0 0 0 255\";"
         "  fillColorNA = \"0 255 0 255\"; borderColorNA = \"255 0 0 255\"; };"
         "new GuiControlProfile(GuiInspectorTextEditProfile) { fontType = \"Test\";"
         "  fontSize = 12; canKeyFocus = true; };"
         "new GuiControl(Holder) { extent = \"400 400\"; };"
         "new GuiInspector(Inspector) { extent = \"319 20\"; }; Holder.add(Inspector);"
         "new InspectedThing(Thing);");
    mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    mInspector = dynamic_cast<GuiInspector*>(Sim::lookupObject("Inspector"));
}

void InspectorTest::TearDown() {
    for (const char* name : {"Thing", "Grouped", "BlockA", "BlockB", "BlockC", "BlockD"}) {
        // A test creates just the objects it needs, so a name that is not found is passed over.
        if (SimObject* object = Sim::lookupObject(name)) {
            object->deleteSelf();
        }
    }
    GuiGLTest::TearDown();
}

// Case is ignored, so "looks" and "Looks" find the same group; the first match wins.
GuiInspectorGroup* InspectorTest::group(const char* caption) const {
    for (U32 i = 0; i < mInspector->groupCount(); ++i) {
        GuiInspectorGroup* found = mInspector->groupAt(i);
        if (found && stringCompareNoCase(found->getCaption(), caption) == 0) {
            return found;
        }
    }
    return nullptr;
}

GuiInspectorField* InspectorTest::row(const char* caption) const {
    for (U32 i = 0; i < mInspector->groupCount(); ++i) {
        GuiInspectorGroup* found = mInspector->groupAt(i);
        // A null group ends the inner loop at once, and the search goes on with the next group.
        for (U32 r = 0; found && r < found->rowCount(); ++r) {
            GuiInspectorField* field = found->rowAt(r);
            if (field && stringCompareNoCase(field->getCaption(), caption) == 0) {
                return field;
            }
        }
    }
    return nullptr;
}

// Looked up on each call, so it gives null once Thing is deleted.
InspectedThing* InspectorTest::thing() const {
    return dynamic_cast<InspectedThing*>(Sim::lookupObject("Thing"));
}
