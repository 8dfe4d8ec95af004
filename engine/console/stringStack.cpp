// The interpreter's text workspace.
#include "console/stringStack.h"

#include "console/scriptInterrupts.h"
#include "console/scriptNumbers.h"
#include "core/bytesEqual.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

#include <cstdint>
#include <cstdio>

// Lays script texts one after another in a reserved buffer: the current text begins at mStart and
// has mLen bytes, pushing it records its start in mStartTable, and rewind or compare goes back to
// it. Numbers may be kept as values, with mUnwritten telling that their digits are still owed, so
// methods that need the bytes write them first. A text known to be an integer can carry a mark,
// mIntegerStart, with its value. Large results use a second buffer. When room runs out, the
// failure is kept as a flag and raised as a script interrupt.
StringStack gStringStack;

namespace {
// Upper bounds of the two reserved ranges; pages are only committed when used.
constexpr std::size_t BufferReserveBytes = std::size_t(256) << 20;
constexpr std::size_t ReturnReserveBytes = std::size_t(64) << 20;
} // namespace

// Growth only raises mBufferSize and mReturnSize, so neither buffer moves and pointers into them
// survive it.
StringStack::StringStack()
    : mBuffer(static_cast<char*>(reserveAddressSpace(BufferReserveBytes))),
      mBufferSize(InitialSize),
      mReturnBuffer(static_cast<char*>(reserveAddressSpace(ReturnReserveBytes))),
      mReturnSize(ReturnInitialSize) {
    if (!mBuffer || !mReturnBuffer) {
        // Runs during static construction, before any handler exists.
        std::fprintf(stderr, "StringStack: cannot reserve the script text workspace\n");
        forceExit(1);
    }
    mBuffer[0] = '\0';
}

StringStack::~StringStack() {
    // The sizes are those reserved, not the growing mBufferSize and mReturnSize.
    releaseAddressSpace(mBuffer, BufferReserveBytes);
    releaseAddressSpace(mReturnBuffer, ReturnReserveBytes);
}

void StringStack::noteOverflow() {
    mOverflowed = true;
    // Only the global workspace raises the interrupt; another instance just keeps its flag.
    if (this == &gStringStack) {
        ScriptInterrupts::raise(ScriptInterrupts::TextsExhausted);
    }
}

void StringStack::clearOverflow() {
    mOverflowed = false;
    if (this == &gStringStack) {
        ScriptInterrupts::clear(ScriptInterrupts::TextsExhausted);
    }
}

void StringStack::reportOverflow(const char* what) {
    // Asked before noteOverflow sets the flag, so repeated failures log one line until
    // clearOverflow.
    if (!mOverflowed) {
        Con::logErrorIn(Con::LogSystem::Script, "StringStack: %s exhausted", what);
    }
    noteOverflow();
}

bool StringStack::canHold(U64 bytes) const {
    // 2048 is the slack growBuffer adds: a need of 10000 bytes sets the size to 12048, and that
    // sum must stay within the reserved range.
    return bytes <= mBufferSize || bytes + 2048 <= BufferReserveBytes;
}

bool StringStack::growBuffer(U64 bytes) {
    if (!canHold(bytes)) {
        reportOverflow("text workspace");
        return false;
    }
    mBufferSize = static_cast<U32>(bytes + 2048);
    return true;
}

// The current text's length is known: it need not be measured again. A text that starts
// with the identifier setIdentText wrote here (an array's name) hashes only what follows
// it; the identifier's bytes are compared with those its kept hash is of.
StringTableEntry StringStack::getSTValue() {
    const char* text = getStringValue();
    StringTable::createGlobal();
    U32 hash = 0;
    U32 hashed = 0;
    if (mIdentStart == mStart && mIdentLength <= mLen && mIdentLength <= IdentHash::MaxLength) {
        IdentHash& kept =
            mIdentHashes[(reinterpret_cast<std::uintptr_t>(mIdent) >> 3) % IdentHashCount];
        // Several names can share an entry, so the bytes decide and a mismatch refills it. For
        // "item12" with "item" kept, only "12" is left to hash.
        if (kept.length != mIdentLength || !bytesEqual(kept.text, text, mIdentLength)) {
            kept.length = mIdentLength;
            kept.hash = StringTable::hashText(text, mIdentLength);
            memoryCopy(kept.text, text, mIdentLength);
        }
        hash = kept.hash;
        hashed = mIdentLength;
    }
    // Without a usable identifier hash and hashed are both 0 and the whole text is hashed here.
    // Both routes must agree, or equal texts could be interned twice.
    hash = StringTable::hashMore(hash, text + hashed, mLen - hashed);
    return StringTable::global()->internHashed(text, mLen, hash, false);
}

