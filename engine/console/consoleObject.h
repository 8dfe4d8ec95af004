// ConsoleObject, the root of every scriptable class, and the class representations: one
// static descriptor per class holding its name, parent, method namespace, declared fields
// and network class ids.
//
// A class registers with one line in its declaration and one in its source file:
//
//     class Foo : public SimObject {
//     public:
//         DECLARE_CONOBJECT(Foo, SimObject);
//         static void registerFields(); // optional; declares the parent's fields first
//     };
//
//     IMPLEMENT_CONOBJECT(Foo); // or IMPLEMENT_CO_NETOBJECT(Foo), IMPLEMENT_CO_DATABLOCK ...
//
//     void Foo::registerFields() {
//         Parent::registerFields();
//         beginFieldGroup("Motion");
//         declareScalarField("speed", TypeF32, Offset(mSpeed, Foo), "metres per second");
//         endFieldGroup("Motion");
//     }
//
// The representations link themselves into one list before main. Console start-up
// (initAllClasses) gives each its namespace, linked to the parent class's, collects its
// field declarations and numbers the networked classes.
//
// Class ids: for each of the four class groups and each class type (object, datablock,
// event) the classes of that group and type are numbered 0 upwards in the byte order of
// their names (every upper-case letter before every lower-case one), so two programs with
// the same classes agree on them. An id is sent in the fewest bits that can write every
// value from 0 to the table's class count.
#pragma once

#include "console/consoleBaseType.h"
#include "core/vector.h"

#include <cstddef>
#include <type_traits>

class AbstractClassRep;
class Namespace;
class TypeValidator;

class ConsoleObject {
public:
    // Asked before a field is set from text; false refuses the set.
    typedef bool (*SetDataFn)(ConsoleObject* object, const char* data);
    // Gives the text to read for a field, from the text the field's type gave.
    typedef const char* (*GetDataFn)(ConsoleObject* object, const char* data);

    virtual AbstractClassRep* getClassRep() const { return nullptr; }
    virtual ~ConsoleObject() = default;

    // The root has no representation and declares nothing; DECLARE_CONOBJECT and a
    // class's own registerFields and registerGlobals hide these.
    static AbstractClassRep* getStaticClassRep() { return nullptr; }
    static void registerFields() {}
    static void registerGlobals() {}

protected:
    // Field declarations, made only from a class's registerFields. Names and docs are
    // interned without regard to case; offsets come from Offset. Array elements lie the
    // type's value size apart.
    static void declareField(const char* name, S32 type, U32 offset, S32 elementCount,
                             const EnumTable* enumTable = nullptr, const char* docs = nullptr);
    static void declareScalarField(const char* name, S32 type, U32 offset,
                                   const char* docs = nullptr);
    static void declareAccessorFieldArray(const char* name, S32 type, U32 offset,
                                          SetDataFn setDataFn, GetDataFn getDataFn,
                                          S32 elementCount, const EnumTable* enumTable,
                                          const char* docs = nullptr);
    static void declareAccessorField(const char* name, S32 type, U32 offset, SetDataFn setDataFn,
                                     GetDataFn getDataFn, const char* docs = nullptr);
    static void declareValidatedField(const char* name, S32 type, U32 offset,
                                      TypeValidator* validator, const char* docs = nullptr);
    // The name is accepted but its value is always undefined.
    static void declareDeprecatedField(const char* name);
    // Hides an inherited field: removes the first declaration of that name (any letter
    // case); false when there is none.
    static bool undeclareField(const char* name);
    // The fields declared between the two markers form the group.
    static void beginFieldGroup(const char* groupName, const char* docs = nullptr);
    static void endFieldGroup(const char* groupName);
};

class AbstractClassRep {
public:
    static constexpr U32 ClassGroupCount = 4;
    static constexpr U32 ClassTypeCount = 3;
    // The class group of every networked class of the game.
    static constexpr U32 GameGroupMask = 0x1;

    enum ClassType : S32 {
        NotNetworked = -1,
        ObjectClass = 0,
        DataBlockClass = 1,
        EventClass = 2,
    };
    // Where an event class may travel.
    enum EventDirection : S32 {
        EitherWay = 0,
        ServerToClient = 1,
        ClientToServer = 2,
    };
    // Field record types other than console type ids.
    enum FieldRecordType : S32 {
        DeprecatedFieldType = -1,
        EndGroupFieldType = -2,
        StartGroupFieldType = -3,
    };

    // One declared field, or a group marker or deprecated name (which have no data).
    struct Field {
        StringTableEntry fieldName;
        StringTableEntry groupName; // group markers only
        StringTableEntry docs;
        bool groupExpand;
        S32 type; // a console type id, or a FieldRecordType
        U32 offset;
        S32 elementCount;
        const EnumTable* enumTable;
        U32 flags;
        TypeValidator* validator;
        ConsoleObject::SetDataFn setDataFn;
        ConsoleObject::GetDataFn getDataFn;
    };

    virtual ~AbstractClassRep() = default;
    // A new, unregistered, default-constructed instance.
    virtual ConsoleObject* create() const = 0;
    // Console start-up: link the namespace to the parent's, declare fields and globals.
    virtual void initClass() = 0;

    const char* className() const { return mClassName; }
    AbstractClassRep* parentClass() const { return mParentClass; }
    // Whether this class is base or one of its subclasses.
    bool isClassOrSubclassOf(const AbstractClassRep* base) const;
    AbstractClassRep* nextClass() const { return mNextClass; }
    Namespace* nameSpace() const { return mNamespace; }
    U32 classGroupMask() const { return mClassGroupMask; }
    S32 classType() const { return mClassType; }
    S32 eventDirection() const { return mEventDirection; }
    // -1 for a group the class is not in, and until the classes are numbered.
    S32 classId(U32 group) const { return group < ClassGroupCount ? mClassId[group] : -1; }
    const Vector<Field>& fieldList() const { return mFieldList; }
    // The class's own record named by an interned (case-insensitive) name; inherited
    // fields are there when the class declared its parent's first.
    const Field* findFieldRecord(StringTableEntry fieldName) const;

