// The effect text parser: a scanner of names, numbers and marks that can also take a GLSL
// block whole, and one function per grammar rule.
#include "dgl/cgEffectText.h"

#include "platform/platformString.h"

#include <charconv>
#include <cstdarg>

namespace {

// Matched exactly, case included, by parseDeclaration, unlike the blend factors below.
const struct {
    const char* name;
    CgParameterType type;
} ParameterTypes[] = {
    {"float", CgParameterType::Float},         {"float2", CgParameterType::Float2},
    {"float3", CgParameterType::Float3},       {"float4", CgParameterType::Float4},
    {"float4x4", CgParameterType::Float4x4},   {"sampler2D", CgParameterType::Sampler2D},
    {"samplerCUBE", CgParameterType::SamplerCube},
};

const struct {
    const char* name;
    GLenum factor;
} BlendFactors[] = {
    {"Zero", GL_ZERO},
    {"One", GL_ONE},
    {"SrcColor", GL_SRC_COLOR},
    {"OneMinusSrcColor", GL_ONE_MINUS_SRC_COLOR},
    {"SrcAlpha", GL_SRC_ALPHA},
    {"OneMinusSrcAlpha", GL_ONE_MINUS_SRC_ALPHA},
    {"DstAlpha", GL_DST_ALPHA},
    {"OneMinusDstAlpha", GL_ONE_MINUS_DST_ALPHA},
    {"DstColor", GL_DST_COLOR},
    {"OneMinusDstColor", GL_ONE_MINUS_DST_COLOR},
};

// A Mark is one character that starts neither a name nor a number. Stray characters thus become
// tokens too, and the grammar rules refuse them with a line number.
enum class TokenKind : U8 { End, Name, Number, Mark };

// The line is the one the token starts on. The text of End is empty, so comparing it with a
// keyword or mark fails without a separate test.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    U32 line = 1;
};

bool isNameStart(char c) {
    return isAlphaChar(U8(c)) || c == '_';
}

// The character after a dot is read only once the dot is seen, so the check stays within the
// terminated text. "-.5" starts a number; a lone "-" or "." does not and becomes a mark.
bool startsNumber(const char* at) {
    const char* digits = (*at == '-' || *at == '+') ? at + 1 : at;
    return isDigitChar(U8(*digits)) || (*digits == '.' && isDigitChar(U8(digits[1])));
}

// Walks a null-terminated text, which must outlive it, with one token of lookahead. After a peek,
// mAt already stands behind the peeked token, which matters to takeBlock.
class Scanner {
public:
    explicit Scanner(const char* text) : mAt(text) {}