// Splits a text such as "item12" into the identifier "item" and the index 12. The bytes are
// compared because the text at this start may have been rewritten since setIdentText; *base is set
// only on success.
bool StringStack::currentElement(StringTableEntry* base, S32* index) {
    const char* text = getStringValue();
    if (mIdentStart != mStart || mIdentLength == 0 || mIdentLength >= mLen ||
        !bytesEqual(text, mIdent, mIdentLength) || !integerOfText(text + mIdentLength, index)) {
        return false;
    }
    *base = mIdent;
    return true;
}

S32 StringStack::readIntValue() {
    return stringToInt(getStringValue());
}

F32 StringStack::readFloatValue() {
    return textToFloat(getStringValue());
}

void StringStack::setStringValue(const char* text) {
    if (!text) {
        clearCurrentText();
        return;
    }
    setStringValueN(text, stringLength(text));
}

void StringStack::setIdentText(StringTableEntry ident) {
    setStringValue(ident);
    mIdentStart = mStart;
    mIdentLength = mLen;
    mIdent = ident;
}

void StringStack::setStringValueN(const char* text, U32 length) {
    forgetIntegerHere();
    if (!ensureBuffer(U64(mStart) + length + 2)) {
        // When growth fails the text is cut: size 1000 and start 900 leave 98 bytes, with two held
        // back for the NUL and a spare.
        length = mBufferSize > mStart + 2 ? mBufferSize - mStart - 2 : 0;
    }
    // The text may itself lie in this buffer (a native result behind the arguments).
    memoryMove(mBuffer + mStart, text, length);
    mLen = length;
    mBuffer[mStart + mLen] = '\0';
}

void StringStack::measureBase(StringTableEntry base) {
    mMeasuredBaseLength = stringLength(base);
    mMeasuredBase = base;
}

// The buffer already holds a number's text behind the current start (setFloatText), and no
// mark can have moved since: what the setter stands for is made now.
void StringStack::settleNumberText() {
    Unwritten held = mUnwritten;
    mUnwritten = Unwritten::None;
    S32 whole = mDeferredValue;
    if (held == Unwritten::Whole || floatTextIsInteger(mDeferredFloat, &whole)) {
        setIntValue(whole);
        return;
    }
    mLen = formatFloatText(mBuffer + mStart, mDeferredFloat);
}

// A held number read as a text: its digits written, with the mark setIntValue would have
// given an integer's text.
void StringStack::writeHeldNumber() {
    Unwritten held = mUnwritten;
    mUnwritten = Unwritten::None;
    S32 whole = mDeferredValue;
    if (held == Unwritten::Whole || floatTextIsInteger(mDeferredFloat, &whole)) {
        mLen = formatIntText(mBuffer + mStart, whole);
        // There is only one mark. If it belongs to a text before the current start it stays there,
        // and this integer goes unmarked.
        if (mStart <= mIntegerStart) {
            mIntegerStart = mStart;
            mIntegerLength = mLen;
            mInteger = whole;
        }
        return;
    }
    mLen = formatFloatText(mBuffer + mStart, mDeferredFloat);
}

void StringStack::writeDeferredDigits() {
    // Relies on the order of the enumerators: held numbers come from Whole upwards and get their
    // mLen on writing. An Integer or ElementName already has its length, so below only the bytes
    // are filled in.
    if (mUnwritten >= Unwritten::Whole) {
        writeHeldNumber();
        return;
    }
    U32 nameLength = 0;
    if (mUnwritten == Unwritten::ElementName) {
        memoryCopy(mBuffer + mStart, mIdent, mIdentLength);
        nameLength = mIdentLength;
    }
    mUnwritten = Unwritten::None;
    formatIntText(mBuffer + mStart + nameLength, mDeferredValue);
}

