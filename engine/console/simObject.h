// SimObject: the base of every scriptable object: id, name, owning group, flags, class
// namespace, delete notifications and weak-pointer watches, dynamic fields and internal name.
//
// Life of an object: constructed (natively or by a class representation), optionally given
// an id or a name, registered with addToSim (the id and name dictionaries, onAdd), added to
// groups and sets, and finally deleted with deleteSelf (onDelete, unregistration, destruction)
// or unregistered by its owning group's removal and destroyed by the group's destructor.
//
// Ids: ordinary objects take 4099 upwards, datablocks 3 to 4098, and the root group has
// 4294967295. Names are interned without regard to case, so "Foo" and "FOO" are one name.
//
// Every subclass follows the fixed order of the virtual operations below; the class tests
// (isClassSimSet and the others) stand in for run-time type information.
#pragma once

#include "console/consoleObject.h"
#include "console/simFieldDictionary.h"

#include <atomic>

class LightManager;
class Namespace;
class SimFieldDictionary;
class SimGroup;
class Stream;

typedef U32 SimObjectId;

// The class tests, in their fixed order: each answers true for its class and subclasses.
#define SIM_OBJECT_CLASS_TESTS(X)                                                                  \
    X(AdvertShape)                                                                                 \
    X(AdvertTextureAdvert)                                                                         \
    X(AIPlayer)                                                                                    \
    X(BlockGameBase)                                                                               \
    X(BlockGameTheGrind)                                                                           \
    X(Camera)                                                                                      \
    X(DataBlock)                                                                                   \
    X(DFTextureAdvert)                                                                             \
    X(fxShapeReplicator)                                                                           \
    X(GameBase)                                                                                    \
    X(GameConnection)                                                                              \
    X(GuiCanvas)                                                                                   \
    X(GuiControl)                                                                                  \
    X(InteriorInstance)                                                                            \
    X(NetConnection)                                                                               \
    X(NetObject)                                                                                   \
    X(Player)                                                                                      \
    X(QuadRenderer)                                                                                \
    X(SceneObject)                                                                                 \
    X(SimGroup)                                                                                    \
    X(SimSpace)                                                                                    \
    X(SimSet)                                                                                      \
    X(SkuItem)                                                                                     \
    X(StaticShape)                                                                                 \
    X(TerrainBlock)                                                                                \
    X(TSStatic)

#define SIM_OBJECT_DECLARE_CLASS_TEST(name)                                                        \
    virtual bool isClass##name() const {                                                           \
        return false;                                                                              \
    }

class SimObject : public ConsoleObject {
public:
    DECLARE_CONOBJECT(SimObject, ConsoleObject);

    enum Flag : U32 {
        Deleted = 0x01,          // deleteSelf has begun; its events no longer run
        Removed = 0x02,          // removeFromSim has begun
        Added = 0x08,            // registered and onAdd succeeded
        Selected = 0x10,         // selected in an editor
        Expanded = 0x20,         // expanded in the editors' tree view
        ModStaticFields = 0x40,  // declared fields reachable by name
        ModDynamicFields = 0x80, // dynamic fields reachable by name
    };

    // Flags of writeAsScript.
    enum WriteFlag : U32 {
        SelectedOnly = 0x1, // only objects marked Selected (members of others included)
    };

    static constexpr SimObjectId FirstObjectId = 4099;
    static constexpr SimObjectId RootGroupId = 0xFFFFFFFFu;
    static constexpr U32 DebugTextSize = 127;

    SimObject();
    ~SimObject() override;
    SimObject(const SimObject&) = delete;
    SimObject& operator=(const SimObject&) = delete;

    // A node of the notification list (simObjectNotify.cpp).
    struct Notify;

    // ---- Virtual operations, in their fixed order ----
    // Accepts the extra arguments of a script "new"; only none by default.
    virtual bool processArguments(S32 argc, const char** argv);
    virtual bool onAdd();
    virtual void onRemove();
    virtual void onGroupAdd();
    virtual void onGroupRemove(SimGroup* group);
    // After every set of a declared field by name.
    virtual void onStaticModified(StringTableEntry fieldName) {}
    virtual void inspectPreApply() {}
    virtual void inspectPostApply() {}
    // A watched object is being deleted.
    virtual void onDeleteNotify(SimObject* object) {}
    virtual void onEditorEnable() {}
    virtual void onEditorDisable() {}
    virtual void onCustomSpaceEditorEnable() {}
    virtual void onCustomSpaceEditorDisable() {}
    // A member named by a path of names separated by "/"; null for plain objects.
    virtual SimObject* findChildByPath(const char* path) { return nullptr; }
    virtual S32 childIndex(SimObject* object) { return -1; }
    // The object text: "new Class(name) {", the fields one level deeper, "};".
    virtual void writeAsScript(Stream& stream, U32 tabStop, U32 flags);
    virtual void registerLights(LightManager* manager, bool staticLighting) {}
    // A small number naming the kind of world object (placed interior, media screen...);
    // 0 for objects of no such kind.
    virtual U32 getKindCode() const { return 0; }
    // "id-class-name", kept in the object's debug text until the next call.
    virtual const char* debugString();
    SIM_OBJECT_CLASS_TESTS(SIM_OBJECT_DECLARE_CLASS_TEST)
#undef SIM_OBJECT_DECLARE_CLASS_TEST
    // The first state-mask bit a network class leaves free.
    virtual U32 nextFreeMask() const {
        return 0;
    }

