// GuiControlListPopUp: fills the pop-up with the names of the control classes.
#include "gui/guiControlListPopUp.h"

#include <memory>

IMPLEMENT_CONOBJECT(GuiControlListPopUp);

bool GuiControlListPopUp::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    clear();
    const AbstractClassRep* controlClass = GuiControl::getStaticClassRep();
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        // Only control classes are made: constructing any other class could have effects.
        if (!rep->isClassOrSubclassOf(controlClass)) {
            continue;
        }
        // Never registered, so neither onAdd nor onRemove runs.
        std::unique_ptr<ConsoleObject> instance(rep->create());
        if (dynamic_cast<GuiControl*>(instance.get())) {
            addEntry(rep->className(), 0, 0);
        }
    }
    sort();
    return true;
}
