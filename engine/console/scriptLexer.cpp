// The script scanner: skipped text, then one token by longest match. When two rules match
// the same length, the earlier rule wins: keywords and "NL", "TAB", "SPC" before names.
#include "console/scriptLexer.h"

#include "console/scriptEscapes.h"
#include "core/chunkAllocator.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

struct Word {
    const char* text;
    S32 kind;
    S32 value; // integer value or separator
};

const Word Words[] = {
    {"break", Token::Break, 0},
    {"return", Token::Return, 0},
    {"else", Token::Else, 0},
    {"while", Token::While, 0},
    {"if", Token::If, 0},
    {"for", Token::For, 0},
    {"continue", Token::Continue, 0},
    {"function", Token::Function, 0},
    {"new", Token::New, 0},
    {"datablock", Token::Datablock, 0},
    {"case", Token::Case, 0},
    {"switch", Token::Switch, 0},
    {"default", Token::Default, 0},
    {"package", Token::Package, 0},
    {"or", Token::Or, 0},
    {"true", Token::IntConst, 1},
    {"false", Token::IntConst, 0},
    {"NL", Token::Concat, '\n'},
    {"TAB", Token::Concat, '\t'},
    {"SPC", Token::Concat, ' '},
};

// Longer operators first, so the first one that matches is the longest.
const Word Operators[] = {
    {"!$=", Token::StrNotEqual, 0},
    {"<<=", Token::ShiftLeftAssign, 0},
    {">>=", Token::ShiftRightAssign, 0},
    {"==", Token::Equal, 0},
    {"!=", Token::NotEqual, 0},
    {">=", Token::GreaterEqual, 0},
    {"<=", Token::LessEqual, 0},
    {"&&", Token::AndAnd, 0},
    {"||", Token::OrOr, 0},
    {"::", Token::ColonColon, 0},
    {"--", Token::MinusMinus, 0},
    {"++", Token::PlusPlus, 0},
    {"$=", Token::StrEqual, 0},
    {"<<", Token::ShiftLeft, 0},
    {">>", Token::ShiftRight, 0},
    {"+=", Token::PlusAssign, 0},
    {"-=", Token::MinusAssign, 0},
    {"*=", Token::MulAssign, 0},
    {"/=", Token::DivAssign, 0},
    {"%=", Token::ModAssign, 0},
    {"&=", Token::AndAssign, 0},
    {"^=", Token::XorAssign, 0},
    {"|=", Token::OrAssign, 0},
    {"@", Token::Concat, 0},
};

const char SingleCharTokens[] = "?[]()+-*/<>|.!:;{},&%^~=";

bool isNameStart(U8 c) {
    return isAlphaChar(c) || c == '_';
}

bool isNameChar(U8 c) {
    return isAlnumChar(c) || c == '_';
}

bool isHexDigit(U8 c) {
    return isDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBlank(U8 c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

const Word* findWord(const char* text) {
    for (const Word& word : Words) {
        if (stringCompare(word.text, text) == 0) {
            return &word;
        }
    }
    return nullptr;
}

} // namespace

bool isScriptIdentifier(const char* text) {
    if (!text || !isNameStart(U8(text[0]))) {
        return false;
    }
    U32 length = 1;
    while (isNameChar(U8(text[length]))) {
        ++length;
    }
    return !text[length] && length < TokenBufferSize && !findWord(text);
}

// Counts the line the byte at the read position ends, if any; "\r\n" ends one line.
void ScriptScanner::countLineEnd(U32 index) {
    char c = mText[index];
    bool afterReturn = index > 0 && mText[index - 1] == '\r';
    if (c == '\r' || (c == '\n' && !afterReturn)) {
        ++mReadLine;
    }
}

// The byte at index, which lies at most one past a byte that is not the NUL. Looking
// moves the read position past it (never past the NUL).
U8 ScriptScanner::look(U32 index) {
    while (mReadPosition <= index && mText[mReadPosition]) {
        countLineEnd(mReadPosition);
        ++mReadPosition;
    }
    return static_cast<U8>(mText[index]);
}

// Skips blanks, a comment or one line end at start; false when none is there.
bool ScriptScanner::skipIgnored(U32 start) {
    U8 c = look(start);
    U32 end = start + 1;
    if (isBlank(c)) {
        while (isBlank(look(end))) {
            ++end;
        }
    } else if (c == '/' && look(start + 1) == '/') {
        while (look(end) && look(end) != '\n' && look(end) != '\r') {
            ++end;
        }
    } else if (c == '\n') {
        ++mTokenLine;
    } else if (c != '\r') {
        return false;
    }
    mPosition = end;
    return true;
}

// Moves past the token [start, end) and copies it into the token buffer. False, with an
// error, when it does not fit.
bool ScriptScanner::acceptToken(U32 start, U32 end) {
    mPosition = end;
    U32 length = end - start;
    if (length >= TokenBufferSize) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "CMDlex: Token buffer overflow: a token of %u bytes at line %d (at most "
                        "%u)",
                        length, mTokenLine, TokenBufferSize - 1);
        return false;
    }
    memoryCopy(mTokenBuffer, mText + start, length);
    mTokenBuffer[length] = '\0';
    return true;
}