    static void registerFields();

    // ---- Registration ----
    // False, changing nothing, before the object model starts and for an object that is
    // registered already; false after a failed onAdd, which unregisters the object again.
    bool addToSim();
    bool addToSimWithId(SimObjectId id);
    bool addToSimNamed(const char* name);
    // Unregisters; the object stays allocated.
    void removeFromSim();
    // onDelete, unregistration and destruction. A second call while one runs does nothing.
    void deleteSelf();

    SimObjectId getId() const {
        return mId;
    }
    // 0 lets registration assign an id.
    void setId(SimObjectId id);
    StringTableEntry getObjectName() const {
        return mObjectName;
    }
    void setObjectName(const char* name);
    StringTableEntry getInternalNameText() const {
        return mInternalName;
    }
    // A null text leaves the internal name unchanged.
    void setInternalNameText(const char* text);

    // ---- Notifications ----
    // This object is told (onDeleteNotify) when the other is deleted.
    void addDeleteWatch(SimObject* other);
    void removeDeleteWatch(SimObject* other);
    // The pointer at address is set to null when this object is deleted.
    void addPointerWatch(SimObject** address);
    void removePointerWatch(SimObject** address);

    // ---- Events ----
    // Kept by the event queue under its lock: the events queued for this object, so that an
    // object with none leaves without a walk of the queue.
    void noteEventQueued() {
        mQueuedEvents.fetch_add(1, std::memory_order_relaxed);
    }
    void noteEventUnqueued() {
        mQueuedEvents.fetch_sub(1, std::memory_order_relaxed);
    }
    U32 queuedEventCount() const {
        return mQueuedEvents.load(std::memory_order_relaxed);
    }

    // ---- Methods and relations ----
    bool hasMethod(const char* name) const;
    // A method-name completion candidate through the namespace chain, or null.
    const char* tabComplete(const char* prevText, S32 baseLength, bool forward);
    // The nearest owning group, up the group chain, that is a SimSpace; null when none.
    SimGroup* findEnclosingSpace() const;
    SimGroup* getGroup() const {
        return mGroup;
    }
    Namespace* getNamespace() const {
        return mNameSpace;
    }
    void setNamespace(Namespace* space) {
        mNameSpace = space;
    }
    U32 getTypeMask() const {
        return mTypeMask;
    }
    bool getGroupCallbacks() const {
        return mGroupCallbacks;
    }
    void setGroupCallbacks(bool on) {
        mGroupCallbacks = on;
    }

    // ---- Flags ----
    U32 getFlags() const {
        return mFlags;
    }
    bool isDeleted() const {
        return (mFlags & Deleted) != 0;
    }
    bool isRemoved() const {
        return (mFlags & Removed) != 0;
    }
    bool isProperlyAdded() const {
        return (mFlags & Added) != 0;
    }
    bool isSelected() const {
        return (mFlags & Selected) != 0;
    }
    void setSelected(bool on) {
        setFlag(Selected, on);
    }
    bool isExpanded() const {
        return (mFlags & Expanded) != 0;
    }
    void setExpanded(bool on) {
        setFlag(Expanded, on);
    }
    void setModStaticFields(bool on) {
        setFieldReach(ModStaticFields, on);
    }
    void setModDynamicFields(bool on) {
        setFieldReach(ModDynamicFields, on);
    }
    bool canModStaticFields() const {
        return (mFlags & ModStaticFields) != 0;
    }
    bool canModDynamicFields() const {
        return (mFlags & ModDynamicFields) != 0;
    }

