// The object-text reader: a small lexer and one function per rule of the declaration
// grammar, building and registering the objects as it goes and deleting them on an error.
#include "console/objectTextReader.h"

#include "console/declaredObjects.h"
#include "console/scriptEscapes.h"
#include "console/simDatablock.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/formatTemp.h"

#include <cctype>

namespace {

// Turns object text into registered objects in a single pass, with one token of lookahead. The
// lexer leaves the current token in mToken and its text in mText; each grammar rule starts on its
// first token and leaves the one after its last. Objects are made while parsing, so those already
// registered are tracked in mCreated until the whole text is accepted. The first error is logged,
// stops the lexer, and makes the rules return false up to read(), which deletes what was tracked.
bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// The cast matters where char is signed: a byte above 127 would reach isalnum as a negative
// number, which is undefined.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters next() returns as Punct. One that starts no token and is not listed here, such as
// a comma, becomes Bad.
bool isPunct(char c) {
    switch (c) {
    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
    case '=':
    case ';':
        return true;
    default:
        return false;
    }
}

// The keyword arrives as an ordinary Ident, so the rules ask here to tell a child declaration from
// a field. The match is case-sensitive.
bool isNew(const std::string& text) {
    return text == "new";
}

} // namespace

// An empty text, or one of blanks and comments alone, succeeds with no top-level objects. The
// source name is kept as a pointer, so it must stay valid throughout the read.
bool ObjectTextReader::read(const char* text, U32 length, const char* sourceName) {
    mPosition = text;
    mEnd = text + length;
    mSourceName = sourceName ? sourceName : "";
    mLine = 1;
    mFailed = false;
    mCreated.clear();
    mTopLevel.clear();
    // Loads the first token, since the rules expect the current one to be read already.
    next();
    while (mToken != Token::End) {
        if (!parseDeclaration(nullptr, 0) || !expect(';', "\";\" after a declaration")) {
            discardCreated();
            return false;
        }
    }
    // Drops the tracking only; the objects stay registered and the top-level ones remain listed in
    // mTopLevel.
    mCreated.clear();
    return true;
}

// ---- Lexing --------------------------------------------------------------------------------

void ObjectTextReader::skipBlanks() {
    while (mPosition < mEnd) {
        const char c = *mPosition;
        if (c == '\n') {
            ++mLine;
            ++mPosition;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++mPosition;
        } else if (c == '/' && mPosition + 1 < mEnd && mPosition[1] == '/') {
            // Stops at the line break without consuming it, so that the next turn of the outer
            // loop counts the line.
            while (mPosition < mEnd && *mPosition != '\n') {
                ++mPosition;
            }
        } else {
            return;
        }
    }
}

// Ident := letter-or-_ { letter | digit | _ }; Number := ["-"] digits ["." digits]
// [("e"|"E") ["+"|"-"] digits]; String := '"' { char | "\" char } '"'.
ObjectTextReader::Token ObjectTextReader::next() {
    skipBlanks();
    mText.clear();
    if (mPosition >= mEnd) {
        return mToken = Token::End;
    }
    const char* start = mPosition;
    const char c = *mPosition;
    if (isIdentStart(c)) {
        while (mPosition < mEnd && isIdentChar(*mPosition)) {
            ++mPosition;
        }
        mText.assign(start, mPosition);
        return mToken = Token::Ident;
    }
    // A sign or point starts a number only with a digit right behind it: "-5" and ".5" do, while a
    // lone "-" ends up Bad.
    if (isDigit(c) || ((c == '-' || c == '.') && mPosition + 1 < mEnd && isDigit(mPosition[1]))) {
        ++mPosition;
        while (mPosition < mEnd && (isDigit(*mPosition) || *mPosition == '.')) {
            ++mPosition;
        }
        // For "-1.5e+3" the loop above stops at "e"; the exponent letter, its sign and the digits
        // are then taken, and the text is kept as spelled.
        if (mPosition < mEnd && (*mPosition == 'e' || *mPosition == 'E')) {
            ++mPosition;
            if (mPosition < mEnd && (*mPosition == '+' || *mPosition == '-')) {
                ++mPosition;
            }
            while (mPosition < mEnd && isDigit(*mPosition)) {
                ++mPosition;
            }
        }
        mText.assign(start, mPosition);
        return mToken = Token::Number;
    }
    if (c == '"') {
        ++mPosition;
        while (mPosition < mEnd && *mPosition != '"' && *mPosition != '\0') {
            if (*mPosition == '\n') {
                ++mLine;
            }
            // A backslash takes the next character with it, so the inner quote of "a\"b" does not
            // end the string. The bound check keeps a final backslash from stepping past mEnd.
            mPosition += (*mPosition == '\\' && mPosition + 1 < mEnd) ? 2 : 1;
        }
        if (mPosition >= mEnd || *mPosition != '"') {
            return mToken = Token::Bad;
        }
        // Copied without the quotes, because the escapes are collapsed in place and the source
        // text must stay unchanged.
        mText.assign(start + 1, mPosition);
        ++mPosition;
        if (!collapseEscapeInPlace(&mText[0])) {
            return mToken = Token::Bad;
        }
        // Collapsing can shorten the text but leaves the string's size alone, so the size is cut
        // to the new NUL.
        mText.resize(std::char_traits<char>::length(mText.c_str()));
        return mToken = Token::String;
    }
    ++mPosition;
    if (isPunct(c)) {
        mText.assign(1, c);
        return mToken = Token::Punct;
    }
    return mToken = Token::Bad;
}