    // The reference is to the single stored token and shows the next one after a later scan; copy
    // what must last.
    const Token& peek() {
        if (!mPeeked) {
            mToken = scan();
            mPeeked = true;
        }
        return mToken;
    }
    // Returns a copy, so callers can keep it while scanning on. At the end of the text it yields
    // End again on each call, as scan does not move past the terminator.
    Token next() {
        peek();
        mPeeked = false;
        return mToken;
    }
    // The text between the next "{" and its matching "}"; braces in comments do not count.
    // False when no "{" comes next or the text ends first.
    bool takeBlock(std::string& body, U32& line) {
        skipSpaceAndComments();
        // Taken after the skipping, so it is the line of the "{", which is also the line on which
        // the body begins.
        line = mLine;
        // A peeked token would have been scanned out of the text already, perhaps the "{" itself,
        // so the block must be asked for straight after next().
        if (mPeeked || *mAt != '{') {
            return false;
        }
        const char* start = ++mAt;
        // The depth starts at 1 for the brace just passed: "{ a { b } }" goes 1, 2, 1, 0 and ends
        // at the last brace.
        for (U32 depth = 1; *mAt; ) {
            // Comments are stepped over but remain in the body, which is copied whole from start.
            // The loop condition must be tested again afterwards, as a comment may run to the end
            // of the text.
            if (skipComment()) {
                continue;
            }
            depth += *mAt == '{' ? 1 : 0;
            depth -= *mAt == '}' ? 1 : 0;
            if (depth == 0) {
                // Both outer braces are left out of the body; the step below takes the closing one
                // so that scanning resumes behind it.
                body.assign(start, mAt - start);
                ++mAt;
                return true;
            }
            mLine += *mAt == '\n' ? 1 : 0;
            ++mAt;
        }
        return false;
    }

private:
    Token scan() {
        // Must come before the line is recorded, or the token would carry the line of the
        // preceding blank space.
        skipSpaceAndComments();
        Token token;
        token.line = mLine;
        const char* start = mAt;
        if (*mAt == '\0') {
            return token;
        }
        if (isNameStart(*mAt)) {
            while (isAlnumChar(U8(*mAt)) || *mAt == '_') {
                ++mAt;
            }
            token.kind = TokenKind::Name;
        } else if (startsNumber(mAt)) {
            // A sign directly before a digit belongs to the number, so "1-2" scans as the two
            // numbers "1" and "-2".
            scanNumber();
            token.kind = TokenKind::Number;
        } else {
            ++mAt;
            token.kind = TokenKind::Mark;
        }
        token.text.assign(start, mAt - start);
        return token;
    }
    // Sign, digits, fraction and exponent; a trailing "f" belongs to the number.
    void scanNumber() {
        // Deliberately loose: "1.2.3" or "1e" is taken as one token, and readNumber refuses it
        // whole, so the message shows the full text.
        if (*mAt == '-' || *mAt == '+') {
            ++mAt;
        }
        while (isDigitChar(U8(*mAt)) || *mAt == '.') {
            ++mAt;
        }
        if (*mAt == 'e' || *mAt == 'E') {
            ++mAt;
            if (*mAt == '-' || *mAt == '+') {
                ++mAt;
            }
            while (isDigitChar(U8(*mAt))) {
                ++mAt;
            }
        }
        if (*mAt == 'f') {
            ++mAt;
        }
    }
    // True when it has moved past a comment. A line comment stops at its newline, which the caller
    // then counts; newlines inside a block comment are counted here.
    bool skipComment() {
        if (mAt[0] == '/' && mAt[1] == '/') {
            while (*mAt && *mAt != '\n') {
                ++mAt;
            }
            return true;
        }
        if (mAt[0] != '/' || mAt[1] != '*') {
            return false;
        }
        for (mAt += 2; *mAt && !(mAt[0] == '*' && mAt[1] == '/'); ++mAt) {
            mLine += *mAt == '\n' ? 1 : 0;
        }
        // An unclosed comment stops on the terminator; stepping two further would leave the text.
        mAt += *mAt ? 2 : 0;
        return true;
    }
    void skipSpaceAndComments() {
        while (*mAt) {
            if (isSpaceChar(U8(*mAt))) {
                mLine += *mAt == '\n' ? 1 : 0;
                ++mAt;
            } else if (!skipComment()) {
                return;
            }
        }
    }

    const char* mAt;
    // The line of mAt. With a token peeked this may be past it, so messages use the token's own
    // line.
    U32 mLine = 1;
    bool mPeeked = false;
    Token mToken;
};

// Recursive descent over the scanner's tokens, one function per rule. A rule that fails adds its
// message through fail and returns false, which the callers pass up, so parsing stops at the first
// error. Results go into mEffect as they are read; what came before an error stays there.
class Parser {
public:
    Parser(const char* text, const CgStateInfo* states, U32 stateCount, CgEffectText& effect,
           std::string& listing)
        : mScanner(text), mStates(states), mStateCount(stateCount), mEffect(effect),
          mListing(listing) {}

