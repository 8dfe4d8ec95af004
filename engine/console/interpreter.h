// The interpreter's machine state and the steps of its instructions, shared by the files
// that implement them: interpreter.cpp (the dispatch loop, value stacks, numbers,
// variables and texts), interpreterObjects.cpp (object creation and fields) and
// interpreterCalls.cpp (function declarations and calls, and CodeBlock::run, which sets the
// registers of a run and keeps its bookkeeping around the loop). Internal to those files.
//
// A run of the interpreter ends normally at OpReturn. It ends early, in every nested run at
// once, when the application's script-stop flag is set or when a fault ends the script: a
// value stack or the string stack running out, calls nested too deep, or an instruction
// stream that is not sound (a word that is no opcode, an instruction running past the
// code, a constant outside its table, a pop below what the run pushed). A fault is logged
// once, with the place of the instruction that raised it; every run ending early gives
// back the stacks as it found them and leaves the empty text as its result.
#pragma once

#include "console/codeBlock.h"
#include "console/codeBlockRuns.h"
#include "console/dictionary.h"
#include "console/simObjectPtr.h"
#include "console/simObjectSlot.h"
#include "console/scriptInterrupts.h"
#include "console/stringStack.h"

#include <memory>

// The steps of the commonest instructions are built into the dispatch loop: a call per
// step costs as much as the step.
#define ENV_ALWAYS_INLINE inline __attribute__((always_inline))