void StringStack::writeStartDigits(U32 index) {
    if (mStartUnwritten[index]) {
        mStartUnwritten[index] = false;
        formatIntText(mBuffer + mStartTable[index], mStartInteger[index]);
    }
}

void StringStack::writeArgumentTexts(const char* const* argv, ArgumentIntegers& integers) {
    // bits &= bits - 1 clears the lowest set bit, so binary 1010 visits arguments 1 and 3 only.
    for (U32 bits = integers.unwritten; bits != 0; bits &= bits - 1) {
        U32 i = static_cast<U32>(__builtin_ctz(bits));
        formatIntText(const_cast<char*>(argv[i]), integers.values[i]);
    }
    integers.unwritten = 0;
}

void StringStack::setFloatValue(F32 value) {
    setFloatText(double(value));
}

void StringStack::setLen(U32 length) {
    writeDeferredText();
    forgetIntegerHere();
    mLen = length;
}

void StringStack::pushAnyText() {
    settleNumber();
    if (mUnwritten == Unwritten::ElementName) {
        writeDeferredDigits();
    }
    const S32* integer = markedInteger();
    bool unwritten = mUnwritten == Unwritten::Integer;
    S32 value = integer ? *integer : mDeferredValue;
    U32 index = mStartCount;
    if (!pushStart(mStart, false) || !ensureBuffer(U64(mStart) + mLen + 2)) {
        return;
    }
    mUnwritten = Unwritten::None;
    mStart += mLen;
    // One NUL ends the pushed text, the next makes the new current text empty: "42" at 100 puts
    // them at 102 and 103, and the new start is 103.
    mBuffer[mStart] = '\0';
    mBuffer[mStart + 1] = '\0';
    mStart += 1;
    mLen = 0;
    // The digits may still be owed: their room is left free, and writeStartDigits fills it when
    // the text is popped.
    if (integer || unwritten) {
        mStartHasInteger[index] = true;
        mStartUnwritten[index] = unwritten;
        mStartInteger[index] = value;
    }
    if (integer) {
        mIntegerStart = NoInteger; // kept with the argument; the next text may take the mark
    }
}

bool StringStack::roomForAnyNumberBehind() {
    // A held number is settled first because that sets mLen, from which the room behind the text
    // is reckoned.
    settleNumber();
    if (mStartCount >= TableSize) {
        reportOverflow("text table");
        return false;
    }
    return ensureBuffer(U64(mStart) + mLen + NumberTextBytes);
}

void StringStack::advance() {
    writeDeferredText();
    if (pushStart(mStart, true)) {
        mStart += mLen;
        mLen = 0;
    }
}

void StringStack::advanceChar(char c) {
    writeDeferredText();
    // A real character joins the two texts: "ab", a space and "cd" rewind to "ab cd". A NUL keeps
    // them apart, so rewind brings back "ab" alone.
    if (!pushStart(mStart, c != '\0') || !ensureBuffer(U64(mStart) + mLen + 2)) {
        return;
    }
    mStart += mLen;
    mBuffer[mStart] = c;
    mBuffer[mStart + 1] = '\0';
    mStart += 1;
    mLen = 0;
}

// A start that opens an argument frame is popped only with its frame (getArgcArgv).
bool StringStack::canPopStart() {
    // If the newest frame opens at start index 2, the floor is 3, so a count of 3 refuses the pop.
    // An empty table refuses without an error line.
    U32 floor = mFrameCount > 0 ? mFrameTable[mFrameCount - 1] + 1 : 0;
    if (mStartCount > floor) {
        return true;
    }
    if (mStartCount > 0) {
        Con::logErrorIn(Con::LogSystem::Script, "StringStack: text popped past an open frame");
        noteOverflow();
    }
    return false;
}

