// Completion of names on the console line: repeated presses cycle through candidates.
#include "console/consoleVariables.h"

#include "console/dictionary.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace Con {

namespace {

constexpr S32 MaxLineLength = 4096;

struct CompletionState {
    char lastLine[MaxLineLength] = {};
    S32 baseStart = 0;
    S32 baseLength = 0;
    // After "obj.": the object whose methods complete the word. Weak, since the object
    // may be deleted between two presses; the completion then finds nothing.
    bool memberCompletion = false;
    SimObjectPtr<SimObject> object;
};
CompletionState gCompletion;

bool isWordBreak(char c) {
    return c == ' ' || c == '(' || c == '.';
}

// The object named before the "." at dotPosition, back to the nearest " " or "(" or the
// start of the line, becomes the completion's object; false when the name is empty or
// names no object.
bool memberCompletionTarget(const char* line, S32 dotPosition) {
    S32 start = dotPosition;
    while (start > 0 && line[start - 1] != ' ' && line[start - 1] != '(') {
        --start;
    }
    if (start == dotPosition) {
        return false;
    }
    char name[MaxLineLength];
    memoryCopy(name, line + start, U32(dotPosition - start));
    name[dotPosition - start] = '\0';
    SimObject* object = Sim::lookupObject(name);
    if (!object) {
        return false;
    }
    gCompletion.object = object;
    return true;
}

const char* findCandidate(const char* prevText, S32 baseLength, bool forward) {
    if (gCompletion.memberCompletion) {
        SimObject* object = gCompletion.object;
        return object ? object->tabComplete(prevText, baseLength, forward) : nullptr;
    }
    if (prevText[0] == '$') {
        return gEvalState.globalVars.tabComplete(prevText, baseLength, forward);
    }
    return Namespace::global()->tabComplete(prevText, baseLength, forward);
}

// Starts a new completion at the word before the cursor; false when there is nothing to
// complete.
bool beginCompletion(const char* line, S32 cursor) {
    S32 start = cursor;
    while (start > 0 && !isWordBreak(line[start - 1])) {
        --start;
    }
    bool member = start > 0 && line[start - 1] == '.';
    if (member && !memberCompletionTarget(line, start - 1)) {
        return false;
    }
    gCompletion.memberCompletion = member;
    if (!member) {
        gCompletion.object = nullptr;
    }
    gCompletion.baseStart = start;
    gCompletion.baseLength = cursor - start;
    return true;
}

} // namespace

bool canTabComplete(const char* prevText, const char* best, const char* name,
                    S32 baseLength, bool forward) {
    if (stringCompareNoCaseN(prevText, name, U32(baseLength)) != 0) {
        return false;
    }
    if (forward) {
        return stringCompareNoCase(name, prevText) > 0 &&
               (!best || stringCompareNoCase(name, best) < 0);
    }
    if (stringLength(prevText) == U32(baseLength)) {
        return stringCompareNoCase(name, best ? best : prevText) > 0;
    }
    return stringCompareNoCase(name, prevText) < 0 &&
           (!best || stringCompareNoCase(name, best) > 0);
}

S32 completeConsoleInput(char* line, S32 cursor, S32 maxLength, bool forward) {
    if (!line || !line[0]) {
        return cursor;
    }
    maxLength = maxLength < MaxLineLength ? maxLength : MaxLineLength;
    S32 length = static_cast<S32>(stringLength(line));
    cursor = cursor < length ? cursor : length;
    if (stringCompare(line, gCompletion.lastLine) != 0 && !beginCompletion(line, cursor)) {
        return cursor;
    }
    line[cursor] = '\0';
    const char* prevText = line + gCompletion.baseStart;
    const char* candidate = findCandidate(prevText, gCompletion.baseLength, forward);
    if (!candidate) {
        return cursor;
    }
    S32 room = maxLength - gCompletion.baseStart - 1;
    S32 inserted = static_cast<S32>(stringLength(candidate));
    inserted = inserted < room ? inserted : (room > 0 ? room : 0);
    memoryCopy(line + gCompletion.baseStart, candidate, U32(inserted));
    S32 newCursor = gCompletion.baseStart + inserted;
    line[newCursor] = '\0';
    stringCopyN(gCompletion.lastLine, line, MaxLineLength - 1);
    gCompletion.lastLine[MaxLineLength - 1] = '\0';
    return newCursor;
}

} // namespace Con

const char* Dictionary::tabComplete(const char* prevText, S32 baseLength, bool forward) {
    const char* best = nullptr;
    forEachEntry([&](Entry* entry) {
        if (Con::canTabComplete(prevText, best, entry->name, baseLength, forward)) {
            best = entry->name;
        }
    });
    return best;
}
