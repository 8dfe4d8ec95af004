// The listing of a code block, for tests and for looking at what the compiler wrote.
//
//     code 13 words; global strings 5 bytes, 0 floats; function strings 4 bytes, 0 floats
//     0: OpFuncDecl f - - 1 @12 1 %a
//     8: OpLoadImmString [0] "1.5"
//     10: OpReturn
//     11: OpReturn
//     12: OpReturn
//     line 1 at 8
//
// One instruction per line: its index, name and operands. Identifiers are shown as
// written, "-" for none and "" for the empty one; jump targets as "@ip"; string constants
// as "[offset] "text"" and float constants as "[index] value" from the table in use
// (the function tables inside a function body); characters in single quotes; call types
// by name. The line table, in ready form, closes the listing.
#include "console/codeBlock.h"

#include "console/scriptEscapes.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace {

struct ConstantTables {
    const char* strings;
    U32 stringsSize;
    const F64* floats;
    U32 floatCount;
};

unsigned long long wide(CodeWord word) {
    return word;
}

const char* callTypeName(CodeWord word) {
    switch (word) {
    case CallType::Function:
        return "function";
    case CallType::Method:
        return "method";
    case CallType::Parent:
        return "parent";
    default:
        return "?";
    }
}

class Lister {
public:
    Lister(Vector<char>& out, const CodeWord* code, U32 codeSize)
        : mOut(out), mCode(code), mCodeSize(codeSize) {}

    // The instruction at ip on one line; returns the ip after it.
    U32 instruction(U32 ip, const ConstantTables& tables) {
        U32 size = instructionSize(mCode, mCodeSize, ip);
        if (size == 0) {
            putf("%u: <bad word %llu>\n", ip, wide(mCode[ip]));
            return mCodeSize;
        }
        const OpcodeInfo* info = findOpcode(mCode[ip]);
        putf("%u: %s", ip, info->name);
        U32 at = ip + 1;
        for (U32 i = 0; i < MaxOperands && info->operands[i] != OperandKind::None; ++i) {
            // A call of a function resolved at run time holds its call site in place of the
            // namespace.
            bool resolvedEntry = mCode[ip] == OpCallFunc && i == CallOperand::Namespace &&
                                 mCode[operandIp(ip, CallOperand::CallType)] == CallType::Function;
            at = resolvedEntry ? resolved(at) : operand(info->operands[i], at, tables);
        }
        put("\n");
        return ip + size;
    }

    void put(const char* text) {
        for (; *text; ++text) {
            mOut.pushBack(*text);
        }
    }

    void putf(const char* format, ...) ENV_PRINTF_FORMAT(2, 3) {
        char buffer[128];
        va_list arguments;
        va_start(arguments, format);
        formatBufferV(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        put(buffer);
    }

private:
    U32 resolved(U32 ip) {
        put(" <resolved>");
        return ip + 1;
    }

    // Writes the operand of kind at ip (with a leading blank); returns the ip after it.
    U32 operand(OperandKind kind, U32 ip, const ConstantTables& tables) {
        CodeWord word = mCode[ip];
        switch (kind) {
        case OperandKind::Ident:
            ident(wordIdent(word));
            return ip + 1;
        case OperandKind::Ip:
            putf(" @%llu", wide(word));
            return ip + 1;
        case OperandKind::FloatIndex:
            floatConstant(word, tables);
            return ip + 1;
        case OperandKind::StringOffset:
            stringConstant(word, tables);
            return ip + 1;
        case OperandKind::Char:
            character(static_cast<char>(word & 0xFF));
            return ip + 1;
        case OperandKind::CallType:
            putf(" %s", callTypeName(word));
            return ip + 1;
        case OperandKind::IdentList:
            putf(" %llu", wide(word));
            for (U32 i = 0; i < word; ++i) {
                ident(wordIdent(mCode[ip + 1 + i]));
            }
            return ip + 1 + static_cast<U32>(word);
        default:
            putf(" %llu", wide(word));
            return ip + 1;
        }
    }

    void ident(StringTableEntry name) {
        if (!name) {
            put(" -");
        } else if (!name[0]) {
            put(" \"\"");
        } else {
            put(" ");
            put(name);
        }
    }

    void floatConstant(CodeWord index, const ConstantTables& tables) {
        if (index >= tables.floatCount) {
            putf(" [%llu] <no such float>", wide(index));
            return;
        }
        putf(" [%llu] %g", wide(index), tables.floats[index]);
    }

    void stringConstant(CodeWord offset, const ConstantTables& tables) {
        putf(" [%llu]", wide(offset));
        if (offset >= tables.stringsSize) {
            put(" <no such string>");
            return;
        }
        const char* text = tables.strings + offset;
        U32 length = 0;
        while (offset + length < tables.stringsSize && text[length]) {
            ++length;
        }
        Vector<char> plain;
        plain.setSize(length + 1);
        memoryCopy(plain.data(), text, length);
        plain[length] = '\0';
        quoted(plain.data(), '"');
    }

    void character(char c) {
        char text[2] = {c, '\0'};
        quoted(text, '\'');
    }

    void quoted(const char* text, char quote) {
        Vector<char> escaped;
        escaped.setSize(stringLength(text) * 4 + 1);
        expandEscape(escaped.data(), text, -1);
        mOut.pushBack(' ');
        mOut.pushBack(quote);
        put(escaped.data());
        mOut.pushBack(quote);
    }

    Vector<char>& mOut;
    const CodeWord* mCode;
    U32 mCodeSize;
};

} // namespace

void CodeBlock::dump(Vector<char>& text) const {
    text.clear();
    Lister lister(text, mCode, mCodeSize);
    lister.putf("code %u words; global strings %u bytes, %u floats; function strings %u bytes, "
                "%u floats\n",
                mCodeSize, mGlobalStringsSize, mGlobalFloatCount, mFunctionStringsSize,
                mFunctionFloatCount);
    const ConstantTables globals = {mGlobalStrings, mGlobalStringsSize, mGlobalFloats,
                                    mGlobalFloatCount};
    const ConstantTables functions = {mFunctionStrings, mFunctionStringsSize, mFunctionFloats,
                                      mFunctionFloatCount};
    U32 functionEnd = 0;
    for (U32 ip = 0; ip < mCodeSize;) {
        U32 endIp = operandIp(ip, FuncDeclOperand::EndIp);
        if (mCode[ip] == OpFuncDecl && endIp < mCodeSize) {
            functionEnd = static_cast<U32>(mCode[endIp]);
        }
        ip = lister.instruction(ip, ip < functionEnd ? functions : globals);
    }
    for (U32 i = 0; i < mLineBreakPairCount; ++i) {
        lister.putf("line %llu at %llu\n", wide(mLineBreakPairs[2 * i] >> 8),
                    wide(mLineBreakPairs[2 * i + 1]));
    }
    text.pushBack('\0');
}
