// StringStack: the script interpreter's text workspace. Every string value an instruction
// produces becomes its current text; concatenations are built in place behind earlier
// texts; function arguments are collected on it in frames; native functions write their
// text results into buffers it hands out.
//
// The buffer lives in a reserved address range and never moves, so argument texts and
// results handed to native code stay valid while that code runs, even when it calls
// script again: the arguments of a running native call stay below everything pushed
// until the call ends (endCall).
#pragma once

#include "console/scriptNumbers.h"
#include "platform/types.h"

class StringStack {
public:
    static constexpr U32 MaxArgs = 20;
    static constexpr U32 TableSize = 1024;
    static constexpr U32 FrameReserve = 512;
    static constexpr U32 InitialSize = 10140;
    static constexpr U32 ReturnInitialSize = 4096;

    StringStack();
    ~StringStack();
    StringStack(const StringStack&) = delete;
    StringStack& operator=(const StringStack&) = delete;

    char* getStringValue() {
        writeDeferredText();
        return mBuffer + mStart;
    }
    // Where the current text is, a held number's digits not written (see getStringValue).
    const char* currentTextPlace() const { return mBuffer + mStart; }
    StringTableEntry getSTValue();
    // Whether the current text is the identifier setIdentText last wrote followed by the
    // decimal text of an integer (formatIntText): an array element's name, given as its
    // base and index.
    bool currentElement(StringTableEntry* base, S32* index);
    // A number the text is still held as is read without writing it: an integral float's
    // text is its integer's (setFloatText), any other is written and read as every text is.
    S32 getIntValue() {
        S32 whole = 0;
        if (heldWhole(&whole)) {
            return whole;
        }
        const S32* integer = markedInteger();
        if (integer || mUnwritten == Unwritten::Integer) {
            return integer ? *integer : mDeferredValue;
        }
        return readIntValue();
    }
    F32 getFloatValue() {
        S32 whole = 0;
        if (heldWhole(&whole)) {
            return static_cast<F32>(whole);
        }
        const S32* integer = markedInteger();
        if (integer || mUnwritten == Unwritten::Integer) {
            return static_cast<F32>(integer ? *integer : mDeferredValue);
        }
        return readFloatValue();
    }

    void setStringValue(const char* text);
    // The empty text becomes current, as a call's body starts on it.
    void clearCurrentText() {
        forgetIntegerHere();
        mLen = 0;
        mBuffer[mStart] = '\0';
    }
    // The same for an identifier of the code: a variable name built on it ("$array" and
    // then the index) is hashed for the string table from the index on (see getSTValue).
    void setIdentText(StringTableEntry ident);
    // The same for a text whose length is known.
    void setStringValueN(const char* text, U32 length);
    // An array element's name: leaves everything as setIdentText(base), advance(),
    // setIntValue(index) and rewind() do, in one step, the text written only when something
    // reads it. False, with nothing done, when one of those would run out of room: they are
    // then called one by one.
    bool setElementName(StringTableEntry base, S32 index);
    // The digits are written only when something reads the text: a number passed on or
    // an object's id used to find the object by number is mostly read as a number or
    // overwritten unread.
    __attribute__((always_inline)) void setIntValue(S32 value) {
        U32 start = mStart;
        if (!ensureBuffer(U64(start) + NumberTextBytes)) {
            forgetIntegerHere();
            return;
        }
        U32 length = intTextLength(value);
        mLen = length;
        mUnwritten = Unwritten::Integer;
        mDeferredValue = value;
        // One text is marked at a time: a number text below, which a store is still to take
        // (a field value behind its object's name), keeps the mark; one here or above is
        // written over (forgetIntegerHere), and the mark moves to this one.
        if (start <= mIntegerStart) {
            mIntegerStart = start;
            mIntegerLength = length;
            mInteger = value;
        }
    }
    void setIntValueDeferred(S32 value) { setIntValue(value); }
    void setFloatValue(F32 value);
    // "%g" of the value widened to double, an integral value's text being its integer's
    // (floatTextIsInteger). The current text is held as the number: a result returned
    // through calls, converted back to a number or stored in a variable is never written.
    // Whatever else meets it (a read of the text or its length, a push, a text behind it)
    // first makes it the text setIntValue or the written digits would have made.
    void setFloatText(F64 value) {
        forgetIntegerHere();
        if (ensureBuffer(U64(mStart) + NumberTextBytes)) {
            mUnwritten = Unwritten::Float;
            mDeferredFloat = value;
        }
    }
    // The same for the text setIntValue gives the integer.
    void setIntegerNumber(S32 value) {
        forgetIntegerHere();
        if (ensureBuffer(U64(mStart) + NumberTextBytes)) {
            mUnwritten = Unwritten::Whole;
            mDeferredValue = value;
        }
    }
    // The integer whose text the current text is, marked (currentInteger) or still held as
    // that integer (setIntegerNumber), without making a held one the marked one; null
    // otherwise.
    const S32* heldOrMarkedInteger() const {
        if (const S32* integer = markedInteger()) {
            return integer;
        }
        return mUnwritten == Unwritten::Whole ? &mDeferredValue : nullptr;
    }
    // The float the current text is still held as (setFloatText), if it is.
    const F64* heldFloat() const {
        return mUnwritten == Unwritten::Float ? &mDeferredFloat : nullptr;
    }
    void setLen(U32 length);
    U32 length() {
        settleNumber();
        return mLen;
    }
    // The integer whose decimal text (formatIntText) the current text is, when a number
    // store wrote it and nothing has changed it since; null otherwise.
    const S32* currentInteger() {
        settleNumber();
        return markedInteger();
    }