// Moves on only when the character matches; otherwise the token stays current, which lets callers
// use this to test for optional parts. The token kind is checked first because mText may be empty
// for other kinds.
bool ObjectTextReader::accept(char punct) {
    if (mToken != Token::Punct || mText[0] != punct) {
        return false;
    }
    next();
    return true;
}

bool ObjectTextReader::expect(char punct, const char* what) {
    return accept(punct) || fail(what);
}

// ---- Grammar -------------------------------------------------------------------------------

// declaration := "new" header [ "{" body "}" ]
bool ObjectTextReader::parseDeclaration(SimObject* enclosing, U32 depth) {
    if (mToken != Token::Ident || !isNew(mText)) {
        return fail("\"new\" expected");
    }
    // Top-level declarations have depth 0, so with MaxDepth 32 the depths 0 to 31 pass and a 33rd
    // level is refused.
    if (depth >= MaxDepth) {
        return fail("declarations nested too deep");
    }
    // Tested before the object is made. With a limit of 1, the second top-level declaration fails
    // and the first object is deleted with it.
    if (!enclosing && mMaxTopLevel != 0 && mTopLevel.size() >= mMaxTopLevel) {
        return fail("more top-level declarations than allowed");
    }
    next();
    SimObject* object = parseHeader();
    if (!object) {
        return false;
    }
    const bool hasBody = accept('{');
    // Fields come before registration, as script gives them before the object is added.
    while (hasBody && mToken == Token::Ident && !isNew(mText)) {
        if (!parseAssignment(object)) {
            delete object;
            return false;
        }
    }
    if (!object->addToSim()) {
        // Fetched before the delete, as the object is needed to reach its class.
        const char* className = object->getClassRep()->className();
        delete object;
        return fail(formatTemp("registering an object of class %s failed", className));
    }
    // Tracked before its children are read, so an error inside the body also removes this object.
    mCreated.pushBack(SimObjectPtr<SimObject>(object));
    // The enclosing object was registered before its body was parsed, so its id can already be
    // used.
    if (enclosing) {
        DeclaredObjects::placeChild(object, enclosing->getId());
    } else {
        DeclaredObjects::placeAtRoot(object);
        mTopLevel.pushBack(object);
    }
    return !hasBody || parseBody(object, depth);
}

// header := Ident "(" [ Ident | String ] ")"
SimObject* ObjectTextReader::parseHeader() {
    if (mToken != Token::Ident) {
        fail("a class name expected");
        return nullptr;
    }
    // Copied because next() overwrites mText.
    const std::string className = mText;
    next();
    if (!expect('(', "\"(\" after the class name")) {
        return nullptr;
    }
    std::string name;
    if (mToken == Token::Ident || mToken == Token::String) {
        name = mText;
        next();
    }
    if (!expect(')', "\")\" after the object name")) {
        return nullptr;
    }
    // Made only once the header is complete, so a syntax error in it leaves no object to delete.
    SimObject* object = instantiate(className);
    if (object && !name.empty()) {
        object->setObjectName(name.c_str());
    }
    return object;
}

