// The datablock pointer console types through declared fields of a registered object: the
// engine core's "TypeSimDataBlockPtr" and one declared here the way datablock classes of
// other libraries declare theirs.
#include "console/dataBlockPtrType.h"

#include "console/sim.h"
#include "console/simTestSupport.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

// Checks that a datablock pointer field accepts its own class and subclasses, and that other
// objects leave it null with a logged message. Three small datablock classes supply the cases:
// this one, which has a pointer type of its own, one derived from it and one unrelated. A holder
// object has one field of the general type and one of this class's type; the fixture sets them by
// text and reads them back. Each class must be declared and implemented through its macros before
// a field can use its type.
class PtrTestData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(PtrTestData, SimDataBlock);
};
// Introduces the id TypePtrTestDataPtr that the holder's field below uses; the matching IMPLEMENT
// line provides the type behind it.
DECLARE_DATABLOCK_PTR_TYPE(PtrTestData);

IMPLEMENT_CO_DATABLOCK(PtrTestData);
IMPLEMENT_DATABLOCK_PTR_TYPE(PtrTestData);

// Has no pointer type of its own; its datablock is there to be stored in a field of the parent's
// type.
class PtrTestDerivedData : public PtrTestData {
public:
    DECLARE_CONOBJECT(PtrTestDerivedData, PtrTestData);
};

IMPLEMENT_CO_DATABLOCK(PtrTestDerivedData);

// Shares only the SimDataBlock base with PtrTestData, so "anyBlock" takes it and "testBlock"
// refuses it.
class PtrTestOtherData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(PtrTestOtherData, SimDataBlock);
};

IMPLEMENT_CO_DATABLOCK(PtrTestOtherData);

class DataBlockFieldHolder : public SimObject {
public:
    DECLARE_CONOBJECT(DataBlockFieldHolder, SimObject);
    static void registerFields();

    SimDataBlock* mAnyBlock = nullptr;
    PtrTestData* mTestBlock = nullptr;
};

IMPLEMENT_CONOBJECT(DataBlockFieldHolder);

void DataBlockFieldHolder::registerFields() {
    Parent::registerFields();
    // The type decides which datablocks the field accepts, so it has to suit the member: a general
    // type on mTestBlock would let in blocks that are not PtrTestData.
    declareScalarField("anyBlock", TypeSimDataBlockPtr, Offset(mAnyBlock, DataBlockFieldHolder));
    declareScalarField("testBlock", TypePtrTestDataPtr, Offset(mTestBlock, DataBlockFieldHolder));
}

namespace {

const char* const InfoPrefix = "[Inf][General] ";

// The datablock id must be assigned before the object is registered. If that fails, the block is
// still unregistered, so it is removed with a plain delete, and the caller gets null.
template <class T> T* newDataBlock(const char* name) {
    T* block = new T;
    if (!block->assignDataBlockId()) {
        delete block;
        return nullptr;
    }
    return registered(block, name);
}

// One datablock of each class (the derived one unnamed) and a plain object; the holder
// goes first, so its pointers never outlive their datablocks.
class DataBlockPointerFields : public testing::Test {
protected:
    // The derived block gets no name, so its field text has to be its id. The ASSERT covers all
    // five pointers before the holder is used.
    void SetUp() override {
        mTest = newDataBlock<PtrTestData>("PtrTestBlock");
        mDerived = newDataBlock<PtrTestDerivedData>(nullptr);
        mOther = newDataBlock<PtrTestOtherData>("PtrOtherBlock");
        mPlain = registered(new SimObject, "PtrPlainObject");
        mHolder = registered(new DataBlockFieldHolder);
        ASSERT_TRUE(mTest && mDerived && mOther && mPlain && mHolder);
        mHolder->setModStaticFields(true); // as a script "new" does
    }
    // Runs after a failed SetUp too, when some of the pointers may still be null.
    void TearDown() override {
        for (SimObject* object :
             {static_cast<SimObject*>(mHolder), mPlain, static_cast<SimObject*>(mTest),
              static_cast<SimObject*>(mDerived), static_cast<SimObject*>(mOther)}) {
            if (object) {
                object->deleteSelf();
            }
        }
    }

    // Writes by field name and returns what the field then reads as, which is empty text when the
    // pointer is null.
    std::string set(const char* field, const std::string& text) {
        mHolder->setFieldByName(internString(field), nullptr, text.c_str());
        return mHolder->getFieldByName(internString(field), nullptr);
    }

    PtrTestData* mTest = nullptr;
    PtrTestDerivedData* mDerived = nullptr;
    PtrTestOtherData* mOther = nullptr;
    SimObject* mPlain = nullptr;
    DataBlockFieldHolder* mHolder = nullptr;
};

} // namespace

