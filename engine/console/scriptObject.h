// ScriptObject and ScriptGroup: plain objects that scripts create to hold data and
// behaviour of their own. Their "class" and "superClass" fields name script namespaces that
// are chained under the class's own namespace when the object is added, so script can give
// a family of objects methods without any native class:
//
//     object name -> class -> superClass -> ScriptObject -> SimObject
//
// (ScriptGroup: ... -> ScriptGroup -> SimGroup -> SimSet -> SimObject). The links are
// undone when the object is removed. Both raise the script callbacks "onAdd" and
// "onRemove" with the object's id.
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simGroup.h"

class ScriptObject : public SimObject {
public:
    DECLARE_CONOBJECT(ScriptObject, SimObject);

    ScriptObject();

    bool onAdd() override;
    void onRemove() override;
    // The object's text, then "-", the class and "-", the super class.
    const char* debugString() override;

    static void registerFields();

private:
    StringTableEntry mClassName;
    StringTableEntry mSuperClassName;
    ScriptClassLinks mLinks;
    char mScriptDebugText[DebugTextSize + 1] = {};
};

class ScriptGroup : public SimGroup {
public:
    DECLARE_CONOBJECT(ScriptGroup, SimGroup);

    ScriptGroup();

    bool onAdd() override;
    void onRemove() override;

    static void registerFields();

private:
    StringTableEntry mClassName;
    StringTableEntry mSuperClassName;
    ScriptClassLinks mLinks;
};
