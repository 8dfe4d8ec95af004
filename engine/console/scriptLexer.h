// The script lexer: turns script source into the tokens the parser reads, one token per
// call of CMDlex, by longest match over single bytes. Each compilation has a scanner of its
// own (console/compileJob.h).
#pragma once

#include "platform/types.h"

class ChunkAllocator;

// Token kinds. One-character tokens ("?", "[", "]", "(", ")", "+", "-", "*", "/", "<", ">",
// "|", ".", "!", ":", ";", "{", "}", ",", "&", "%", "^", "~", "=") are their own character.
namespace Token {
enum : S32 {
    Error = -1, // the scanner refused the text (bad escape, overlong token) and logged why
    End = 0,

    // Keywords; their value is the token line.
    Break = 256,
    Return,
    Else,
    While,
    If,
    For,
    Continue,
    Function,
    New,
    Datablock,
    Case,
    Switch,
    SwitchStr, // "switch$"
    Default,
    Package,
    Or,

    IntConst, // "true", "false", decimal and hexadecimal integers
    FloatConst,
    StrConst,    // double-quoted
    TagStrConst, // single-quoted
    Ident,
    Var,      // "$" or "%" and a name
    Concat,   // "@", "NL", "TAB", "SPC"; the value is the separator (0 for "@")
    TagIdent, // known to the grammar, never produced by the scanner
    Illegal,

    // Operators of two and three characters.
    Equal,            // ==
    NotEqual,         // !=
    GreaterEqual,     // >=
    LessEqual,        // <=
    AndAnd,           // &&
    OrOr,             // ||
    ColonColon,       // ::
    MinusMinus,       // --
    PlusPlus,         // ++
    StrEqual,         // $=
    StrNotEqual,      // !$=
    ShiftLeft,        // <<
    ShiftRight,       // >>
    PlusAssign,       // +=
    MinusAssign,      // -=
    MulAssign,        // *=
    DivAssign,        // /=
    ModAssign,        // %=
    AndAssign,        // &=
    XorAssign,        // ^=
    OrAssign,         // |=
    ShiftLeftAssign,  // <<=
    ShiftRightAssign, // >>=
};
} // namespace Token

// The value that comes with a token.
struct TokenValue {
    S32 line = 0;               // the token line; keywords carry it to their nodes
    S32 op = 0;                 // operators and one-character tokens: the kind; Concat: separator
    S32 intValue = 0;           // IntConst
    F64 floatValue = 0;         // FloatConst
    const char* text = nullptr; // strings: decoded copy in the scanner's arena; names: interned
};

// A token of this many bytes or more is refused.
constexpr U32 TokenBufferSize = 4096;

// True when text scans as one identifier token: not empty, no keyword, no "true", "false",
// "NL", "TAB" or "SPC". Writers of script write other names as string literals.
bool isScriptIdentifier(const char* text);

class ScriptScanner {
public:
    // Decoded string literals are copied into arena.
    explicit ScriptScanner(ChunkAllocator& arena);
    ScriptScanner(const ScriptScanner&) = delete;
    ScriptScanner& operator=(const ScriptScanner&) = delete;

    // Points the scanner at a NUL-terminated text, compiled under fileName (null for an
    // anonymous text), and starts both line counters at 1. The text must stay unchanged
    // until the parse is done.
    void setScanInput(const char* text, const char* fileName);

    // Scans the next token into *value and returns its kind: Token::End at the end of the
    // text, Token::Error when the text cannot be scanned on.
    //
    // Names are interned ignoring case. A decimal integer beyond the S32 range is a float
    // constant holding its exact value; a hexadecimal one is read as U32 (all ones beyond
    // 32 bits) and stored as its S32 bit pattern.
    S32 CMDlex(TokenValue* value);

    const char* fileName() const { return mFileName; }
    // The token line: the line of the token last scanned (every line feed between tokens
    // counts; a carriage return alone does not).
    S32 tokenLine() const { return mTokenLine; }

    // Where the scanner has read up to, for the syntax error report: the text, the index of
    // the first byte not yet read, and the count of lines ended before it (1 + every line
    // feed, carriage return or carriage return and line feed read).
    const char* text() const { return mText; }
    U32 readPosition() const { return mReadPosition; }
    S32 readLine() const { return mReadLine; }

private:
    // The steps of a scan (scriptLexer.cpp).
    void countLineEnd(U32 index);
    U8 look(U32 index);
    bool skipIgnored(U32 start);
    bool acceptToken(U32 start, U32 end);
    S32 illegalToken(U32 start, U32 end);
    S32 scanString(U32 start, TokenValue* value);
    S32 scanWord(U32 start, TokenValue* value);
    U32 exponentEnd(U32 index);
    S32 scanHexNumber(U32 start, TokenValue* value);
    S32 scanNumber(U32 start, TokenValue* value);
    U32 variableEnd(U32 index);
    S32 scanSigil(U32 start, TokenValue* value);
    bool matchesAt(U32 start, const char* text);
    S32 scanOperator(U32 start, TokenValue* value);
    S32 scanToken(U32 start, TokenValue* value);

    ChunkAllocator& mArena;
    const char* mText = "";
    const char* mFileName = nullptr;
    U32 mPosition = 0;     // start of the next token
    U32 mReadPosition = 0; // first byte not yet looked at
    S32 mTokenLine = 1;
    S32 mReadLine = 1;
    char mTokenBuffer[TokenBufferSize] = {};
};