    // Whether a number's text fits the workspace at the current text as it stands.
    bool fitsNumber() const { return U64(mStart) + NumberTextBytes <= mBufferSize; }
    // Whether advance() and a number's text behind the current one would fit: false, with
    // the overflow set as they would set it, when the text table or the buffer ran out.
    bool roomForNumberBehind() {
        if (mUnwritten < Unwritten::Whole && mStartCount < TableSize &&
            U64(mStart) + mLen + NumberTextBytes <= mBufferSize) {
            return true;
        }
        return roomForAnyNumberBehind();
    }

    // Ends the current text; the next text is written directly behind it.
    void advance();
    // As advance, with the separator c written between the two texts.
    void advanceChar(char c);
    // Ends the current text with a NUL (arguments, the left side of a compare).
    void push();
    // Makes the text of the last pushed start current again (with what followed it).
    void rewind();
    // Cuts off what was appended, then rewinds.
    void rewindTerminate();
    // The current text kept where it stands while texts are written behind it, and made
    // current again as it was, what was written behind it dropped: digits left unwritten
    // stay so, and an integer's text stays that integer's. A call of numbers whose
    // arguments write texts keeps the text before it so, as a frame would.
    struct KeptText {
        U32 start;
        U32 length;
        S32 deferredValue;
        bool unwritten;
    };
    void keepCurrent(KeptText& kept) {
        settleNumber(); // a held number is kept as the text it stands for
        if (mUnwritten == Unwritten::ElementName) {
            writeDeferredDigits();
        }
        kept = {mStart, mLen, mDeferredValue, mUnwritten == Unwritten::Integer};
        U32 behind = mStart + mLen + 1;
        if (!ensureBuffer(U64(behind) + 1)) {
            return;
        }
        mUnwritten = Unwritten::None;
        mStart = behind;
        mLen = 0;
        mBuffer[behind] = '\0';
    }
    // Texts written behind a marked integer's text leave its mark (see mIntegerStart).
    void takeBackKept(const KeptText& kept) {
        forgetIntegerHere();
        mStart = kept.start;
        mLen = kept.length;
        if (kept.unwritten) {
            mUnwritten = Unwritten::Integer;
            mDeferredValue = kept.deferredValue;
        }
    }
    // 1 when the last pushed text equals the current one ignoring case; the current text
    // is then empty at the pushed start.
    U32 compare();

    void pushFrame();
    // Pops the argument frame: argv[0] is name, then up to MaxArgs pushed texts. The texts
    // stay in place, and new texts go behind them, until endCall. Without writeTexts the
    // digits of integer arguments pushed unwritten stay unwritten (ArgumentIntegers's
    // unwritten bits) until writeArgumentTexts.
    void getArgcArgv(StringTableEntry name, U32* argc, const char*** argv, bool writeTexts = true);
    // The arguments of the last getArgcArgv that were pushed as the decimal texts of
    // integers (bit i for argv[i]), with those integers.
    struct ArgumentIntegers {
        U32 mask = 0;
        U32 unwritten = 0; // of mask: the digits are still to be written at argv[i]
        S32 values[MaxArgs + 1];
    };
    // The same into the caller's arrays (MaxArgs + 1 long), the texts left unwritten;
    // returns argc.
    U32 takeCallArguments(StringTableEntry name, const char** argv, ArgumentIntegers& integers);
    // Writes the digits of the unwritten arguments of a call that has not ended.
    static void writeArgumentTexts(const char* const* argv, ArgumentIntegers& integers);
    static_assert(MaxArgs < 32, "one mask bit per argument");
    const ArgumentIntegers& argumentIntegers() const { return mArgIntegers; }
    // Ends the call begun by getArgcArgv: the text current before its frame is current
    // again.
    void endCall();

