// GuiInspectorDatablockField: the class it lists and its drop-down of datablock names.
#include "gui/guiInspectorDatablockField.h"

#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "gui/guiInspector.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "platform/platformString.h"

#include <algorithm>
#include <string>

// Builds a drop-down for a datablock field, filled with the names of the datablocks that fit a
// class. The class has to be set before createEditor runs, because the list is filled only there.
// Choosing an entry works through a script command on the control.
IMPLEMENT_CONOBJECT(GuiInspectorDatablockField);

GuiInspectorDatablockField::GuiInspectorDatablockField(const char* className) {
    setClassName(className);
}

// A name that matches no class keeps the class set before. If there was none, createEditor gives
// an empty list.
void GuiInspectorDatablockField::setClassName(const char* className) {
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (stringCompareNoCase(rep->className(), className) == 0) {
            mDatablockClass = rep;
            return;
        }
    }
    Con::logWarning("GuiInspectorDatablockField::setClassName - no class '%s' found!", className);
}

GuiControl* GuiInspectorDatablockField::createEditor() {
    auto* popUp = newInspectorControl<GuiPopUpMenuCtrl>();
    popUp->setFieldByName(internString("profile"), nullptr, "InspectorTypeEnumProfile");
    if (!registerEditControl(popUp)) {
        delete popUp;
        return nullptr;
    }
    // Once added: adding shows the control's initial text, which would hide the value.
    popUp->setText(readValue());
    SimObject* target = getTarget();
    GuiInspector* inspector = getInspector();
    char command[512];
    // The ids go into the text, so the pop-up must be registered by now. With target 12, field
    // "skin", pop-up 34 and inspector 56 it reads: 12.skin = 34.getText();56.inspect(12); the
    // second part refreshes the rows after the change.
    formatBuffer(command, sizeof(command), "%d.%s = %d.getText();%d.inspect(%d);",
                 S32(target->getId()), mField ? mField->fieldName : "", S32(popUp->getId()),
                 S32(inspector ? inspector->getId() : 0), S32(target->getId()));
    popUp->setFieldByName(internString("Command"), nullptr, command);

    Vector<std::string> names;
    SimGroup* datablocks = Sim::dataBlockGroup();
    // A missing datablock group or class ends the loop before its first turn.
    for (U32 i = 0; datablocks && mDatablockClass && i < datablocks->size(); ++i) {
        SimObject* block = datablocks->at(i);
        const char* name = block->getObjectName();
        if (name && name[0] && block->getClassRep()->isClassOrSubclassOf(mDatablockClass)) {
            names.pushBack(std::string(name));
        }
    }
    // The comparison is reversed and ignores letter case, so the entries are added from Z to A.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return stringCompareNoCase(a.c_str(), b.c_str()) > 0;
    });
    for (const std::string& name : names) {
        popUp->addEntry(name.c_str(), 0, 0);
    }
    return popUp;
}
