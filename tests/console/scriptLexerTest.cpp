// The script lexer: token rules and their priorities, values, line counting and the
// token size limit.
#include "console/scriptLexer.h"

#include "console/scriptEscapes.h"
#include "core/chunkAllocator.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One scanner for the tests, its string literals in an arena emptied after each test.
ChunkAllocator& arena() {
    static ChunkAllocator testArena(4096);
    return testArena;
}

ScriptScanner& scanner() {
    // The initializer calls arena(), so the arena is constructed before the scanner and destroyed
    // after it. The scanner keeps its state between tests, so a test starts with setScanInput() to
    // replace the text left by the one before.
    static ScriptScanner testScanner(arena());
    return testScanner;
}

struct KindText {
    S32 kind;
    const char* text;
};

// Kinds with one fixed spelling, found by kind in render(). A list of these separated by single
// blanks therefore renders back to its own source. Concat is absent because its text depends on
// the token's value.
const KindText FixedTokens[] = {
    {Token::Break, "break"},       {Token::Return, "return"},    {Token::Else, "else"},
    {Token::While, "while"},       {Token::If, "if"},            {Token::For, "for"},
    {Token::Continue, "continue"}, {Token::Function, "function"}, {Token::New, "new"},
    {Token::Datablock, "datablock"}, {Token::Case, "case"},      {Token::Switch, "switch"},
    {Token::SwitchStr, "switch$"}, {Token::Default, "default"},  {Token::Package, "package"},
    {Token::Or, "or"},             {Token::Equal, "=="},         {Token::NotEqual, "!="},
    {Token::GreaterEqual, ">="},   {Token::LessEqual, "<="},     {Token::AndAnd, "&&"},
    {Token::OrOr, "||"},           {Token::ColonColon, "::"},    {Token::MinusMinus, "--"},
    {Token::PlusPlus, "++"},       {Token::StrEqual, "$="},      {Token::StrNotEqual, "!$="},
    {Token::ShiftLeft, "<<"},      {Token::ShiftRight, ">>"},    {Token::PlusAssign, "+="},
    {Token::MinusAssign, "-="},    {Token::MulAssign, "*="},     {Token::DivAssign, "/="},
    {Token::ModAssign, "%="},      {Token::AndAssign, "&="},     {Token::XorAssign, "^="},
    {Token::OrAssign, "|="},       {Token::ShiftLeftAssign, "<<="},
    {Token::ShiftRightAssign, ">>="},
};

std::string escaped(const char* text) {
    std::vector<char> buffer(std::string(text).size() * 4 + 1);
    expandEscape(buffer.data(), text, -1);
    return buffer.data();
}

// Gives a token as readable text: a prefix and the value for kinds that carry one, the table's
// spelling for fixed kinds, and the character itself for the rest. Strings go through escaped(),
// so control bytes show up in the expected texts.
std::string render(S32 kind, const TokenValue& value) {
    char number[64];
    switch (kind) {
    case Token::Ident: return std::string("id:") + value.text;
    case Token::Var: return std::string("var:") + value.text;
    case Token::StrConst: return "str:" + escaped(value.text);
    case Token::TagStrConst: return "tag:" + escaped(value.text);
    case Token::Illegal: return "illegal";
    case Token::Error: return "error";
    case Token::IntConst:
        std::snprintf(number, sizeof(number), "int:%d", value.intValue);
        return number;
    case Token::FloatConst:
        std::snprintf(number, sizeof(number), "float:%g", value.floatValue);
        return number;
    case Token::Concat:
        // Four spellings share the Concat kind and differ in op: a line feed for NL, a tab for
        // TAB, a blank for SPC. Whatever else op holds is shown as cat:@.
        return value.op == '\n' ? "cat:NL"
               : value.op == '\t' ? "cat:TAB"
               : value.op == ' ' ? "cat:SPC"
                                 : "cat:@";
    default: break;
    }
    for (const KindText& fixed : FixedTokens) {
        if (fixed.kind == kind) {
            return fixed.text;
        }
    }
    // What is left must be a single character whose kind is its character code, repeated in op: a
    // plus arrives as 43. A named token kind of 256 or above that is missing from FixedTokens
    // fails here.
    EXPECT_LT(kind, 256) << "unnamed token kind";
    EXPECT_EQ(value.op, kind);
    return std::string(1, static_cast<char>(kind));
}

