// Reading compiled script files: the whole file is read and checked (compiledFile.h)
// before any of it becomes a unit's code.
#include "console/codeBlock.h"

#include "console/compiledFile.h"
#include "core/log.h"
#include "core/stream.h"
#include "core/streamToEnd.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdarg>

// The tables and code of a compiled file; frees what it still holds.
struct CompiledImage {
    CompiledImage() = default;
    // A refused file leaves through here with whatever had been allocated by then. After a
    // successful load takeCompiledImage has nulled the pointers, so the unit keeps its buffers.
    ~CompiledImage() {
        memoryFree(globalStrings);
        memoryFree(functionStrings);
        memoryFree(globalFloats);
        memoryFree(functionFloats);
        memoryFree(code);
    }
    // A copy would own the same buffers and free them a second time.
    CompiledImage(const CompiledImage&) = delete;
    CompiledImage& operator=(const CompiledImage&) = delete;

    char* globalStrings = nullptr;
    U32 globalStringsSize = 0;
    char* functionStrings = nullptr;
    U32 functionStringsSize = 0;
    F64* globalFloats = nullptr;
    U32 globalFloatCount = 0;
    F64* functionFloats = nullptr;
    U32 functionFloatCount = 0;
    CodeWord* code = nullptr; // codeSize words, then the line table's 2 × lineCount
    U32 codeSize = 0;
    U32 lineCount = 0;
};

namespace {

// Identifiers are interned without regard to case, as the compiler found them, except the
// text "break": the compiler keeps that word's own spelling where it stands as a value, and
// an identifier that reads "break" is that same entry (only one entry is spelt exactly so).
StringTableEntry internIdentifier(const char* text) {
    return internString(text, stringCompare(text, "break") == 0);
}

constexpr U32 FloatBytes = 8;
constexpr U32 LinePairBytes = 8;
// An identifier entry's offset and reference count.
constexpr U32 IdentifierEntryBytes = 8;
// Larger than the 96 bytes of CompiledCodeMap's message, so readCode can pass that message on
// whole.
constexpr U32 ProblemSize = 160;

// Little-endian fields of a file held in memory; a read that does not fit fails.
class FileReader {
public:
    FileReader(const U8* data, U32 sizeBytes) : mData(data), mSize(sizeBytes) {}

    // Cannot wrap below zero: each read checks the bytes left before it moves mAt, so mAt never
    // passes mSize.
    U32 remaining() const { return mSize - mAt; }

    bool readU8(U8* value) {
        if (remaining() < 1) {
            return false;
        }
        *value = mData[mAt++];
        return true;
    }
    bool readU32(U32* value) {
        if (remaining() < 4) {
            return false;
        }
        // Assembled byte by byte, so neither the machine's byte order nor the alignment of the
        // data matters: 22 00 00 00 in hex gives 34.
        const U8* at = mData + mAt;
        *value = U32(at[0]) | U32(at[1]) << 8 | U32(at[2]) << 16 | U32(at[3]) << 24;
        mAt += 4;
        return true;
    }
    bool readBytes(U32 count, void* destination) {
        if (remaining() < count) {
            return false;
        }
        memoryCopy(destination, mData + mAt, count);
        mAt += count;
        return true;
    }
    // A count of items that each take at least itemBytes of the rest of the file.
    bool readCount(U32 itemBytes, U32* count) {
        // The product is taken in 64 bits. A count of 0x20000000 with 8 bytes each would wrap to 0
        // in 32 bits and seem to fit any file. Callers may allocate by the count once this returns
        // true.
        return readU32(count) && U64(*count) * itemBytes <= remaining();
    }

private:
    const U8* mData;
    U32 mSize;
    U32 mAt = 0;
};

void* allocateItems(U32 count, U32 itemBytes) {
    return memoryAlloc(U64(count) * itemBytes, __FILE__, __LINE__);
}

// Reads a compiled file after its version word into an image, checking every part.
class CompiledFileParser {
public:
    CompiledFileParser(const U8* data, U32 sizeBytes, U32 version, CompiledImage& image)
        : mReader(data, sizeBytes), mVersion(version), mImage(image) {}