TEST(DataBlockPtrTypes, AnswerTheirDatablockClass) {
    struct Case {
        S32 type;
        const char* typeName;
        const char* className;
    };
    const Case cases[] = {
        {TypeSimDataBlockPtr, "TypeSimDataBlockPtr", "SimDataBlock"},
        {TypePtrTestDataPtr, "TypePtrTestDataPtr", "PtrTestData"},
    };
    // The class name reported is that of the datablock, not of the pointer, and both types say
    // they are datablock types.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        ConsoleBaseType* type = ConsoleBaseType::byTypeId(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->typeName(), c.typeName);
        EXPECT_STREQ(type->getTypeClassName(), c.className);
        EXPECT_TRUE(type->isDatablockType());
        EXPECT_EQ(type->valueSize(), S32(sizeof(SimDataBlock*)));
    }
}

TEST_F(DataBlockPointerFields, HoldOnlyDatablocksOfTheirClassOrASubclass) {
    struct Case {
        const char* field;
        std::string text;
        SimDataBlock* block;
        std::string out;
        const char* className; // of the "not a member" message, or null for none
    };
    const std::string derivedId = idText(mDerived);
    // Lookup takes a name in any case or an id, and a named block reads back by name even when it
    // was set by id. Empty text clears the field silently. A wrong class, a plain object and an
    // unknown name all give null and the same message, which names the class of the field:
    // PtrOtherBlock fails for "testBlock" but is accepted by "anyBlock".
    const Case cases[] = {
        {"testBlock", "PtrTestBlock", mTest, "PtrTestBlock", nullptr},
        {"testBlock", "ptrtestblock", mTest, "PtrTestBlock", nullptr},
        {"testBlock", idText(mTest), mTest, "PtrTestBlock", nullptr},
        {"testBlock", derivedId, mDerived, derivedId, nullptr},
        {"testBlock", "", nullptr, "", nullptr},
        {"testBlock", "PtrOtherBlock", nullptr, "", "PtrTestData"},
        {"testBlock", "PtrPlainObject", nullptr, "", "PtrTestData"},
        {"testBlock", "NoSuchPtrBlock", nullptr, "", "PtrTestData"},
        {"anyBlock", "PtrOtherBlock", mOther, "PtrOtherBlock", nullptr},
        {"anyBlock", derivedId, mDerived, derivedId, nullptr},
        {"anyBlock", "PtrPlainObject", nullptr, "", "SimDataBlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        // Every set replaces the earlier datablock, with null when it fails.
        set("testBlock", "PtrTestBlock");
        set("anyBlock", "PtrTestBlock");
        // Starts after the two preparing sets, so the line count belongs to the set under test.
        CapturedLog log;
        EXPECT_EQ(set(c.field, c.text), c.out);
        // The two members have different pointer types; the conditional converts the PtrTestData
        // pointer to its base, so one comparison serves both fields.
        SimDataBlock* held =
            std::string(c.field) == "testBlock" ? mHolder->mTestBlock : mHolder->mAnyBlock;
        EXPECT_EQ(held, c.block);
        if (!c.className) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        // The message quotes the text as it was given, so it can be built from the case.
        EXPECT_EQ(log.lines()[0].text, std::string(InfoPrefix) + "Object '" + c.text +
                                           "' is not a member of the '" + c.className +
                                           "' data block class");
    }
}

TEST_F(DataBlockPointerFields, RefuseSeveralArgumentsKeepingTheDatablock) {
    for (S32 type : {TypeSimDataBlockPtr, TypePtrTestDataPtr}) {
        SCOPED_TRACE(ConsoleBaseType::byTypeId(type)->typeName());
        // One local pointer serves both types, since each handles a single pointer and a
        // PtrTestData block is valid for either.
        SimDataBlock* field = mTest;
        const char* args[] = {"PtrTestBlock", "PtrOtherBlock"};
        CapturedLog log;
        // Calls the setter directly because set() passes a single text. The second name is a
        // different block, so the pointer would show it if the last argument won.
        Con::setFieldFromText(type, &field, 0, 2, args, nullptr, 0);
        EXPECT_EQ(field, mTest);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text,
                  std::string(InfoPrefix) + "Cannot set multiple args to a single pointer.");
    }
}

// A name longer than the 256-byte text still reads back whole and sets the field again.
TEST_F(DataBlockPointerFields, LongNamesReadBackWhole) {
    // 11 characters plus 300 make 311, more than the text buffer holds.
    const std::string longName = "PtrTestLong" + std::string(300, 'x');
    PtrTestData* block = newDataBlock<PtrTestData>(longName.c_str());
    ASSERT_TRUE(block);
    // The inner set's result is looked up by the outer one, so a name cut at the buffer's size
    // would find no block and leave the field null.
    EXPECT_EQ(set("testBlock", set("testBlock", longName)), longName);
    EXPECT_EQ(mHolder->mTestBlock, block);
    set("testBlock", "");
    // The field was cleared first, as this block is deleted while the holder still exists.
    block->deleteSelf();
}
