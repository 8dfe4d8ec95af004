// GuiPopUpMenuCtrl's and GuiPopUpBackgroundCtrl's script methods.
#include "gui/guiPopUpMenuCtrl.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"

ConsoleMethod(GuiPopUpMenuCtrl, add, void, 3, 5, "") {
    const S32 id = argc > 3 ? stringToInt(argv[3]) : S32(object->entryCount());
    const U16 scheme = argc > 4 ? U16(stringToInt(argv[4])) : 0;
    object->addEntry(argv[2], id, scheme);
}

ConsoleMethod(GuiPopUpMenuCtrl, addScheme, void, 6, 6, "") {
    object->addScheme(stringToInt(argv[2]), argv[3], argv[4], argv[5]);
}

ConsoleMethod(GuiPopUpMenuCtrl, setText, void, 3, 3, "") {
    object->setText(argv[2]);
}

ConsoleMethod(GuiPopUpMenuCtrl, getText, const char*, 2, 2, "") {
    return object->getText();
}

ConsoleMethod(GuiPopUpMenuCtrl, clear, void, 2, 2, "") {
    object->clear();
}

ConsoleMethod(GuiPopUpMenuCtrl, sort, void, 2, 2, "") {
    object->sort();
}

ConsoleMethod(GuiPopUpMenuCtrl, forceOnAction, void, 2, 2, "") {
    object->onAction();
}

ConsoleMethod(GuiPopUpMenuCtrl, forceClose, void, 2, 2, "") {
    object->closeDropDown();
}

ConsoleMethod(GuiPopUpMenuCtrl, getSelected, S32, 2, 2, "") {
    return object->getSelected();
}

ConsoleMethod(GuiPopUpMenuCtrl, setSelected, void, 3, 3, "") {
    object->setSelected(stringToInt(argv[2]));
}

ConsoleMethod(GuiPopUpMenuCtrl, getTextById, const char*, 3, 3, "") {
    return object->getTextById(stringToInt(argv[2]));
}

ConsoleMethod(GuiPopUpMenuCtrl, setEnumContent, void, 4, 4, "") {
    object->setEnumContent(argv[2], argv[3]);
}

ConsoleMethod(GuiPopUpMenuCtrl, findText, S32, 3, 3, "") {
    return object->findText(argv[2]);
}

ConsoleMethod(GuiPopUpMenuCtrl, size, S32, 2, 2, "") {
    return S32(object->entryCount());
}

ConsoleMethod(GuiPopUpMenuCtrl, replaceText, void, 3, 3, "") {
    object->setReplaceText(stringToInt(argv[2]) != 0);
}

ConsoleMethod(GuiPopUpMenuCtrl, getTextList, S32, 2, 2, "") {
    GuiPopUpTextListCtrl* list = object->getTextList();
    return list ? S32(list->getId()) : 0;
}

ConsoleMethod(GuiPopUpBackgroundCtrl, close, void, 2, 3, "") {
    Con::logInfo("ConsoleMethod GuiPopUpBackgroundCtrl::close()");
    object->cancel();
}