    bool parse() {
        if (!CompiledFile::isReadableVersion(mVersion)) {
            return fail("version %u is not read", mVersion);
        }
        // The order is the file's layout, and the chain stops at the first part that fails. Later
        // parts lean on earlier ones: the line table and the identifiers need the map readCode
        // builds, and the identifiers also need the global strings.
        return readStrings(&mImage.globalStrings, &mImage.globalStringsSize, "global strings") &&
               readFloats(&mImage.globalFloats, &mImage.globalFloatCount, "global floats") &&
               readStrings(&mImage.functionStrings, &mImage.functionStringsSize,
                           "function strings") &&
               readFloats(&mImage.functionFloats, &mImage.functionFloatCount, "function floats") &&
               readCode() && readLineTable() && readIdentifiers() && readEnd();
    }
    const char* problem() const { return mProblem; }

private:
    // Every text must end inside the table, so the table ends with a NUL.
    bool readStrings(char** strings, U32* sizeBytes, const char* which) {
        U32 size = 0;
        if (!mReader.readCount(1, &size)) {
            return fail("%s: the size does not fit the file", which);
        }
        // An empty table allocates nothing and leaves the image's pointer null and its size 0.
        if (size == 0) {
            return true;
        }
        *strings = static_cast<char*>(allocateItems(size, 1));
        *sizeBytes = size;
        // The result needs no check, since readCount has found that size bytes are left.
        mReader.readBytes(size, *strings);
        return (*strings)[size - 1] == '\0' || fail("%s: the last text has no NUL", which);
    }

    bool readFloats(F64** floats, U32* count, const char* which) {
        U32 total = 0;
        if (!mReader.readCount(FloatBytes, &total)) {
            return fail("%s: the count does not fit the file", which);
        }
        if (total == 0) {
            return true;
        }
        *floats = static_cast<F64*>(allocateItems(total, sizeof(F64)));
        *count = total;
        // Neither read in this loop can fail: readCount has made sure of 8 bytes for each float.
        for (U32 i = 0; i < total; ++i) {
            U32 low = 0;
            U32 high = 0;
            mReader.readU32(&low);
            mReader.readU32(&high);
            // The low word comes first in the file, so 0 followed by 0x3FF00000 becomes the bits
            // of 1.0.
            U64 bits = U64(high) << 32 | low;
            memoryCopy(&(*floats)[i], &bits, sizeof(bits));
        }
        return true;
    }

    bool readCode() {
        U32 codeSize = 0;
        U32 lineCount = 0;
        // For version 33 one byte is only the least a word can take, so the size test below is a
        // lower bound and readCodeWord can still run out. Ten words and two line entries need 56
        // bytes in version 34, but at least 26 in version 33.
        U32 wordBytes = mVersion == CompiledFile::Version ? 4 : 1;
        if (!mReader.readU32(&codeSize) || !mReader.readU32(&lineCount) ||
            U64(codeSize) * wordBytes + U64(lineCount) * LinePairBytes > mReader.remaining()) {
            return fail("code size %u and line count %u do not fit the file", codeSize, lineCount);
        }
        // Code and line table share one block. The 32-bit sum cannot wrap, because the test above
        // keeps codeSize + 8 * lineCount within the bytes left. The block goes into the image at
        // once, so that a later failure still frees it.
        mImage.code =
            static_cast<CodeWord*>(allocateItems(codeSize + 2 * lineCount, sizeof(CodeWord)));
        mImage.codeSize = codeSize;
        mImage.lineCount = lineCount;
        for (U32 ip = 0; ip < codeSize; ++ip) {
            if (!readCodeWord(&mImage.code[ip])) {
                return fail("the code ends early, at word %u", ip);
            }
        }
        // The map is built while the identifier words are still as stored, since it demands that
        // they be 0; readIdentifiers fills them in afterwards.
        return mMap.build(mImage.code, codeSize) || fail("%s", mMap.problem());
    }

    // Version 33 stores a word as one byte, or as the mark byte and four bytes.
    bool readCodeWord(CodeWord* word) {
        U32 value = 0;
        if (mVersion == CompiledFile::Version) {
            if (!mReader.readU32(&value)) {
                return false;
            }
            *word = value;
            return true;
        }
        U8 byte = 0;
        if (!mReader.readU8(&byte)) {
            return false;
        }
        // The byte 07 is the word 7, while FF 2C 01 00 00 is 300. A word of 255 needs the long
        // form too, as its single byte would be taken for the mark.
        if (byte != CompiledFile::WideWordMark) {
            *word = byte;
            return true;
        }
        if (!mReader.readU32(&value)) {
            return false;
        }
        *word = value;
        return true;
    }

    // Entries stand in instruction order, each at the start of an instruction.
    bool readLineTable() {
        // The pairs begin right behind the last code word, in the same block.
        CodeWord* pairs = mImage.code + mImage.codeSize;
        U32 previousIp = 0;
        for (U32 i = 0; i < mImage.lineCount; ++i) {
            U32 line = 0;
            U32 ip = 0;
            if (!mReader.readU32(&line) || !mReader.readU32(&ip)) {
                return fail("the line table ends early, at entry %u", i);
            }
            // Equal instruction indexes are accepted, smaller ones are not: 0, 4, 4, 9 passes,
            // while 4 followed by 0 is refused.
            if (!mMap.startsInstruction(ip) || ip < previousIp) {
                return fail("line entry %u names instruction %u", i, ip);
            }
            pairs[2 * i] = line;
            pairs[2 * i + 1] = ip;
            previousIp = ip;
        }
        return true;
    }