namespace Interpreter {

constexpr U32 StackSize = 1024;
// Runs of the interpreter nested in one another (script calls, and script run from
// native code run by script); deeper ones end the script.
constexpr U32 MaxNestedRuns = 1000;

// Ends every running script; the first reason given is the one logged.
__attribute__((cold)) void raiseFault(const char* reason);

// A value stack of StackSize entries. A push onto a full stack or a pop from an empty one
// raises a fault and changes nothing (a pop then reads 0).
template <class T> class ValueStack {
public:
    explicit ValueStack(const char* overflowText, const char* underflowText)
        : mOverflowText(overflowText), mUnderflowText(underflowText) {}

    void push(T value) {
        if (mCount == StackSize) [[unlikely]] {
            raiseFault(mOverflowText);
            return;
        }
        mItems[mCount++] = value;
    }
    ENV_ALWAYS_INLINE T pop() {
        if (mCount == 0) [[unlikely]] {
            raiseFault(mUnderflowText);
            return T();
        }
        return mItems[--mCount];
    }
    T top() const {
        if (mCount == 0) [[unlikely]] {
            raiseFault(mUnderflowText);
            return T();
        }
        return mItems[mCount - 1];
    }
    void setTop(T value) {
        if (mCount == 0) [[unlikely]] {
            raiseFault(mUnderflowText);
            return;
        }
        mItems[mCount - 1] = value;
    }
    U32 size() const { return mCount; }
    // Whether count more entries fit.
    bool hasRoom(U32 count) const { return mCount + count <= StackSize; }
    // Drops the entries above count.
    void cutTo(U32 count) {
        if (count < mCount) {
            mCount = count;
        }
    }

private:
    const char* mOverflowText;
    const char* mUnderflowText;
    T mItems[StackSize];
    U32 mCount = 0;
};

// Shared by every nesting level; a completed statement leaves them as it found them.
extern ValueStack<U32> gIntStack;
extern ValueStack<F64> gFloatStack;

// An object declared with "new" or "datablock", from its creation to the end of its
// declaration. Declarations nest: children, and objects made in the value of a field.
struct ObjectUnderConstruction {
    SimObjectPtr<SimObject> object; // null once deleted
    U32 failureIp;                  // just after the declaration
};

// The declarations open in one run. Most runs declare nothing, so the list is made with
// the first one and a run without any has nothing to free.
class OpenDeclarations {
public:
    bool empty() const { return !mList || mList->empty(); }
    ObjectUnderConstruction& last() { return mList->last(); }
    void popBack() { mList->popBack(); }
    // Made in its place: the object is watched by the listed pointer alone.
    void pushBack(SimObject* object, U32 failureIp) {
        if (!mList) {
            mList = std::make_unique<Vector<ObjectUnderConstruction>>();
        }
        mList->pushBack(ObjectUnderConstruction{});
        mList->last().object = object;
        mList->last().failureIp = failureIp;
    }

private:
    std::unique_ptr<Vector<ObjectUnderConstruction>> mList;
};

// A field's text kept aside for a call of numbers: the integer it is the decimal text of
// (formatIntText), or a text of fewer than TextBytes bytes. Longer ones get the call's
// argument frame.
struct FieldTextArgument {
    static constexpr U32 TextBytes = 64;
    bool isInteger;
    S32 integer;
    char text[TextBytes];
};

// The registers of one run, set by CodeBlock::run and the script call of numbers
// (CodeBlock::runWithNumbers).
struct Registers {
    CodeBlock* block;
    CodeWord* code;
    U32 codeSize;
    U32 ip;   // the next word
    U32 opIp; // the instruction being run
    StringTableEntry functionName;
    Namespace* thisNamespace; // of the function being run, for parent calls
    bool noCalls;
    char* strings;
    U32 stringsSize;
    F64* floats;
    U32 floatCount;
    bool checkEach; // code not known to be sound: every instruction is checked first
    // The locals of the function being run by number (CodeBlock::localSlots): the slots of
    // its call frame (Dictionary::beginSlots), which keeps every entry until it is popped
    // after the run. A count of 0 for runs without a frame of their own or code not known
    // to be sound; localSlots is null only for the latter.
    const U16* localSlots;
    U32 localCount;
    Dictionary::Entry** locals;
    Dictionary* frame; // of the function being run; null for a run without one
    // The locals passed to the call of numbers whose arguments are being read
    // (FusedCode::NumberCall): a run has one such call open at a time.
    Dictionary::Entry* numberLocals[FusedCode::MaxNumberArguments];
    U32 numberLocalCount = 0;
    StringStack::Mark stringMark; // where this run's texts begin
    SimObjectSlot currentObject;
    StringTableEntry currentField = nullptr;
    OpenDeclarations objects; // the innermost declaration last
    bool returned = false;
    // The first argument of the call of numbers being read when it is a field's text
    // (FusedCode::FieldTextArgument), kept aside: an integer's, or the text itself.
    FieldTextArgument fieldText;
    // The text current before such a call whose arguments read fields
    // (FusedCode::NumberFrameKeepingText), current again when the call is made.
    StringStack::KeptText textBeforeCall;
};

// The local selected at ip when it is found in its slot (locals are never native). A
// defined slot holds the local of its name until the frame is popped (Dictionary::remove
// empties the slot of an entry it destroys).
ENV_ALWAYS_INLINE Dictionary::Entry* localInSlot(const Registers& r, U16 slot) {
    U32 index = U32(slot) - 1; // slot 0 (none) wraps past every count
    return index < r.localCount ? r.locals[index] : nullptr;
}
ENV_ALWAYS_INLINE Dictionary::Entry* slotLocal(const Registers& r, U32 ip) {
    return localInSlot(r, r.localSlots[ip]);
}

// The integer whose decimal text a variable holds (an integer, or a text stored as an
// integer's digits, as a native's id result is), when it is an object id.
ENV_ALWAYS_INLINE bool variableObjectId(const Dictionary::Entry* variable, S32* id) {
    if (variable->type == Dictionary::Entry::TypeInt) {
        *id = variable->intValue;
    } else if (variable->type == Dictionary::Entry::TypeString && variable->textIsInteger) {
        *id = variable->textInteger;
    } else {
        return false;
    }
    return *id >= 0;
}

// The next operand word, as a number or an identifier.
inline U32 takeWord(Registers& r) {
    return static_cast<U32>(r.code[r.ip++]);
}
inline StringTableEntry takeIdent(Registers& r) {
    return wordIdent(r.code[r.ip++]);
}

// interpreter.cpp
// Runs instructions from the registers' ip until OpReturn, or until the run must end early.
// Code known to be sound dispatches on the block's operations (ops); other code is Checked,
// every instruction before it runs.
template <bool Checked> void runInstructions(Registers& r, const U8* ops);
// The runs nested in one another now; a run started beyond MaxNestedRuns ends the script
// (endNestingTooDeep), and the end of the outermost one clears the fault that ended it
// (endOutermostRun, which first reports a fault no instruction's place was given for).
extern U32 gNestedRuns;
__attribute__((cold)) void endNestingTooDeep(const Registers& r);
void endOutermostRun();
// "%g" of the value as the current text, held as the number (StringStack::setFloatText).
inline void setCurrentTextFloat(F64 value) {
    gStringStack.setFloatText(value);
}
// Logs through the script system, the message starting with the file and line of the
// instruction being run.
__attribute__((cold)) void logAt(const Registers& r, U32 level, const char* format, ...)
    ENV_PRINTF_FORMAT(3, 4);

// interpreterObjects.cpp
void createObject(Registers& r);
void addObject(Registers& r);
void endObject(Registers& r);
// Objects the run created but never registered (it ended midway) are destroyed.
void discardUnfinishedObjects(Registers& r);
void setCurrentObject(Registers& r);
// The same for a current text that is the decimal form of id.
void setCurrentObjectById(Registers& r, SimObjectId id);
void setCurrentObjectNew(Registers& r);
void setCurrentField(Registers& r);
// The same for the name given, as OpSetCurField of it sets it.
void setCurrentFieldName(Registers& r, StringTableEntry name);
void setCurrentFieldIndex(Registers& r);
void loadFieldUInt(Registers& r);
void loadFieldFloat(Registers& r);
void loadFieldString(Registers& r);
void saveFieldUInt(Registers& r);
void saveFieldFloat(Registers& r);
void saveFieldString(Registers& r);

// interpreterCalls.cpp
void declareFunction(Registers& r);
void resolveAndCall(Registers& r);
void callFunction(Registers& r);
// A call of numbers (FusedCode::NumberCall), the block's call siteIndex: its numbers are on
// the number stacks, its locals in the registers.
void callNumbers(Registers& r, U32 siteIndex);
// The OpPushFrame of a call of numbers whose arguments read fields
// (FusedCode::NumberFrameKeepingText): the current text is kept where it stands
// (textBeforeCall), to be current again when the call is made.
void keepTextBeforeCall(Registers& r);
// The same call's OpCallFunc (FusedCode::NumberCallKeepingText): that text is current again.
void takeBackTextBeforeCall(Registers& r);
// The OpPush at r.opIp ending a first argument of a call of numbers read as a field's text
// (FusedCode::NumberFieldArgument): the current text is kept aside in the registers. One
// too long to keep gets the argument frame, pushed in it, and the call is taken apart.
void keepFieldTextArgument(Registers& r);
// The variable's text (the empty text for none) as the current text, as OpLoadVarString
// makes it, a number's text held as the number.
void loadVariableText(Dictionary::Entry* variable);
// Whether the run may take the argument frame of a call: it must have pushed it itself.
bool ownsArgumentFrame(const Registers& r);

} // namespace Interpreter