// The tokens of source, rendered and separated by blanks, up to the end or an error.
std::string tokensOf(const char* source) {
    scanner().setScanInput(source, "lexer.cs");
    std::string out;
    TokenValue value;
    // End is not rendered, so blank source gives an empty string. Without an error the loop leaves
    // the scanner at the end of the text, which the line counting test relies on.
    for (S32 kind = scanner().CMDlex(&value); kind != Token::End; kind = scanner().CMDlex(&value)) {
        out += (out.empty() ? "" : " ") + render(kind, value);
        // Tokens behind an error are not read: the source with the bad escape \cz gives just
        // "error", without an id:b for the name after it.
        if (kind == Token::Error) {
            break;
        }
    }
    return out;
}

class ScriptLexer : public testing::Test {
protected:
    void TearDown() override { arena().freeBlocks(); }
};

} // namespace

TEST_F(ScriptLexer, SplitsTextIntoTokens) {
    struct Case { const char* source; const char* tokens; };
    // A token takes as many characters as still fit its rule and leaves the rest: "1." is an
    // integer and a dot because no digit follows, and "1.5e+" is 1.5, the name e and a plus.
    // 0xFFFFFFFF keeps its 32 bits and reads as -1, while decimal 2147483648 exceeds S32 and
    // becomes a float. A string cut off by a line end gives one illegal token for its quote, and
    // scanning resumes right behind that quote.
    const Case cases[] = {
        // Numbers and member access.
        {"a.b", "id:a . id:b"},
        {"1.5", "float:1.5"},
        {"1.", "int:1 ."},
        {"x.5", "id:x . int:5"},
        {".5", ". int:5"},
        {"1.5.3", "float:1.5 . int:3"},
        {"2e3 1.0E-4 7e+1", "float:2000 float:0.0001 float:70"},
        {"1e 1.5e+", "int:1 id:e float:1.5 id:e +"},
        {"0x1F 0XfF 0x", "int:31 int:255 int:0 id:x"},
        {"0xFFFFFFFF 007", "int:-1 int:7"},
        {"2147483647 2147483648", "int:2147483647 float:2.14748e+09"},
        {"12abc", "int:12 id:abc"},
        // Variables.
        {"$a:", "var:$a :"},
        {"$a:b", "var:$a:b"},
        {"$a::b %obj:x", "var:$a::b var:%obj:x"},
        {"$a:: %b:", "var:$a :: var:%b :"},
        {"$_x1", "var:$_x1"},
        {"a%b", "id:a var:%b"},
        {"$ 1", "illegal int:1"},
        {"$1abc %1a", "illegal illegal"},
        {"$1 %1", "illegal int:1 % int:1"},
        // Keywords are case-sensitive and win over names of the same length.
        {"switch$", "switch$"},
        {"switch $x", "switch var:$x"},
        {"switch$x", "switch$ id:x"},
        {"true false trueish", "int:1 int:0 id:trueish"},
        {"NL TAB SPC @ nl NLx", "cat:NL cat:TAB cat:SPC cat:@ id:nl id:NLx"},
        {"if else while for continue function new datablock case default package or return",
         "if else while for continue function new datablock case default package or return"},
        // Operators: the longest wins.
        {"!$=", "!$="},
        {"!$x", "! var:$x"},
        {"== != >= <= && || :: -- ++ $= << >> += -= *= /= %= &= ^= |= <<= >>=",
         "== != >= <= && || :: -- ++ $= << >> += -= *= /= %= &= ^= |= <<= >>="},
        {"? [ ] ( ) + - * / < > | . ! : ; { } , & % ^ ~ =",
         "? [ ] ( ) + - * / < > | . ! : ; { } , & % ^ ~ ="},
        {"a>>=b<<c", "id:a >>= id:b << id:c"},
        {"a===b", "id:a == = id:b"},
        // Comments run to the end of the line; there are no block comments.
        {"a//b", "id:a"},
        {"a/ /b", "id:a / / id:b"},
        {"a /* b */", "id:a / * id:b * /"},
        {"a // x\nb", "id:a id:b"},
        // Strings.
        {"\"abc\" 'abc'", "str:abc tag:abc"},
        {"\"a\\\"b\" 'it\\'s'", "str:a\\\"b tag:it\\'s"},
        {"\"\\c0abc\"", "str:\\c1\\c0abc"},
        {"\"x\\c0\"", "str:x\\c0"},
        {"\"\"", "str:"},
        {"\"abc", "illegal id:abc"},
        {"\"a\nb\"", "illegal id:a id:b illegal"},
        {"\"a\rb\"", "illegal id:a id:b illegal"},
        {"\"a\\\nb\"", "illegal id:a illegal id:b illegal"},
        {"\"a\\cz\" b", "error"},
        // Anything else is illegal, one byte at a time.
        {"# \x80 `", "illegal illegal illegal"},
        {" \t\v\f\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tokensOf(c.source), c.tokens);
    }
    // A keyword in another case is a name, spelled as the string table first interned it
    // (other tests of this program intern other spellings of "break").
    EXPECT_EQ(tokensOf("Break break breaks"),
              std::string("id:") + internString("Break") + " break id:breaks");
}

TEST_F(ScriptLexer, InternsNamesIgnoringCase) {
    scanner().setScanInput("Foo fOO $Bar $bar", nullptr);
    TokenValue values[4];
    for (TokenValue& value : values) {
        scanner().CMDlex(&value);
    }
    // These compare addresses, not characters: spellings that differ in case share one interned
    // string.
    EXPECT_EQ(values[0].text, values[1].text);
    EXPECT_EQ(values[2].text, values[3].text);
    EXPECT_NE(values[0].text, values[2].text);
}

TEST_F(ScriptLexer, CountsTokenLinesAndReadLines) {
    // A carriage return alone ends a line for the reader but not for the token line.
    struct Case { const char* source; S32 tokenLine; S32 readLine; };
    // Both counts start at 1. In "a\rb\rc" the reader counts two returns and ends on 3 while the
    // token line stays at 1. A return followed by a line feed counts once for both.
    const Case cases[] = {
        {"a\nb\nc", 3, 3},
        {"a\r\nb\r\nc", 3, 3},
        {"a\rb\rc", 1, 3},
        {"a // note\r\nb", 2, 2},
        {"\n\n\n", 4, 4},
        {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
        // Scanned for its effect on the two counters; the rendered tokens are not needed.
        tokensOf(c.source);
        EXPECT_EQ(scanner().tokenLine(), c.tokenLine);
        EXPECT_EQ(scanner().readLine(), c.readLine);
    }
}

TEST_F(ScriptLexer, KeywordsCarryTheirLineAndTheReaderRunsAhead) {
    scanner().setScanInput("\n\nbreak\nx", "lines.cs");
    TokenValue value;
    EXPECT_EQ(scanner().CMDlex(&value), Token::Break);
    EXPECT_EQ(value.line, 3);
    // The byte after "break" has been read to end the word: the line feed after it.
    EXPECT_EQ(scanner().tokenLine(), 3);
    EXPECT_EQ(scanner().readLine(), 4);
    // Two line feeds, five letters and the line feed behind them make 8 bytes read, although x has
    // not been asked for yet.
    EXPECT_EQ(scanner().readPosition(), 8u);
    EXPECT_STREQ(scanner().fileName(), "lines.cs");
}

TEST_F(ScriptLexer, RefusesTokensThatDoNotFitTheTokenBuffer) {
    // The longest token that fits is one character shorter than the buffer, which leaves a byte
    // for the terminator.
    const std::string longest(TokenBufferSize - 1, 'n');
    const std::string tooLong(TokenBufferSize, 'n');
    struct Case { std::string source; const char* tokens; };
    // Each refused token is exactly TokenBufferSize characters long, one past the limit. The
    // quotes of a string and the $ of a variable count too: TokenBufferSize - 2 letters and two
    // quotes reach the full size.
    const std::vector<Case> cases = {
        {tooLong + " x", "error"},
        {"\"" + std::string(TokenBufferSize - 2, 's') + "\"", "error"},
        {"$" + longest, "error"},
        {std::string(TokenBufferSize, '7'), "error"},
        // Text that is skipped has no limit.
        {"// " + tooLong + tooLong + "\nx", "id:x"},
        {std::string(3 * TokenBufferSize, ' ') + "x", "id:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 8));
        // A new log for each case, so the count below covers the messages of that case alone.
        CapturedLog log;
        EXPECT_EQ(tokensOf(c.source.c_str()), c.tokens);
        bool refused = std::string(c.tokens) == "error";
        EXPECT_EQ(log.containing("CMDlex: Token buffer overflow").size(), refused ? 1u : 0u);
    }
    // The other side of the limit: the longest name must be accepted and arrive whole, not cut
    // short.
    scanner().setScanInput(longest.c_str(), nullptr);
    TokenValue value;
    ASSERT_EQ(scanner().CMDlex(&value), Token::Ident);
    EXPECT_EQ(std::string(value.text), longest);
}