    bool readIdentifiers() {
        U32 count = 0;
        // Each entry takes at least its offset and reference count, so 100 entries need 800 bytes
        // left before the first is read.
        if (!mReader.readCount(IdentifierEntryBytes, &count)) {
            return fail("the identifier count does not fit the file");
        }
        for (U32 i = 0; i < count; ++i) {
            if (!readIdentifier(i)) {
                return false;
            }
        }
        return true;
    }

    // An offset past the global strings stands for the empty identifier.
    bool readIdentifier(U32 index) {
        U32 offset = 0;
        U32 references = 0;
        // readCount asks for 4 bytes per reference, which is why the reads in the loop below go
        // unchecked.
        if (!mReader.readU32(&offset) || !mReader.readCount(4, &references)) {
            return fail("identifier %u does not fit the file", index);
        }
        // Any offset inside the table yields a terminated text, because readStrings requires a NUL
        // as the last byte. When the table is empty, no offset is below its size and the null
        // pointer is not used.
        StringTableEntry ident = offset < mImage.globalStringsSize
                                     ? internIdentifier(mImage.globalStrings + offset)
                                     : internString("", false);
        for (U32 i = 0; i < references; ++i) {
            U32 ip = 0;
            mReader.readU32(&ip);
            // Only words the map marked as identifiers may be overwritten. An opcode, a jump
            // target or an index past the code is refused here.
            if (!mMap.namesIdentifier(ip)) {
                return fail("identifier %u is placed at %u, which names none", index, ip);
            }
            // From here on the word holds the interned name, the form a compilation for running
            // puts there directly.
            mImage.code[ip] = identWord(ident);
        }
        return true;
    }

    bool readEnd() {
        // The layout ends with the identifier table, so a single byte left over refuses the file.
        return mReader.remaining() == 0 ||
               fail("%u bytes follow the identifier table", mReader.remaining());
    }

    // Returning false lets callers write a check as "condition || fail(...)". The format is
    // argument 2 for the attribute because the hidden this pointer counts as the first.
    bool fail(const char* format, ...) ENV_PRINTF_FORMAT(2, 3) {
        va_list arguments;
        va_start(arguments, format);
        formatBufferV(mProblem, sizeof(mProblem), format, arguments);
        va_end(arguments);
        return false;
    }

    // One reading position serves all the read methods, so calling them out of order would misread
    // the file.
    FileReader mReader;
    U32 mVersion;
    // Borrowed, not owned: what has been read stays in the caller's image, also when parse fails.
    CompiledImage& mImage;
    // Filled by readCode, then asked by readLineTable and readIdentifier.
    CompiledCodeMap mMap;
    char mProblem[ProblemSize] = "";
};

} // namespace

bool CodeBlock::loadCompiled(StringTableEntry name, Stream& stream, U32 version) {
    Vector<U8> bytes;
    // The caller has already taken the version word, so the bytes read here start with the global
    // strings.
    if (!readStreamToEnd(stream, bytes)) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "CodeBlock::loadCompiled: the compiled file of %s cannot be read",
                          name ? name : "<input>");
        return false;
    }
    CompiledImage image;
    CompiledFileParser parser(bytes.data(), bytes.size(), version, image);
    // The unit is not touched until the whole file has passed, so a refused one leaves its present
    // code in place.
    if (!parser.parse()) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "CodeBlock::loadCompiled: the compiled file of %s is refused: %s",
                          name ? name : "<input>", parser.problem());
        return false;
    }
    takeCompiledImage(name, image);
    return true;
}

void CodeBlock::takeCompiledImage(StringTableEntry name, CompiledImage& image) {
    // The old code goes first, because the assignments below overwrite the pointers to it.
    releaseCode();
    setName(name);
    mGlobalStrings = image.globalStrings;
    mGlobalStringsSize = image.globalStringsSize;
    mFunctionStrings = image.functionStrings;
    mFunctionStringsSize = image.functionStringsSize;
    mGlobalFloats = image.globalFloats;
    mGlobalFloatCount = image.globalFloatCount;
    mFunctionFloats = image.functionFloats;
    mFunctionFloatCount = image.functionFloatCount;
    mCode = image.code;
    mCodeSize = image.codeSize;
    // Points into the block mCode owns, so it must never be freed on its own.
    mLineBreakPairs = mCode + mCodeSize;
    mLineBreakPairCount = image.lineCount;
    // Ownership has moved to the unit; without these nulls the image's destructor would free
    // buffers the unit now uses.
    image.globalStrings = nullptr;
    image.functionStrings = nullptr;
    image.globalFloats = nullptr;
    image.functionFloats = nullptr;
    image.code = nullptr;
    // Comes last, when the pairs and their count are in place.
    makeLineTableReady();
}