    // effect := { parameter | program | technique } end
    bool parseEffect() {
        // An empty text, or one of comments alone, is a valid effect with no declarations.
        while (mScanner.peek().kind != TokenKind::End) {
            if (!parseDeclaration()) {
                return false;
            }
        }
        return true;
    }

private:
    // declaration := parameterType parameter | stage program | "technique" technique
    bool parseDeclaration() {
        const Token word = mScanner.next();
        if (word.kind != TokenKind::Name) {
            return fail(word.line, "a parameter, program or technique expected, not '%s'",
                        word.text.c_str());
        }
        if (word.text == "technique") {
            return parseTechnique();
        }
        if (word.text == "vertex" || word.text == "fragment") {
            return parseProgram(word.text == "vertex" ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        }
        for (const auto& type : ParameterTypes) {
            if (word.text == type.name) {
                return parseParameter(type.type);
            }
        }
        return fail(word.line, "unknown type '%s'", word.text.c_str());
    }

    // parameter := name [ "=" initialiser ] ";"
    bool parseParameter(CgParameterType type) {
        CgParameterText parameter;
        parameter.type = type;
        // Kept before the name is consumed, so later messages point at the declaration, even if
        // its value runs over several lines.
        const U32 line = mScanner.peek().line;
        if (!expectName(parameter.name, "a parameter name")) {
            return false;
        }
        // Parameters and programs are searched separately, so a parameter may share its name with
        // a program.
        if (findParameter(parameter.name)) {
            return fail(line, "the parameter '%s' is declared twice", parameter.name.c_str());
        }
        if (mScanner.peek().text == "=") {
            // Has its own message because a sampler holds 0 numbers and the count message would
            // mislead.
            if (cgIsSampler(type)) {
                return fail(line, "the sampler '%s' takes no value", parameter.name.c_str());
            }
            if (!parseInitialiser(parameter)) {
                return false;
            }
        }
        mEffect.parameters.push_back(parameter);
        return expectMark(';', "after the parameter");
    }

    // initialiser := "=" ( number | "{" number { "," number } "}" ), as many as the type holds
    bool parseInitialiser(CgParameterText& parameter) {
        const U32 line = mScanner.next().line;
        const U32 wanted = cgValueCount(parameter.type);
        // Braces are optional for a single value: "float a = 1;" and "float a = {1};" are both
        // accepted.
        const bool list = mScanner.peek().text == "{";
        if (list) {
            mScanner.next();
        }
        U32 count = 0;
        for (;;) {
            const Token number = mScanner.next();
            // The count is tested before the number is stored, which keeps the index below wanted.
            // For "float2 a = {1, 2, 3};" the third number arrives with count 2 and is refused.
            if (number.kind != TokenKind::Number || count == wanted) {
                return fail(line, "the parameter '%s' takes %u number(s)",
                            parameter.name.c_str(), wanted);
            }
            if (!readNumber(number, parameter.values[count++])) {
                return false;
            }
            if (!list || mScanner.peek().text != ",") {
                break;
            }
            mScanner.next();
        }
        // Catches too few: "float3 a = {1, 2};" leaves the loop with count 2.
        if (count != wanted) {
            return fail(line, "the parameter '%s' takes %u number(s)", parameter.name.c_str(),
                        wanted);
        }
        return !list || expectMark('}', "after the values");
    }

    // program := "program" name "{" GLSL text with balanced braces "}"
    bool parseProgram(GLenum stage) {
        CgProgramText program;
        program.stage = stage;
        const Token word = mScanner.next();
        if (word.text != "program") {
            return fail(word.line, "'program' expected after the stage");
        }
        if (!expectName(program.name, "a program name")) {
            return false;
        }
        // The stage plays no part in this search, so a vertex and a fragment program cannot share
        // a name.
        if (findProgram(program.name) >= 0) {
            return fail(word.line, "the program '%s' is declared twice", program.name.c_str());
        }
        // Must directly follow expectName, which leaves no token peeked; a peek in between would
        // make takeBlock fail.
        if (!mScanner.takeBlock(program.source, program.line)) {
            return fail(word.line, "the program '%s' has no closed {} block", program.name.c_str());
        }
        mEffect.programs.push_back(program);
        return true;
    }

    // technique := name "{" { "pass" pass } "}"
    bool parseTechnique() {
        CgTechniqueText technique;
        if (!expectName(technique.name, "a technique name") ||
            !expectMark('{', "to open the technique")) {
            return false;
        }
        // A technique without passes is accepted. Anything other than "pass" ends the loop and
        // must then be the closing brace.
        while (mScanner.peek().text == "pass") {
            mScanner.next();
            if (!parsePass(technique)) {
                return false;
            }
        }
        mEffect.techniques.push_back(technique);
        return expectMark('}', "to close the technique");
    }

    // pass := [ name ] "{" { stateAssignment } "}"
    bool parsePass(CgTechniqueText& technique) {
        CgPassText pass;
        // The name is optional; with "{" next, no token is taken and the pass goes on without one.
        if (mScanner.peek().kind == TokenKind::Name) {
            pass.name = mScanner.next().text;
        }
        if (!expectMark('{', "to open the pass")) {
            return false;
        }
        while (mScanner.peek().kind == TokenKind::Name) {
            if (!parseStateAssignment(pass)) {
                return false;
            }
        }
        technique.passes.push_back(pass);
        return expectMark('}', "to close the pass");
    }

    // stateAssignment := stateName "=" stateValue ";"
    bool parseStateAssignment(CgPassText& pass) {
        const Token name = mScanner.next();
        const CgStateInfo* state = findState(name.text);
        if (!state) {
            return fail(name.line, "unknown state '%s'", name.text.c_str());
        }
        CgStateAssignment assignment;
        // Points into the caller's state table, so that table must live as long as the effect.
        assignment.state = state;
        if (!expectMark('=', "after the state name") || !parseStateValue(assignment)) {
            return false;
        }
        // Assignments keep the order of the text, and a state named twice is stored twice.
        pass.states.push_back(assignment);
        return expectMark(';', "after the state value");
    }

    // stateValue := programName | "true" | "false" | "{" factor "," factor "}"
    bool parseStateValue(CgStateAssignment& assignment) {
        const CgStateInfo& state = *assignment.state;
        switch (state.kind) {
        case CgStateKind::VertexProgram:
        case CgStateKind::FragmentProgram:
            return parseProgramValue(assignment);
        case CgStateKind::Capability:
        case CgStateKind::DepthMask:
            return parseBool(assignment.enable);
        case CgStateKind::BlendFunc:
            // The chain stops at the first failure, so tokens are read in grammar order and one
            // message is added.
            return expectMark('{', "to open the blend factors") &&
                   parseFactor(assignment.factors[0]) && expectMark(',', "between the factors") &&
                   parseFactor(assignment.factors[1]) && expectMark('}', "after the factors");
        }
        return false;
    }

    // Searches the programs read so far, hence a program must stand above the pass that uses it.
    bool parseProgramValue(CgStateAssignment& assignment) {
        const Token name = mScanner.next();
        const S32 index = findProgram(name.text);
        const GLenum stage = assignment.state->kind == CgStateKind::VertexProgram
                                 ? GL_VERTEX_SHADER
                                 : GL_FRAGMENT_SHADER;
        // The index test has to come first, since findProgram returns -1 for an unknown name. A
        // program of the wrong stage gets the same message as a missing one.
        if (index < 0 || mEffect.programs[index].stage != stage) {
            return fail(name.line, "no %s program '%s' is declared before the pass",
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", name.text.c_str());
        }
        // An index, not a pointer, as later programs are still appended and may move the stored
        // ones.
        assignment.program = U32(index);
        return true;
    }

    bool parseBool(bool& value) {
        const Token word = mScanner.next();
        // Compared with case, so "True" is refused, although state names and blend factors ignore
        // case.
        if (word.text != "true" && word.text != "false") {
            return fail(word.line, "true or false expected, not '%s'", word.text.c_str());
        }
        value = word.text == "true";
        return true;
    }

    bool parseFactor(GLenum& factor) {
        const Token word = mScanner.next();
        for (const auto& known : BlendFactors) {
            // Case is ignored: "srcalpha" gives GL_SRC_ALPHA.
            if (stringCompareNoCase(word.text.c_str(), known.name) == 0) {
                factor = known.factor;
                return true;
            }
        }
        return fail(word.line, "unknown blend factor '%s'", word.text.c_str());
    }

    bool readNumber(const Token& number, F32& value) {
        // std::from_chars takes no leading "+", nor does it know the "f" ending, so both are cut
        // off: "+1.5f" is read as "1.5".
        const char* begin = number.text.c_str() + (number.text[0] == '+' ? 1 : 0);
        const char* end = number.text.c_str() + number.text.size();
        end -= number.text.back() == 'f' ? 1 : 0;
        const std::from_chars_result read = std::from_chars(begin, end, value);
        // The whole text must be used up: "1.2.3" stops at the second dot and is refused. A value
        // out of range for F32, such as 1e99, is refused through the error code.
        if (read.ec != std::errc() || read.ptr != end) {
            return fail(number.line, "'%s' is not a number", number.text.c_str());
        }
        return true;
    }

    bool expectName(std::string& name, const char* what) {
        const Token word = mScanner.next();
        if (word.kind != TokenKind::Name) {
            return fail(word.line, "%s expected, not '%s'", what, word.text.c_str());
        }
        name = word.text;
        return true;
    }

    bool expectMark(char mark, const char* where) {
        const Token token = mScanner.next();
        if (token.kind != TokenKind::Mark || token.text[0] != mark) {
            // End has an empty text, so it is spelled out for the message.
            return fail(token.line, "'%c' expected %s, not '%s'", mark, where,
                        token.kind == TokenKind::End ? "the end" : token.text.c_str());
        }
        return true;
    }

    // Ignores case, unlike the searches for parameters and programs. The pointer is into the
    // caller's table, not a copy.
    const CgStateInfo* findState(const std::string& name) const {
        for (U32 i = 0; i < mStateCount; ++i) {
            if (stringCompareNoCase(name.c_str(), mStates[i].name) == 0) {
                return &mStates[i];
            }
        }
        return nullptr;
    }
    // The pointer is good until the next parameter is added; the caller just tests it for null.
    const CgParameterText* findParameter(const std::string& name) const {
        for (const CgParameterText& parameter : mEffect.parameters) {
            if (parameter.name == name) {
                return &parameter;
            }
        }
        return nullptr;
    }
    S32 findProgram(const std::string& name) const {
        for (U32 i = 0; i < mEffect.programs.size(); ++i) {
            if (mEffect.programs[i].name == name) {
                return S32(i);
            }
        }
        return -1;
    }

    // Returns false so that a rule can report and leave in one statement. The attribute's
    // positions are 3 and 4 because the hidden this argument counts as the first.
    bool fail(U32 line, const char* format, ...) ENV_PRINTF_FORMAT(3, 4) {
        char message[512];
        va_list arguments;
        va_start(arguments, format);
        formatBufferV(message, sizeof(message), format, arguments);
        va_end(arguments);
        // Room for a full message plus "line ", up to ten digits, the colon and the newline.
        char text[600];
        formatBuffer(text, sizeof(text), "line %u: %s\n", line, message);
        mListing += text;
        return false;
    }

    Scanner mScanner;
    // Borrowed from the caller, along with the effect and listing references below.
    const CgStateInfo* mStates;
    U32 mStateCount;
    CgEffectText& mEffect;
    std::string& mListing;
};

} // namespace

// Tells parseInitialiser how many numbers to demand, so a new parameter type needs its count here
// and its name in ParameterTypes.
U32 cgValueCount(CgParameterType type) {
    switch (type) {
    case CgParameterType::Float:
        return 1;
    case CgParameterType::Float2:
        return 2;
    case CgParameterType::Float3:
        return 3;
    case CgParameterType::Float4:
        return 4;
    case CgParameterType::Float4x4:
        return 16;
    case CgParameterType::Sampler2D:
    case CgParameterType::SamplerCube:
        return 0;
    }
    return 0;
}

bool cgIsSampler(CgParameterType type) {
    return type == CgParameterType::Sampler2D || type == CgParameterType::SamplerCube;
}

// The effect is emptied first, but messages are appended to what the listing already holds. A null
// text counts as empty and succeeds. After false the effect may be partly filled, so use it only
// on true.
bool cgParseEffectText(const char* text, const CgStateInfo* states, U32 stateCount,
                       CgEffectText& effect, std::string& listing) {
    effect = CgEffectText();
    Parser parser(text ? text : "", states, stateCount, effect, listing);
    return parser.parseEffect();
}