    // A buffer for a native result of n bytes.
    char* getReturnBuffer(U32 n);
    // Scratch bytes above the current text, valid until the next block or function starts.
    char* getArgBuffer(U32 n);
    void clearScratch() { mScratchOffset = 0; }

    // Set when a table or the reserved range ran out, or a text was popped that an open
    // argument frame owns; the interpreter ends the script.
    bool overflowed() const { return mOverflowed; }
    void clearOverflow();

    // Where a script run began: its current text and the tables' fill. A run that ends
    // midway (stopped, or a stack overflowed) drops what it pushed since.
    struct Mark {
        U32 start;
        U32 startCount;
        U32 frameCount;
    };
    Mark mark() const { return {mStart, mStartCount, mFrameCount}; }
    // Drops the texts and frames pushed since the mark; the current text is empty at the
    // mark's start. The run must not have popped below its mark, and calls begun since
    // must have ended (endCall).
    void unwind(const Mark& mark);

    U32 frameCount() const { return mFrameCount; }
    U32 startCount() const { return mStartCount; }

private:
    bool ensureBuffer(U64 bytes) { return bytes <= mBufferSize || growBuffer(bytes); }
    const S32* markedInteger() const {
        return mIntegerStart == mStart && mIntegerLength == mLen ? &mInteger : nullptr;
    }
    // The integer a held number's text is, without writing it; false for any other text.
    __attribute__((always_inline)) bool heldWhole(S32* whole) const {
        if (mUnwritten == Unwritten::Whole) {
            *whole = mDeferredValue;
            return true;
        }
        return mUnwritten == Unwritten::Float && floatTextIsInteger(mDeferredFloat, whole);
    }
    // A held number becomes the text its setter stands for: an integer's digits unwritten
    // with its mark (setIntValue), or a float's digits written.
    void settleNumber() {
        if (mUnwritten >= Unwritten::Whole) {
            settleNumberText();
        }
    }
    __attribute__((noinline)) void settleNumberText();
    bool roomForAnyNumberBehind();
    __attribute__((cold)) bool growBuffer(U64 bytes);
    // Whether the buffer is or can grow this long.
    bool canHold(U64 bytes) const;
    S32 readIntValue();
    void writeDeferredText() {
        if (mUnwritten != Unwritten::None) {
            writeDeferredDigits();
        }
    }
    void writeDeferredDigits();
    void writeHeldNumber();
    void writeStartDigits(U32 index);
    F32 readFloatValue();
    // Called before writing at the current text (and behind it); a deferred text is
    // dropped unwritten.
    void forgetIntegerHere() {
        mUnwritten = Unwritten::None;
        if (mStart <= mIntegerStart) {
            mIntegerStart = NoInteger;
        }
    }
    bool canPopStart();
    // Notes the length of base for setElementName.
    void measureBase(StringTableEntry base);
    // push() of any current text, with the checks and growth it needs.
    void pushAnyText();
    // joined: no NUL ends the current text, which the next text continues.
    bool pushStart(U32 offset, bool joined) {
        if (mStartCount >= TableSize) {
            reportOverflow("text table");
            return false;
        }
        mStartHasInteger[mStartCount] = false;
        mStartUnwritten[mStartCount] = false;
        mStartJoined[mStartCount] = joined;
        mStartLength[mStartCount] = mLen;
        mStartTable[mStartCount++] = offset;
        return true;
    }
    __attribute__((cold)) void reportOverflow(const char* what);
    // Sets the overflow; the script system's text workspace also tells the running scripts.
    void noteOverflow();
    // The length of the current text, measured.
    U32 measureCurrentText() const;

    char* mBuffer;
    U32 mBufferSize; // bytes in use of the reserved range
    char* mReturnBuffer;
    U32 mReturnSize;