    static AbstractClassRep* classList() { return smClassList; }
    static void linkIntoClassList(AbstractClassRep* rep);
    // Console start-up, once the registration records are attached.
    static void initAllClasses();
    // Console shutdown.
    static void freeClassTables();

    // Null, with a log line, for an id outside the table; the object is not registered.
    static ConsoleObject* create(U32 group, U32 type, U32 id);
    // Null, silently, when no class has exactly that name.
    static ConsoleObject* createByName(const char* name);
    // Null for an id, group or type outside the tables.
    static AbstractClassRep* findClassById(U32 group, U32 type, U32 id);
    static U32 classCount(U32 group, U32 type);
    static U32 classIdBits(U32 group, U32 type);
    // Bits that write every value from 0 to count; 0 for an empty table.
    static U32 idBitsForCount(U32 count);

protected:
    AbstractClassRep(const char* name, U32 groupMask, S32 classType, S32 eventDirection,
                     AbstractClassRep* parent);
    AbstractClassRep(const AbstractClassRep&) = delete;
    AbstractClassRep& operator=(const AbstractClassRep&) = delete;

    // Makes the parent class's namespace the parent of this class's, when both exist.
    void linkParentNamespace();

private:
    static void numberClassTable(U32 group, U32 type);

    U32 mClassGroupMask;
    S32 mClassType;
    S32 mEventDirection;
    S32 mClassId[ClassGroupCount];
    const char* mClassName;
    AbstractClassRep* mNextClass = nullptr;
    AbstractClassRep* mParentClass;
    Namespace* mNamespace = nullptr;
    Vector<Field> mFieldList;
    // The first record of each name by the name's address, open-addressed: index + 1 into
    // mFieldList, 0 for an empty place. Its size is a power of two at least four times the
    // records'; findFieldRecord runs on every field access of a script.
    Vector<U16> mFieldIndex;
    U32 mFieldIndexShift = 0;

    void indexFields();
    U32 fieldIndexPlace(StringTableEntry fieldName) const;

    static AbstractClassRep* smClassList;
};

// The representation of class T, whose DECLARE_CONOBJECT names its parent.
template <class T> class ConcreteClassRep : public AbstractClassRep {
public:
    ConcreteClassRep(const char* name, U32 groupMask, S32 classType, S32 eventDirection)
        : AbstractClassRep(name, groupMask, classType, eventDirection,
                           T::Parent::getStaticClassRep()) {}

    ConsoleObject* create() const override { return new T; }
    void initClass() override {
        linkParentNamespace();
        T::registerFields();
        T::registerGlobals();
    }
};

// In the public part of a scriptable class.
#define DECLARE_CONOBJECT(className, parentName)                                                   \
    typedef parentName Parent;                                                                     \
    static ConcreteClassRep<className> smClassRep;                                                 \
    static AbstractClassRep* getStaticClassRep() {                                                 \
        return &smClassRep;                                                                        \
    }                                                                                              \
    AbstractClassRep* getClassRep() const override

// In the class's source file: its representation, in the given class groups and type.
#define IMPLEMENT_CLASS_REP(className, groupMask, classType, eventDirection)                       \
    static_assert(std::is_base_of<className::Parent, className>::value,                            \
                  #className " must derive from the parent it declares");                          \
    AbstractClassRep* className::getClassRep() const {                                             \
        return &smClassRep;                                                                        \
    }                                                                                              \
    ConcreteClassRep<className> className::smClassRep(#className, groupMask, classType,            \
                                                      eventDirection)

#define IMPLEMENT_CONOBJECT(className)                                                             \
    IMPLEMENT_CLASS_REP(className, 0, AbstractClassRep::NotNetworked, AbstractClassRep::EitherWay)
#define IMPLEMENT_CO_NETOBJECT(className)                                                          \
    IMPLEMENT_CLASS_REP(className, AbstractClassRep::GameGroupMask, AbstractClassRep::ObjectClass, \
                        AbstractClassRep::EitherWay)
#define IMPLEMENT_CO_DATABLOCK(className)                                                          \
    IMPLEMENT_CLASS_REP(className, AbstractClassRep::GameGroupMask,                                \
                        AbstractClassRep::DataBlockClass, AbstractClassRep::EitherWay)
#define IMPLEMENT_CO_NETEVENT(className)                                                           \
    IMPLEMENT_CLASS_REP(className, AbstractClassRep::GameGroupMask, AbstractClassRep::EventClass,  \
                        AbstractClassRep::EitherWay)
#define IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(className)                                             \
    IMPLEMENT_CLASS_REP(className, AbstractClassRep::GameGroupMask, AbstractClassRep::EventClass,  \
                        AbstractClassRep::ServerToClient)
#define IMPLEMENT_CO_CLIENT_TO_SERVER_EVENT(className)                                             \
    IMPLEMENT_CLASS_REP(className, AbstractClassRep::GameGroupMask, AbstractClassRep::EventClass,  \
                        AbstractClassRep::ClientToServer)

// The byte offset of a member, for field declarations. offsetof is only conditionally
// supported for classes with virtual functions; our compilers support it for every class
// without virtual bases, which scriptable classes never have.
#define Offset(member, className)                                                                  \
    ([]() -> U32 {                                                                                 \
        _Pragma("GCC diagnostic push");                                                            \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"");                                  \
        return static_cast<U32>(offsetof(className, member));                                      \
        _Pragma("GCC diagnostic pop");                                                             \
    }())