S32 ScriptScanner::illegalToken(U32 start, U32 end) {
    return acceptToken(start, end) ? Token::Illegal : Token::Error;
}

// A quoted literal; an unterminated one (or one broken by a line end) leaves only its
// opening quote, as an illegal token.
S32 ScriptScanner::scanString(U32 start, TokenValue* value) {
    U8 quote = look(start);
    U32 end = start + 1;
    for (U8 c = look(end); c != quote; c = look(end)) {
        bool escaped = c == '\\' && look(end + 1) != '\n' && look(end + 1) != '\0';
        if (c == '\0' || c == '\n' || c == '\r' || (c == '\\' && !escaped)) {
            return illegalToken(start, start + 1);
        }
        end += escaped ? 2 : 1;
    }
    if (!acceptToken(start, end + 1)) {
        return Token::Error;
    }
    char* body = mTokenBuffer + 1;
    body[end - start - 1] = '\0';
    if (!collapseEscapeInPlace(body)) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "CMDlex: bad escape sequence in a string at line %d", mTokenLine);
        return Token::Error;
    }
    U32 size = stringLength(body) + 1;
    char* copy = static_cast<char*>(mArena.allocate(size));
    memoryCopy(copy, body, size);
    value->text = copy;
    return quote == '"' ? Token::StrConst : Token::TagStrConst;
}

// Keywords, "true", "false", "NL", "TAB", "SPC" and identifiers.
S32 ScriptScanner::scanWord(U32 start, TokenValue* value) {
    U32 end = start + 1;
    while (isNameChar(look(end))) {
        ++end;
    }
    bool switchText =
        end - start == 6 && stringCompareN(mText + start, "switch", 6) == 0 && look(end) == '$';
    if (!acceptToken(start, switchText ? end + 1 : end)) {
        return Token::Error;
    }
    if (switchText) {
        return Token::SwitchStr;
    }
    if (const Word* word = findWord(mTokenBuffer)) {
        value->intValue = word->value;
        value->op = word->kind == Token::Concat ? word->value : word->kind;
        return word->kind;
    }
    value->text = internString(mTokenBuffer, false);
    return Token::Ident;
}

// The end of an exponent ("e" or "E", optional sign, digits) at index, or index itself.
U32 ScriptScanner::exponentEnd(U32 index) {
    if (look(index) != 'e' && look(index) != 'E') {
        return index;
    }
    U32 end = index + 1;
    if (look(end) == '+' || look(end) == '-') {
        ++end;
    }
    if (!isDigitChar(look(end))) {
        return index;
    }
    while (isDigitChar(look(end))) {
        ++end;
    }
    return end;
}

S32 ScriptScanner::scanHexNumber(U32 start, TokenValue* value) {
    U32 end = start + 2;
    while (isHexDigit(look(end))) {
        ++end;
    }
    if (!acceptToken(start, end)) {
        return Token::Error;
    }
    U32 number = stringToUnsigned(mTokenBuffer, nullptr, 16);
    value->intValue = static_cast<S32>(number);
    return Token::IntConst;
}