    const char* mArgv[MaxArgs + 1];
    ArgumentIntegers mArgIntegers;
    U32 mFrameTable[TableSize];
    U32 mFrameCount = 0;
    U32 mStartTable[TableSize];
    // A text ended by push() while it was a number's text keeps that integer here, and
    // whether its digits are still to be written at its start (which popping it does).
    bool mStartHasInteger[TableSize];
    bool mStartUnwritten[TableSize];
    S32 mStartInteger[TableSize];
    // Whether the text at each start runs on into the next, and its length when pushed:
    // a rewind then knows the length it makes current. Every current text is mLen bytes
    // with a NUL after them.
    bool mStartJoined[TableSize];
    U32 mStartLength[TableSize];
    U32 mStartCount = 0;
    U32 mCallTable[TableSize];
    // The length of the text current when the call's frame was pushed, which endCall makes
    // current again, and the integer whose digits that text still has to be written as.
    U32 mCallLength[TableSize];
    bool mCallUnwritten[TableSize];
    S32 mCallInteger[TableSize];
    U32 mCallCount = 0;

    U32 mStart = 0;
    U32 mLen = 0;
    U32 mScratchOffset = 0;
    bool mOverflowed = false;

    // The text at mIntegerStart, mIntegerLength long, is formatIntText of mInteger. Every
    // write at or below the current text forgets it; texts written behind it leave it, and
    // a rewind back to it finds it again when its length is unchanged. The start and length
    // are not side by side as mStart and mLen are: the compiler would compare each pair in
    // one 8-byte load, which waits for the two 4-byte stores just made to reach the cache.
    static constexpr U32 NoInteger = U32_MAX;
    U32 mIntegerStart = NoInteger;
    S32 mInteger = 0;
    U32 mIntegerLength = 0;
    // The current text, mLen long, not yet written: whatever reads the text or builds on it
    // writes it first. An integer's text is formatIntText of mDeferredValue; an element's
    // name (setElementName), mostly never read, is mIdent's text followed by that.
    // Whole and Float: the text is held as mDeferredValue or mDeferredFloat (setFloatText),
    // mLen not yet known; ordered last, so one comparison finds them.
    enum class Unwritten : U8 { None, Integer, ElementName, Whole, Float };
    Unwritten mUnwritten = Unwritten::None;
    S32 mDeferredValue = 0;
    F64 mDeferredFloat = 0.0;

    // The identifier setIdentText last wrote, mIdentLength bytes at mIdentStart (the bytes
    // may have been written over since; getSTValue compares them).
    U32 mIdentStart = NoInteger;
    U32 mIdentLength = 0;
    StringTableEntry mIdent = nullptr;
    // The base setElementName last measured and its length: a loop over an array names
    // elements of one base.
    StringTableEntry mMeasuredBase = nullptr;
    U32 mMeasuredBaseLength = 0;
    // Identifiers' string-table hashes, with a copy of the bytes each hash is of: a text
    // that starts with those bytes continues their hash. Found by the identifier's address.
    struct IdentHash {
        static constexpr U32 MaxLength = 40;
        U32 length = 0;
        U32 hash = 0;
        char text[MaxLength];
    };
    static constexpr U32 IdentHashCount = 16;
    IdentHash mIdentHashes[IdentHashCount];
};

// ---- The steps of every call, inline ----------------------------------------------------

// The index's digits go where setIntValue puts them, behind the identifier, and take the
// integer mark when no text below holds it; rewind then writes them and joins the two.
inline bool StringStack::setElementName(StringTableEntry base, S32 index) {
    if (base != mMeasuredBase) {
        measureBase(base);
    }
    U32 length = mMeasuredBaseLength;
    U32 digitsStart = mStart + length;
    U64 needed = U64(digitsStart) + NumberTextBytes;
    // Checked without growing, which would report the overflow one of the steps reports.
    if (mStartCount >= TableSize || (needed > mBufferSize && !canHold(needed))) {
        return false;
    }
    ensureBuffer(needed);
    forgetIntegerHere();
    mIdentStart = mStart;
    mIdentLength = length;
    mIdent = base;
    U32 digits = intTextLength(index);
    mUnwritten = Unwritten::ElementName;
    if (mIntegerStart == NoInteger) {
        mIntegerStart = digitsStart;
        mIntegerLength = digits;
        mInteger = index;
    }
    mDeferredValue = index;
    mLen = length + digits;
    return true;
}

