// GameBaseData: its fields, the namespace chain it links, and its packed mark.
#include "game/gameBaseData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/namespace.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CO_DATABLOCK(GameBaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(GameBaseData);

GameBaseData* asGameBaseData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(GameBaseData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<GameBaseData*>(object);
}

// Fields for scripts only: the category and class travel to no client. The list is the
// class's own, since its members are.
void GameBaseData::registerFields() {
    Parent::registerFields();
    static const DataBlockField GameBaseFields[] = {
        dataBlockField("category", TypeCaseString, Offset(mCategory, GameBaseData)),
        dataBlockField("className", TypeString, Offset(mClassName, GameBaseData)),
    };
    declareFieldList({GameBaseFields, sizeof(GameBaseFields) / sizeof(GameBaseFields[0]), nullptr});
}

bool GameBaseData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    linkScriptNamespaces();
    if (!mClassName || !mClassName[0]) {
        mClassName = internString(getClassRep()->className());
    }
    return true;
}

// name -> className -> class, or name -> class when className is empty or the class's own.
void GameBaseData::linkScriptNamespaces() {
    const char* name = getObjectName();
    const AbstractClassRep* rep = getClassRep();
    if (!name || !rep) {
        return;
    }
    const char* classSpace = rep->className();
    bool linked = false;
    if (mClassName && mClassName[0] && stringCompareNoCase(mClassName, classSpace) != 0) {
        if (Con::linkNamespacesByName(classSpace, mClassName)) {
            linked = Con::linkNamespacesByName(mClassName, name);
        }
    } else {
        linked = Con::linkNamespacesByName(classSpace, name);
    }
    if (linked) {
        setNamespace(Con::namespaceByName(name));
    }
}

U32 GameBaseData::packedFlagOffset() {
    return Offset(mPacked, GameBaseData);
}

bool GameBaseData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    mPacked = false;
    return true;
}

void GameBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mPacked = true;
}
