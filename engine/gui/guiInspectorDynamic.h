// The inspector's dynamic fields: GuiInspectorDynamicGroup lists the target's script-added
// fields and adds new ones from its margin; each GuiInspectorDynamicField edits one value,
// renames its field from a second editor over the caption and deletes it with a button.
#pragma once

#include "console/simFieldDictionary.h"
#include "gui/guiInspectorField.h"
#include "gui/guiInspectorGroup.h"

class GuiInspectorDynamicField;

class GuiInspectorDynamicGroup : public GuiInspectorGroup {
public:
    DECLARE_CONOBJECT(GuiInspectorDynamicGroup, GuiInspectorGroup);

    GuiInspectorDynamicGroup() = default;
    GuiInspectorDynamicGroup(const char* caption, GuiInspector* inspector, SimObject* target)
        : GuiInspectorGroup(caption, inspector, target) {}

    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    S32 expandedHeight() override;
    // Rebuilds every row from the target's dynamic fields.
    bool buildRows() override;

    // ---- Operations added here, in their fixed order ----
    // The target's dynamic field of that name (any letter case), or null.
    virtual const SimFieldDictionary::Entry* findDynamicEntry(const char* name);
    virtual GuiInspectorDynamicField* findDynamicRow(const char* name);

    // Sets "NewDynamicField" to "Default Value" on the target and shows it.
    void addDynamicField();

private:
    // Where the margin's text sits across the margin.
    S32 marginTextOffset() const;
};

class GuiInspectorDynamicField : public GuiInspectorField {
public:
    DECLARE_CONOBJECT(GuiInspectorDynamicField, GuiInspectorField);

    GuiInspectorDynamicField() = default;
    GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target, StringTableEntry name);

    bool onAdd() override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    const char* fieldName() override;
    // Stores the value editor's text, escapes decoded, straight into the target's
    // dynamic fields (an empty text removes the field).
    void applyValue(const char* text) override;
    const char* readValue() override;

    // Moves the value to a field of the new name and removes the old one.
    void renameField(const char* name);

    GuiControl* getRenameControl() const { return mRenameEdit.getObject(); }

private:
    const SimFieldDictionary::Entry* entry() const;
    bool createRenameEditor();
    bool createDeleteButton();

    // The entry is found again by name at every use: removing a field frees its entry.
    StringTableEntry mEntryName = nullptr;
    SimObjectPtr<GuiControl> mRenameEdit;
};