// The ended text stays as it is until the call it is an argument of ends, so it keeps its
// integer; digits not yet written stay so until the text is read. A held number whose text
// is an integer's is pushed as that integer with its digits unwritten (its mark was dropped
// when it was set). An element's name to write, any other held float, a full table or a
// buffer to grow take the general way.
inline __attribute__((always_inline)) void StringStack::push() {
    U32 index = mStartCount;
    U32 start = mStart;
    U32 length = mLen;
    Unwritten held = mUnwritten;
    S32 whole = 0;
    if (held >= Unwritten::Whole && heldWhole(&whole)) {
        mDeferredValue = whole;
        length = intTextLength(whole);
        held = Unwritten::Integer;
    }
    if (held >= Unwritten::ElementName || index >= TableSize ||
        U64(start) + length + 2 > mBufferSize) {
        pushAnyText();
        return;
    }
    bool integer = mIntegerStart == start && mIntegerLength == length;
    bool unwritten = held == Unwritten::Integer;
    mStartTable[index] = start;
    mStartLength[index] = length;
    mStartJoined[index] = false;
    mStartHasInteger[index] = integer || unwritten;
    mStartUnwritten[index] = unwritten;
    mStartInteger[index] = integer ? mInteger : mDeferredValue;
    mStartCount = index + 1;
    mStart = start + length + 1;
    mLen = 0;
    mUnwritten = Unwritten::None;
    if (integer) {
        mIntegerStart = NoInteger; // kept with the argument; the next text may take the mark
    }
    char* end = mBuffer + start + length;
    end[0] = '\0';
    end[1] = '\0';
}

// A call's arguments take the mark from any text below them. A number's text below the
// frame keeps its digits unwritten until the call ends (its bytes are FrameReserve long).
inline void StringStack::pushFrame() {
    settleNumber();
    if (mUnwritten == Unwritten::ElementName) {
        writeDeferredDigits();
    }
    mIntegerStart = NoInteger;
    if (mFrameCount >= TableSize) {
        writeDeferredText();
        reportOverflow("frame table");
        return;
    }
    if (!ensureBuffer(U64(mStart) + FrameReserve) || !pushStart(mStart, false)) {
        writeDeferredText();
        return;
    }
    mStartUnwritten[mStartCount - 1] = mUnwritten == Unwritten::Integer;
    mStartInteger[mStartCount - 1] = mDeferredValue;
    mUnwritten = Unwritten::None;
    mFrameTable[mFrameCount++] = mStartCount - 1;
    mStart += FrameReserve;
    mLen = 0;
}

inline U32 StringStack::takeCallArguments(StringTableEntry name, const char** argv,
                                          ArgumentIntegers& integers) {
    argv[0] = name;
    integers.mask = 0;
    integers.unwritten = 0;
    if (mFrameCount == 0 || mCallCount >= TableSize) {
        reportOverflow("call table");
        return 1;
    }
    forgetIntegerHere();
    U32 frameStart = mFrameTable[--mFrameCount];
    U32 pushed = mStartCount - frameStart - 1;
    U32 count = pushed < MaxArgs ? pushed : MaxArgs;
    for (U32 i = 0; i < count; ++i) {
        U32 slot = frameStart + 1 + i;
        argv[i + 1] = mBuffer + mStartTable[slot];
        if (mStartHasInteger[slot]) {
            integers.mask |= 1u << (i + 1);
            integers.values[i + 1] = mStartInteger[slot];
            integers.unwritten |= U32(mStartUnwritten[slot]) << (i + 1);
        }
    }
    mCallLength[mCallCount] = mStartLength[frameStart];
    mCallUnwritten[mCallCount] = mStartUnwritten[frameStart];
    mCallInteger[mCallCount] = mStartInteger[frameStart];
    mCallTable[mCallCount++] = mStartTable[frameStart];
    mStartCount = frameStart;
    // mStart stays behind the last argument, so the arguments survive nested script.
    mLen = 0;
    mBuffer[mStart] = '\0';
    return count + 1;
}

inline void StringStack::endCall() {
    if (mCallCount == 0) {
        return;
    }
    mIntegerStart = NoInteger;
    mStart = mCallTable[--mCallCount];
    mUnwritten = mCallUnwritten[mCallCount] ? Unwritten::Integer : Unwritten::None;
    mDeferredValue = mCallInteger[mCallCount];
    // The arguments went FrameReserve bytes behind the text: a shorter one is as it was.
    U32 length = mCallLength[mCallCount];
    mLen = length < FrameReserve ? length : measureCurrentText();
}

extern StringStack gStringStack;

namespace Con {
char* allocReturnString(U32 n);
char* allocScratchString(U32 n);
const char* intToReturnBuffer(S32 value);
const char* floatToReturnBuffer(F32 value);
} // namespace Con