// body := { declaration ";" } "}"   (the fields were read before registration)
bool ObjectTextReader::parseBody(SimObject* object, U32 depth) {
    while (mToken == Token::Ident && isNew(mText)) {
        if (!parseDeclaration(object, depth + 1) || !expect(';', "\";\" after a declaration")) {
            return false;
        }
    }
    return expect('}', "\"}\" or a declaration expected");
}

// assignment := Ident [ "[" (Ident | Number | String) "]" ] "=" value ";"
bool ObjectTextReader::parseAssignment(SimObject* object) {
    const std::string field = mText;
    next();
    std::string index;
    // Remembered apart from the text so that list[""] passes an empty index while a plain field
    // passes null.
    const bool hasIndex = accept('[');
    if (hasIndex) {
        if (mToken != Token::Ident && mToken != Token::Number && mToken != Token::String) {
            return fail("an element index expected");
        }
        index = mText;
        next();
        if (!expect(']', "\"]\" after the element index")) {
            return false;
        }
    }
    std::string value;
    if (!expect('=', "\"=\" after the field name") || !parseValue(value) ||
        !expect(';', "\";\" after the field value")) {
        return false;
    }
    object->setFieldByName(internString(field.c_str()), hasIndex ? index.c_str() : nullptr,
                           value.c_str());
    return true;
}

// value := String | Number | Ident
bool ObjectTextReader::parseValue(std::string& value) {
    if (mToken != Token::String && mToken != Token::Number && mToken != Token::Ident) {
        return fail("a field value expected (a quoted text, a number or a word)");
    }
    // Numbers and words are passed on as text: 1.50 reaches the field as "1.50", and nothing is
    // evaluated.
    value = mText;
    next();
    return true;
}

// ---- Objects -------------------------------------------------------------------------------

SimObject* ObjectTextReader::instantiate(const std::string& className) {
    // Creates by class name first and checks the class afterwards, so a refused object must be
    // deleted here.
    ConsoleObject* created = AbstractClassRep::createByName(className.c_str());
    if (!created) {
        fail(formatTemp("no class \"%.64s\"", className.c_str()));
        return nullptr;
    }
    const AbstractClassRep* rep = created->getClassRep();
    // The filter is asked last and can only narrow the choice: it cannot admit a datablock or a
    // class outside SimObject. The cast below relies on this check.
    const bool allowed = rep->isClassOrSubclassOf(SimObject::getStaticClassRep()) &&
                         !rep->isClassOrSubclassOf(SimDataBlock::getStaticClassRep()) &&
                         (!mFilter || mFilter(rep));
    if (!allowed) {
        delete created;
        fail(formatTemp("objects of class %.64s are not accepted here", className.c_str()));
        return nullptr;
    }
    auto* object = static_cast<SimObject*>(created);
    if (!object->processArguments(0, nullptr)) {
        delete object;
        fail(formatTemp("an object of class %.64s refused to be made", className.c_str()));
        return nullptr;
    }
    object->setModStaticFields(true);
    object->setModDynamicFields(true);
    return object;
}

// Returns false so that a rule can report and leave in one statement. Later calls for the same
// read stay silent, which keeps the outer rules from logging further lines as they unwind.
bool ObjectTextReader::fail(const char* what) {
    if (mFailed) {
        return false;
    }
    mFailed = true;
    // A token the lexer could not read explains the error better than what the rule was expecting.
    if (mToken == Token::Bad) {
        what = "a malformed text, number or character";
    }
    Con::logError("ObjectTextReader: %s line %u: %s", mSourceName, mLine, what);
    // Nothing further is read once an error is reported.
    mPosition = mEnd;
    // Bad matches none of the tokens the rules look for, so their loops end.
    mToken = Token::Bad;
    return false;
}

// Children first, so a group's deletion does not leave them to it.
void ObjectTextReader::discardCreated() {
    for (U32 i = mCreated.size(); i > 0; --i) {
        // An object may be gone by the time its turn comes, so the pointer is checked before
        // deletion.
        if (SimObject* object = mCreated[i - 1].getObject()) {
            object->deleteSelf();
        }
    }
    mCreated.clear();
    mTopLevel.clear();
}
