// CreatorTree's script methods.
#include "editor/creatorTree.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

// Gives scripts the tree by node id, each method passing its arguments on to the object or to a
// node looked up by id. Script arguments start at argv[2], so the declared counts are two higher
// than the number in the usage text.
ConsoleMethod(CreatorTree, addGroup, S32, 4, 4, "(parentId, name)") {
    return object->addGroup(stringToInt(argv[2]), argv[3]);
}

ConsoleMethod(CreatorTree, addItem, S32, 5, 5, "(parentId, name, value)") {
    return object->addItem(stringToInt(argv[2]), argv[3], argv[4]);
}

ConsoleMethod(CreatorTree, fileNameMatch, bool, 5, 5, "(world, type, fileName)") {
    return CreatorTree::fileNameMatch(argv[2], argv[3], argv[4]);
}

ConsoleMethod(CreatorTree, getSelected, S32, 2, 2, "()") {
    CreatorTree::Node* node = object->getSelected();
    // Ids start at 0, so -1 cannot be mistaken for a node.
    return node ? node->id : -1;
}

ConsoleMethod(CreatorTree, isGroup, bool, 3, 3, "(id)") {
    CreatorTree::Node* node = object->findNode(stringToInt(argv[2]));
    return node && node->isGroup();
}

ConsoleMethod(CreatorTree, getName, const char*, 3, 3, "(id)") {
    CreatorTree::Node* node = object->findNode(stringToInt(argv[2]));
    // An unknown id and the nameless root both give empty text.
    return node && node->name ? node->name : "";
}

ConsoleMethod(CreatorTree, getValue, const char*, 3, 3, "(id)") {
    CreatorTree::Node* node = object->findNode(stringToInt(argv[2]));
    return node && node->value ? node->value : "";
}

ConsoleMethod(CreatorTree, getParent, S32, 3, 3, "(id)") {
    CreatorTree::Node* node = object->findNode(stringToInt(argv[2]));
    // The root has no parent and answers -1, just as an unknown id does.
    return node && node->parent ? node->parent->id : -1;
}

ConsoleMethod(CreatorTree, clear, void, 2, 2, "()") {
    object->clear();
}
