// GuiMenuBar's script methods: each refuses a lookup that fails, or a text that begins with
// a digit, with an error line and no change.
#include "gui/guiMenuBar.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cctype>

namespace {

// Looks at the first byte alone, so an empty text passes and "File 2" passes while "2 Files" is
// refused. Such a text has to be refused because findMenu and findItem take a reference that
// begins with a digit as an id, which would leave the entry out of reach by its text. The cast
// keeps isdigit defined for bytes above 127 where char is signed.
bool startsWithDigit(const char* text) {
    return std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

// A null result has already been logged under the method's name, so callers just do nothing. The
// menu stays owned by the bar.
GuiMenuBar::Menu* menuFor(GuiMenuBar* bar, const char* reference, const char* method) {
    GuiMenuBar::Menu* menu = bar->findMenu(reference);
    if (!menu) {
        Con::logError("Cannot find menu %s for %s.", reference, method);
    }
    return menu;
}

// Searches the one menu given, which is why every caller finds its menu first.
GuiMenuBar::MenuItem* itemFor(GuiMenuBar::Menu& menu, const char* reference,
                              const char* method) {
    GuiMenuBar::MenuItem* item = GuiMenuBar::findItem(menu, reference);
    if (!item) {
        Con::logError("Cannot find menu item %s for %s.", reference, method);
    }
    return item;
}

} // namespace

ConsoleMethod(GuiMenuBar, clearMenus, void, 2, 2, "") {
    object->clearMenus();
}

ConsoleMethod(GuiMenuBar, addMenu, void, 4, 4, "") {
    if (startsWithDigit(argv[2])) {
        Con::logError("Cannot add menu %s (id = %s).  First character of a menu's text cannot "
                      "be a digit.",
                      argv[2], argv[3]);
        return;
    }
    // The digit test above has already turned away the text that addMenu answers with false, so
    // the result is not looked at.
    object->addMenu(argv[2], stringToInt(argv[3]));
}

ConsoleMethod(GuiMenuBar, addMenuItem, void, 5, 7, "") {
    if (startsWithDigit(argv[3])) {
        Con::logError("Cannot add menu item %s (id = %s).  First character of a menu item's "
                      "text cannot be a digit.",
                      argv[3], argv[4]);
        return;
    }
    if (GuiMenuBar::Menu* menu = menuFor(object, argv[2], "addMenuItem")) {
        // With argc at 5 the item gets no accelerator and check group -1, the same values a fresh
        // MenuItem holds; 6 adds the accelerator and 7 the group.
        object->addMenuItem(*menu, argv[3], stringToInt(argv[4]), argc > 5 ? argv[5] : "",
                            argc > 6 ? stringToInt(argv[6]) : -1);
    }
}

ConsoleMethod(GuiMenuBar, setMenuItemEnable, void, 5, 5, "") {
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuItemEnable");
    // The conditional keeps a missing menu from being dereferenced, and leaves one error line for
    // it instead of a second one about the item.
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "setMenuItemEnable") : nullptr;
    if (item) {
        item->enabled = stringToBool(argv[4]);
    }
}

ConsoleMethod(GuiMenuBar, setMenuItemChecked, void, 5, 5, "") {
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuItemChecked");
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "setMenuItemChecked") : nullptr;
    if (item) {
        object->setItemChecked(*menu, *item, stringToBool(argv[4]));
    }
}

ConsoleMethod(GuiMenuBar, setMenuText, void, 4, 4, "") {
    // Tested before the lookup, so a refused text leaves the menu's old title in place.
    if (startsWithDigit(argv[3])) {
        Con::logError("Cannot name menu %s to %s.  First character of a menu's text cannot be "
                      "a digit.",
                      argv[2], argv[3]);
        return;
    }
    if (GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuText")) {
        menu->text = argv[3];
        // This just raises a flag on the bar; no title is laid out during the call.
        object->markMenusDirty();
    }
}

ConsoleMethod(GuiMenuBar, setMenuVisible, void, 4, 4, "") {
    if (GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuVisible")) {
        menu->visible = stringToBool(argv[3]);
        object->markMenusDirty();
        object->markDirty();
    }
}

ConsoleMethod(GuiMenuBar, setMenuItemText, void, 5, 5, "") {
    if (startsWithDigit(argv[4])) {
        Con::logError("Cannot name menu item %s to %s.  First character of a menu item's text "
                      "cannot be a digit.",
                      argv[3], argv[4]);
        return;
    }
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuItemText");
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "setMenuItemText") : nullptr;
    if (item) {
        item->text = argv[4];
    }
}

ConsoleMethod(GuiMenuBar, setMenuItemVisible, void, 5, 5, "") {
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuItemVisible");
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "setMenuItemVisible") : nullptr;
    if (item) {
        // visibleItem counts positions over visible items, so hiding one moves each later item up
        // by one position.
        item->visible = stringToBool(argv[4]);
    }
}

ConsoleMethod(GuiMenuBar, setMenuItemBitmap, void, 5, 5, "") {
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "setMenuItemBitmap");
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "setMenuItemBitmap") : nullptr;
    if (item) {
        // The check mark is bitmap 0 in this same field, so setting 0 here checks the item and
        // another number replaces its check mark.
        item->bitmapIndex = stringToInt(argv[4]);
    }
}

ConsoleMethod(GuiMenuBar, removeMenuItem, void, 4, 4, "") {
    GuiMenuBar::Menu* menu = menuFor(object, argv[2], "removeMenuItem");
    GuiMenuBar::MenuItem* item = menu ? itemFor(*menu, argv[3], "removeMenuItem") : nullptr;
    if (!item) {
        return;
    }
    // The item is matched by address, so of two items with the same text the one that findItem
    // chose goes. Erasing the owning pointer destroys the item, which leaves item dangling, hence
    // the return straight after.
    for (U32 i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].get() == item) {
            menu->items.eraseAt(i);
            return;
        }
    }
}

ConsoleMethod(GuiMenuBar, clearMenuItems, void, 3, 3, "") {
    if (GuiMenuBar::Menu* menu = menuFor(object, argv[2], "clearMenuItems")) {
        menu->items.clear();
    }
}

ConsoleMethod(GuiMenuBar, removeMenu, void, 3, 3, "") {
    if (GuiMenuBar::Menu* menu = menuFor(object, argv[2], "removeMenu")) {
        object->removeMenu(menu);
    }
}