// Decimal integers and floats; an integer too large for S32 becomes a float.
S32 ScriptScanner::scanNumber(U32 start, TokenValue* value) {
    if (look(start) == '0' && (look(start + 1) == 'x' || look(start + 1) == 'X') &&
        isHexDigit(look(start + 2))) {
        return scanHexNumber(start, value);
    }
    U32 end = start + 1;
    while (isDigitChar(look(end))) {
        ++end;
    }
    bool isFloat = false;
    if (look(end) == '.' && isDigitChar(look(end + 1))) {
        end += 2;
        while (isDigitChar(look(end))) {
            ++end;
        }
        isFloat = true;
    }
    U32 exponent = exponentEnd(end);
    isFloat = isFloat || exponent != end;
    if (!acceptToken(start, exponent)) {
        return Token::Error;
    }
    F64 number = std::strtod(mTokenBuffer, nullptr);
    if (isFloat || number > S32_MAX) {
        value->floatValue = number;
        return Token::FloatConst;
    }
    value->intValue = static_cast<S32>(number);
    return Token::IntConst;
}

// The end of a variable name whose first letter is at index: name characters, and runs
// of colons that a name character follows.
U32 ScriptScanner::variableEnd(U32 index) {
    U32 end = index + 1;
    for (;;) {
        U32 next = end;
        while (look(next) == ':') {
            ++next;
        }
        if (!isNameChar(look(next))) {
            return end;
        }
        end = next + 1;
    }
}

// "$" or "%" and a name: a variable; and digits and then a name: illegal. Returns 0 for
// anything else, which is an operator or illegal.
S32 ScriptScanner::scanSigil(U32 start, TokenValue* value) {
    U8 next = look(start + 1);
    if (isNameStart(next)) {
        if (!acceptToken(start, variableEnd(start + 1))) {
            return Token::Error;
        }
        value->text = internString(mTokenBuffer, false);
        return Token::Var;
    }
    if (!isDigitChar(next)) {
        return 0;
    }
    U32 end = start + 1;
    while (isDigitChar(look(end))) {
        ++end;
    }
    if (!isNameStart(look(end))) {
        return 0;
    }
    while (isNameChar(look(end))) {
        ++end;
    }
    return illegalToken(start, end);
}

// Compares byte by byte and stops at the first difference, as the scanner reads.
bool ScriptScanner::matchesAt(U32 start, const char* text) {
    for (U32 i = 0; text[i]; ++i) {
        if (look(start + i) != static_cast<U8>(text[i])) {
            return false;
        }
    }
    return true;
}

S32 ScriptScanner::scanOperator(U32 start, TokenValue* value) {
    for (const Word& op : Operators) {
        if (matchesAt(start, op.text)) {
            acceptToken(start, start + stringLength(op.text));
            value->op = op.kind == Token::Concat ? op.value : op.kind;
            return op.kind;
        }
    }
    U8 c = look(start);
    if (!stringFindChar(SingleCharTokens, static_cast<char>(c))) {
        return illegalToken(start, start + 1);
    }
    acceptToken(start, start + 1);
    value->op = c;
    return c;
}

S32 ScriptScanner::scanToken(U32 start, TokenValue* value) {
    U8 c = look(start);
    if (c == '"' || c == '\'') {
        return scanString(start, value);
    }
    if (isNameStart(c)) {
        return scanWord(start, value);
    }
    if (isDigitChar(c)) {
        return scanNumber(start, value);
    }
    if (c == '$' || c == '%') {
        if (S32 kind = scanSigil(start, value)) {
            return kind;
        }
    }
    return scanOperator(start, value);
}

ScriptScanner::ScriptScanner(ChunkAllocator& arena) : mArena(arena) {}

void ScriptScanner::setScanInput(const char* text, const char* fileName) {
    mText = text ? text : "";
    mFileName = fileName;
    mPosition = 0;
    mReadPosition = 0;
    mTokenLine = 1;
    mReadLine = 1;
}

S32 ScriptScanner::CMDlex(TokenValue* value) {
    *value = TokenValue();
    while (skipIgnored(mPosition)) {
    }
    value->line = mTokenLine;
    U32 start = mPosition;
    if (look(start) == '\0') {
        return Token::End;
    }
    return scanToken(start, value);
}