// The pushed text runs on into the current one unless a NUL ended it, so its length is
// known without reading it.
void StringStack::rewind() {
    writeDeferredText();
    if (!canPopStart()) {
        return;
    }
    U32 index = --mStartCount;
    writeStartDigits(index);
    U32 start = mStartTable[index];
    // For joined texts, a pushed start of 100, a current start of 102 and an mLen of 2 give 4.
    mLen = mStartJoined[index] ? mStart - start + mLen : mStartLength[index];
    mStart = start;
}

void StringStack::rewindTerminate() {
    forgetIntegerHere();
    // Written while mStart still points at the current text, which is thereby dropped; rewind then
    // returns to the pushed one.
    mBuffer[mStart] = '\0';
    mLen = 0;
    rewind();
}

U32 StringStack::compare() {
    writeDeferredText();
    if (!canPopStart()) {
        return 0;
    }
    U32 oldStart = mStart;
    writeStartDigits(--mStartCount);
    mStart = mStartTable[mStartCount];
    forgetIntegerHere();
    // The pushed text needs its own NUL, as from advanceChar('\0') or pushAnyText; a joined one
    // would run on into the right-hand text. Both texts are then dropped, leaving an empty current
    // text.
    U32 equal = stringCompareNoCase(mBuffer + mStart, mBuffer + oldStart) == 0 ? 1 : 0;
    mLen = 0;
    mBuffer[mStart] = '\0';
    return equal;
}

void StringStack::getArgcArgv(StringTableEntry name, U32* argc, const char*** argv,
                              bool writeTexts) {
    *argv = mArgv;
    *argc = takeCallArguments(name, mArgv, mArgIntegers);
    // Without writeTexts some argument texts may still lack their digits, and the values in
    // mArgIntegers stand for them.
    if (writeTexts) {
        writeArgumentTexts(mArgv, mArgIntegers);
    }
}

U32 StringStack::measureCurrentText() const {
    return stringLength(mBuffer + mStart);
}

// Restores the counts directly instead of popping, so it can also leave open frames that
// canPopStart would guard. A held number is dropped unwritten, and the current text ends up empty.
void StringStack::unwind(const Mark& mark) {
    mIntegerStart = NoInteger;
    mUnwritten = Unwritten::None;
    mStart = mark.start;
    mStartCount = mark.startCount;
    mFrameCount = mark.frameCount;
    mLen = 0;
    mBuffer[mStart] = '\0';
}

char* StringStack::getReturnBuffer(U32 n) {
    writeDeferredText();
    forgetIntegerHere();
    if (n > FrameReserve) {
        if (U64(n) > ReturnReserveBytes) {
            reportOverflow("return buffer");
            n = FrameReserve;
        } else {
            if (n > mReturnSize) {
                mReturnSize = n + 2048;
            }
            // There is one large buffer, so the next large result overwrites this one.
            return mReturnBuffer;
        }
    }
    ensureBuffer(U64(mStart) + n);
    return mBuffer + mStart;
}

char* StringStack::getArgBuffer(U32 n) {
    writeDeferredText();
    forgetIntegerHere();
    U64 end = U64(mStart) + mLen + 1 + mScratchOffset + n;
    if (!ensureBuffer(end)) {
        mScratchOffset = 0;
        return mReturnBuffer;
    }
    // Scratch pieces lie behind the current text and its NUL: with start 100, mLen 5 and no
    // offset, 16 bytes begin at 106 and the next piece at 122.
    char* result = mBuffer + mStart + mLen + 1 + mScratchOffset;
    mScratchOffset += n;
    return result;
}

namespace Con {

char* allocReturnString(U32 n) {
    return gStringStack.getReturnBuffer(n);
}

char* allocScratchString(U32 n) {
    return gStringStack.getArgBuffer(n);
}

// Uses scratch room, not the return buffer, so one converted number does not overwrite the one
// before it or the current text.
const char* intToReturnBuffer(S32 value) {
    char* buffer = allocScratchString(NumberTextBytes);
    formatIntText(buffer, value);
    return buffer;
}

const char* floatToReturnBuffer(F32 value) {
    char* buffer = allocScratchString(NumberTextBytes);
    formatFloatText(buffer, double(value));
    return buffer;
}

} // namespace Con
