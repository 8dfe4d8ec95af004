// The drop-down choosers' script methods (the same set on both) and their backgrounds'.
#include "gui/guiPopUp2MenuCtrl.h"
#include "gui/guiPopUpMenuCtrl.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"

// Gives script one set of methods on both choosers, by expanding a single macro for each class.
// The bodies convert string arguments to numbers where needed and pass them to PopUpMenuCore;
// forceOnAction goes through the control's own onAction instead. When add gets no id it uses the
// current entry count, so three such calls on an empty chooser give 0, 1 and 2; a missing scheme
// becomes 0, meaning none. getTextList returns 0 while no drop-down exists, and an id it returned
// is dead once the list closes.
#define POPUP_MENU_METHODS(Class)                                                              \
    ConsoleMethod(Class, add, void, 3, 5, "") {                                                \
        const S32 id = argc > 3 ? stringToInt(argv[3]) : S32(object->entryCount());            \
        const U16 scheme = argc > 4 ? U16(stringToInt(argv[4])) : 0;                           \
        object->addEntry(argv[2], id, scheme);                                                 \
    }                                                                                          \
    ConsoleMethod(Class, addScheme, void, 6, 6, "") {                                          \
        object->addScheme(stringToInt(argv[2]), argv[3], argv[4], argv[5]);                    \
    }                                                                                          \
    ConsoleMethod(Class, setText, void, 3, 3, "") { object->setPopUpText(argv[2]); }           \
    ConsoleMethod(Class, getText, const char*, 2, 2, "") { return object->popUpText(); }       \
    ConsoleMethod(Class, clear, void, 2, 2, "") { object->clear(); }                           \
    ConsoleMethod(Class, sort, void, 2, 2, "") { object->sort(); }                             \
    ConsoleMethod(Class, forceOnAction, void, 2, 2, "") { object->onAction(); }                \
    ConsoleMethod(Class, forceClose, void, 2, 2, "") { object->closeDropDown(); }              \
    ConsoleMethod(Class, getSelected, S32, 2, 2, "") { return object->getSelected(); }         \
    ConsoleMethod(Class, setSelected, void, 3, 3, "") {                                        \
        object->setSelected(stringToInt(argv[2]));                                             \
    }                                                                                          \
    ConsoleMethod(Class, getTextById, const char*, 3, 3, "") {                                 \
        return object->getTextById(stringToInt(argv[2]));                                      \
    }                                                                                          \
    ConsoleMethod(Class, setEnumContent, void, 4, 4, "") {                                     \
        object->setEnumContent(argv[2], argv[3]);                                              \
    }                                                                                          \
    ConsoleMethod(Class, findText, S32, 3, 3, "") { return object->findText(argv[2]); }        \
    ConsoleMethod(Class, size, S32, 2, 2, "") { return S32(object->entryCount()); }            \
    ConsoleMethod(Class, replaceText, void, 3, 3, "") {                                        \
        object->setReplaceText(stringToInt(argv[2]) != 0);                                     \
    }                                                                                          \
    ConsoleMethod(Class, getTextList, S32, 2, 2, "") {                                         \
        GuiPopUpTextListCtrl* list = object->getTextList();                                    \
        return list ? S32(list->getId()) : 0;                                                  \
    }

// A class named here must offer onAction and the PopUpMenuCore methods. The using declarations in
// both classes make object->clear() and object->setSelected() resolve to the core's versions. A
// method added to the macro appears on both choosers.
POPUP_MENU_METHODS(GuiPopUpMenuCtrl)
POPUP_MENU_METHODS(GuiPopUp2MenuCtrl)

ConsoleMethod(GuiPopUpBackgroundCtrl, close, void, 2, 3, "") {
    Con::logInfo("ConsoleMethod GuiPopUpBackgroundCtrl::close()");
    // Takes the same way as a press beside the list, so script gets onCancel if the drop-down is
    // open. That close deletes this background, so object must not be used after the call.
    object->cancel();
}

ConsoleMethod(GuiPopUp2BackgroundCtrl, close, void, 2, 3, "") {
    // The inherited cancel ends the framed drop-down too, as the window, scroll control and list
    // are deleted with the background. The optional extra argument is accepted but not read.
    object->cancel();
}