    // ---- Fields by name (names interned) ----
    // index is the element's text, or null for none. integer, when given, is the number value
    // is the decimal text of; a dynamic field keeps it beside the text.
    void setFieldByName(StringTableEntry fieldName, const char* index, const char* value,
                        const S32* integer = nullptr);
    // The same for a value of length bytes when no declared field of the class takes the
    // name (the field is dynamic, or dynamic fields are off and nothing is set): true.
    // False, with nothing done, when a declared field takes it. No type's code runs here.
    bool setDynamicFieldByName(StringTableEntry fieldName, const char* index, const char* value,
                               U32 length, const S32* integer);
    // The dynamic field of that name, found lately and still reached by the name (no index),
    // becomes the decimal text of integer: true. False, with nothing done, otherwise.
    bool setFoundFieldInteger(StringTableEntry fieldName, S32 integer);
    const char* getFieldByName(StringTableEntry fieldName, const char* index) {
        return getFieldValue(fieldName, index).text;
    }
    // The field's text, and the integer a dynamic field keeps beside it (null when none).
    struct FieldValue {
        const char* text;
        const S32* integer;
    };
    FieldValue getFieldValue(StringTableEntry fieldName, const char* index) {
        return fieldValue(fieldName, index, true);
    }
    // The same as script reads it: a field keeping an integer gives it, and its text only
    // when its digits are written already (else null).
    FieldValue getScriptFieldValue(StringTableEntry fieldName, const char* index) {
        return fieldValue(fieldName, index, false);
    }
    // The entry of the dynamic field of that name when it was found lately and is still
    // what script reaches by the name without an index; null otherwise. Its text may be
    // unwritten (SimFieldDictionary::findEntry); it stays the field's entry until a
    // dynamic field of any object is added or removed or reach changes. Inline: script
    // reads and writes fields through it.
    SimFieldDictionary::Entry* getFoundField(StringTableEntry fieldName) const {
        SimFieldDictionary::Entry* entry =
            mFieldDictionary ? mFieldDictionary->findEntry(fieldName) : nullptr;
        return entry && entry->reachedIn == SimFieldDictionary::layoutGeneration() ? entry
                                                                                    : nullptr;
    }
    bool isField(StringTableEntry fieldName, const char* index);
    // Null until the first dynamic field is set.
    SimFieldDictionary* getFieldDictionary() const {
        return mFieldDictionary;
    }
    // Sets element 0 of a declared field through its type alone: no set-data check,
    // validator or onStaticModified. False when the class declares no such field.
    bool assignFieldByName(const char* fieldName, const char* value);
    // With the same class, every declared field element is copied as text (through the
    // other's get-data and this one's set-data callbacks); then, whatever the classes, the
    // other's dynamic fields.
    void assignFieldsFrom(SimObject* other);

    // Editor state in the dynamic fields "locked" and "noShow"; missing reads false.
    void setLocked(bool locked);
    bool isLocked();
    void setNoShow(bool noShow);
    bool isNoShow();

    // ---- Object text (simObjectText.cpp) ----
    // The declared fields (elements that have text) at tabStop, then the dynamic fields one
    // level deeper.
    void writeFields(Stream& stream, U32 tabStop);
    // Writes the object text into the file between the markers "//--- OBJECT WRITE BEGIN
    // ---" and "//--- OBJECT WRITE END ---", keeping the text around an earlier block (or
    // appending after the old text). The file is replaced whole only once the new text is
    // written; on failure it is left as it was and the result is false.
    bool save(const char* fileName, bool selectedOnly);
    // Logs "Member Fields:" and "Tagged Fields:" with the fields that have text.
    void dumpFields();

protected:
    // The buffer debugString fills, for subclasses that add to its text.
    char* debugTextBuffer() {
        return mDebugText;
    }
    void setFlag(U32 flag, bool on) {
        mFlags = on ? (mFlags | flag) : (mFlags & ~flag);
    }
    // Fields found by name earlier may no longer be the ones script reaches.
    void setFieldReach(U32 flag, bool on) {
        if (((mFlags & flag) != 0) != on) {
            SimFieldDictionary::noteLayoutChange();
        }
        setFlag(flag, on);
    }

    U32 mTypeMask = 0; // object-type bits for spatial searches

private:
    friend class SimGroup; // keeps the group link

    void dropHeldWatches();
    void notifyWatchers();
    void enterNameDictionaries();
    void leaveNameDictionaries();
    void leaveGlobalDictionaries();
    void reportStompedName(SimObject* previous);
    const AbstractClassRep::Field* findStaticField(StringTableEntry fieldName) const;
    void* fieldAddress(const AbstractClassRep::Field& field);
    void setStaticField(const AbstractClassRep::Field& field, const char* index, const char* value);
    void setDynamicField(StringTableEntry fieldName, const char* index, const char* value,
                         const S32* integer);
    const char* getStaticField(const AbstractClassRep::Field& field, const char* index);
    FieldValue fieldValue(StringTableEntry fieldName, const char* index, bool textWanted);
    // The type's text of one element, through the field's get-data callback.
    const char* elementText(const AbstractClassRep::Field& field, U32 element);
    StringTableEntry dynamicFieldName(StringTableEntry fieldName, const char* index) const;
    void copyDeclaredFields(SimObject* other);
    void setEditorField(StringTableEntry name, const char* value);
    bool editorField(StringTableEntry name) const;
    void writeDeclaredFields(Stream& stream, U32 tabStop);
    void writeFieldElement(Stream& stream, U32 tabStop, const AbstractClassRep::Field& field,
                           U32 element);

    StringTableEntry mObjectName = nullptr;
    SimGroup* mGroup = nullptr;
    U32 mFlags = ModDynamicFields;
    std::atomic<U32> mQueuedEvents{0};
    Notify* mNotifyList = nullptr;
    SimObjectId mId = 0;
    Namespace* mNameSpace = nullptr;
    SimFieldDictionary* mFieldDictionary = nullptr;
    StringTableEntry mInternalName = nullptr;
    bool mGroupCallbacks = false;
    char mDebugText[DebugTextSize] = {};
};
