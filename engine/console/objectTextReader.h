// Reading object text without running it as script: only declarations such as
//     new Class(name) { field = "text"; list[2] = "text"; new Child() { ... }; };
// are accepted, so a text from outside (the clipboard, a pasted file) can make objects and
// set their fields but can call nothing and evaluate no expression.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "platform/types.h"

#include <functional>
#include <string>

class AbstractClassRep;

class ObjectTextReader {
public:
    // Whether objects of a class may be made; an empty filter accepts every SimObject
    // class that is no datablock.
    using ClassFilter = std::function<bool(const AbstractClassRep*)>;
    // Declarations nested deeper than this are refused.
    static constexpr U32 MaxDepth = 32;

    // maxTopLevel limits the top-level declarations (0: no limit); a text with more is
    // refused whole.
    explicit ObjectTextReader(ClassFilter filter = ClassFilter(), U32 maxTopLevel = 0)
        : mFilter(std::move(filter)), mMaxTopLevel(maxTopLevel) {}

    // Makes every object the text declares. Each is named, given its fields, registered and
    // placed as script would (a top-level object in "$instantGroup", a child in its
    // enclosing group or set). On any error the objects made so far are deleted again and
    // one line names the source and the line; false then.
    bool read(const char* text, U32 length, const char* sourceName);
    // The top-level objects of the last read that succeeded.
    const Vector<SimObject*>& topLevel() const { return mTopLevel; }

private:
    enum class Token : U8 { End, Ident, Number, String, Punct, Bad };

    // Lexing
    void skipBlanks();
    Token next();
    bool accept(char punct);
    bool expect(char punct, const char* what);

    // Grammar rules
    bool parseDeclaration(SimObject* enclosing, U32 depth);
    SimObject* parseHeader();
    bool parseBody(SimObject* object, U32 depth);
    bool parseAssignment(SimObject* object);
    bool parseValue(std::string& value);

    SimObject* instantiate(const std::string& className);
    bool fail(const char* what);
    void discardCreated();

    ClassFilter mFilter;
    U32 mMaxTopLevel = 0;
    const char* mPosition = nullptr;
    const char* mEnd = nullptr;
    const char* mSourceName = "";
    U32 mLine = 1;
    bool mFailed = false;
    Token mToken = Token::End;
    std::string mText;
    Vector<SimObjectPtr<SimObject>> mCreated;
    Vector<SimObject*> mTopLevel;
};
