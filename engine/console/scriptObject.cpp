// ScriptObject and ScriptGroup: their fields, the namespace chain built on add and undone on
// remove, and their script callbacks.
#include "console/scriptObject.h"

#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// Lets script-created objects and groups take their methods from namespaces named in two string
// fields. registerFields exposes those fields to script, and onAdd reads them once to build the
// chain, so a later change to either field does not relink by itself. mLinks holds the links
// between onAdd and onRemove.
IMPLEMENT_CONOBJECT(ScriptObject);
IMPLEMENT_CONOBJECT(ScriptGroup);

// ---- ScriptObject -----------------------------------------------------------------------

ScriptObject::ScriptObject() : mClassName(gInternedEmpty), mSuperClassName(gInternedEmpty) {}

// The parent's fields are not declared first: neither class has "internalName".
void ScriptObject::registerFields() {
    beginFieldGroup("Classes",
                    "Script objects have the ability to inherit and have class information.");
    declareScalarField("class", TypeString, Offset(mClassName, ScriptObject), "Class of object.");
    declareScalarField("superClass", TypeString, Offset(mSuperClassName, ScriptObject),
                       "Superclass of object.");
    endFieldGroup("Classes");
}

bool ScriptObject::onAdd() {
    // When the parent refuses the object, nothing has been linked and no script callback has run.
    if (!Parent::onAdd()) {
        return false;
    }
    // Linking comes before the callback, so an "onAdd" defined in a class or super class namespace
    // can be found.
    setNamespace(mLinks.link(getStaticClassRep()->nameSpace(), mSuperClassName, mClassName,
                             getObjectName()));
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void ScriptObject::onRemove() {
    // Runs while the chain is still linked; after unlink() an "onRemove" from those namespaces
    // could be missed.
    callScriptLifeCallback(this, "onRemove");
    mLinks.unlink();
    Parent::onRemove();
}

const char* ScriptObject::debugString() {
    // Class Door with super class Prop adds "-Door-Prop". The buffer belongs to the object, so the
    // next call overwrites the returned text.
    stringConcat(mScriptDebugText, sizeof(mScriptDebugText), Parent::debugString(), "-",
                 mClassName ? mClassName : "", "-", mSuperClassName ? mSuperClassName : "",
                 static_cast<const char*>(nullptr));
    return mScriptDebugText;
}

// ---- ScriptGroup ------------------------------------------------------------------------

ScriptGroup::ScriptGroup() : mClassName(gInternedEmpty), mSuperClassName(gInternedEmpty) {}

void ScriptGroup::registerFields() {
    beginFieldGroup("Classes");
    // ScriptGroup does not derive from ScriptObject, so the offsets must point into its own
    // members.
    declareScalarField("class", TypeString, Offset(mClassName, ScriptGroup));
    declareScalarField("superClass", TypeString, Offset(mSuperClassName, ScriptGroup));
    endFieldGroup("Classes");
}

bool ScriptGroup::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    setNamespace(mLinks.link(getStaticClassRep()->nameSpace(), mSuperClassName, mClassName,
                             getObjectName()));
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void ScriptGroup::onRemove() {
    callScriptLifeCallback(this, "onRemove");
    mLinks.unlink();
    Parent::onRemove();
}
