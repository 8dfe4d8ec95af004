// Linking and unlinking the script class namespaces of an object.
#include "console/scriptClassLinks.h"

#include "console/consoleCall.h"
#include "console/namespace.h"
#include "console/objectCallbacks.h"
#include "console/scriptNumbers.h"
#include "console/simObject.h"

// Builds the chain from the base upwards: each level returns its child as the parent for the next,
// or the parent it was given when skipped, so a missing name leaves no gap. Accepted links are
// recorded in mLinks, which unlink empties from the end.
Namespace* ScriptClassLinks::linkLevel(Namespace* parent, StringTableEntry name) {
    if (!name || !name[0] || mCount >= MaxLinks) {
        return parent;
    }
    Namespace* child = Namespace::findOrCreate(name, nullptr);
    if (!Con::setNamespaceParent(parent, child)) {
        return parent;
    }
    mLinks[mCount++] = {parent, child};
    return child;
}

Namespace* ScriptClassLinks::link(const char* baseName, StringTableEntry superClassName,
                                  StringTableEntry className, StringTableEntry objectName) {
    return link(Con::namespaceByName(baseName), superClassName, className, objectName);
}

Namespace* ScriptClassLinks::link(Namespace* base, StringTableEntry superClassName,
                                  StringTableEntry className, StringTableEntry objectName) {
    // Frees the MaxLinks slots first; with old links still counted, linkLevel would skip the new
    // names.
    unlink();
    Namespace* current = base;
    current = linkLevel(current, superClassName);
    current = linkLevel(current, className);
    return linkLevel(current, objectName);
}

void ScriptClassLinks::unlink() {
    while (mCount > 0) {
        --mCount;
        mLinks[mCount].child->unlinkParent(mLinks[mCount].parent);
    }
}

void callScriptLifeCallback(SimObject* object, const char* method) {
    // An object without a namespace is not stopped here and goes on to the call.
    if (object->getNamespace() && !ObjectCallbacks::isDefined(object, method)) {
        return;
    }
    char idText[NumberTextBytes];
    formatIntText(idText, S32(object->getId()));
    Con::executeObjectMethod(object, 2, method, idText);
}
