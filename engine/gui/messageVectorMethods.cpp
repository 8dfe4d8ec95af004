// MessageVector's script methods.
#include "gui/messageVector.h"

#include "console/callbackText.h"
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <cstdio>
#include <cstring>
#include <string>

// Exposes the message vector to script, mostly by converting the arguments and passing them on to
// the object. Method arguments start at argv[2], after the method name and the object. The store
// does not check the index in insertLine, deleteLine and getLine, so the methods here do so before
// calling them. Lines added from script carry 0 as their extra value.
ConsoleMethod(MessageVector, clear, void, 2, 2, "") {
    object->clear();
}

ConsoleMethod(MessageVector, pushBackLine, void, 4, 4, "(text, tag)") {
    object->pushBackLine(argv[2], stringToInt(argv[3]), 0);
}

ConsoleMethod(MessageVector, popBackLine, bool, 2, 2, "") {
    // Tested here because the object's popBackLine ignores an empty vector silently, while script
    // gets a log entry and false.
    if (object->getNumLines() == 0) {
        Con::logError("MessageVector::popBackLine(): underflow");
        return false;
    }
    object->popBackLine();
    return true;
}

ConsoleMethod(MessageVector, pushFrontLine, void, 3, 4, "(text [, tag])") {
    object->pushFrontLine(argv[2], argc > 3 ? stringToInt(argv[3]) : 0, 0);
}

ConsoleMethod(MessageVector, popFrontLine, bool, 2, 2, "") {
    if (object->getNumLines() == 0) {
        Con::logError("MessageVector::popFrontLine(): underflow");
        return false;
    }
    return object->popFrontLine();
}

ConsoleMethod(MessageVector, insertLine, bool, 4, 5, "(index, text [, tag])") {
    // A negative number becomes a huge unsigned one, so one comparison rejects both ends. An index
    // equal to the count is valid and appends.
    const U32 index = U32(stringToInt(argv[2]));
    if (index > object->getNumLines()) {
        return false;
    }
    object->insertLine(index, argv[3], argc > 4 ? stringToInt(argv[4]) : 0, 0);
    return true;
}

ConsoleMethod(MessageVector, deleteLine, bool, 3, 3, "(index)") {
    const U32 index = U32(stringToInt(argv[2]));
    // Unlike insertion, the count itself is refused, as no line is there to delete.
    if (index >= object->getNumLines()) {
        return false;
    }
    object->deleteLine(index);
    return true;
}

// A missing maxLines becomes -1, which selects all lines; mark-up is stripped in every case.
ConsoleMethod(MessageVector, dumpToFile, void, 3, 5, "(file [, header [, maxLines]])") {
    object->dumpToFile(argv[2], argc > 3 ? argv[3] : nullptr, argc > 4 ? stringToInt(argv[4]) : -1,
                       false);
}

ConsoleMethod(MessageVector, getNumLines, S32, 2, 2, "") {
    return S32(object->getNumLines());
}

// With several matches the one of lowest index wins. The result points at the line's own text,
// which is freed when that line is deleted.
ConsoleMethod(MessageVector, getLineTextByTag, const char*, 3, 3, "(tag)") {
    const S32 index = object->getLineIndexByTag(stringToInt(argv[2]), false);
    return index < 0 ? "" : object->getLine(U32(index)).text;
}

ConsoleMethod(MessageVector, getLineIndexByTag, S32, 3, 3, "(tag)") {
    return object->getLineIndexByTag(stringToInt(argv[2]), false);
}

// Returns the stored text itself, not a copy, so it lasts only as long as the line.
ConsoleMethod(MessageVector, getLineText, const char*, 3, 3, "(index)") {
    const U32 index = U32(stringToInt(argv[2]));
    if (index >= object->getNumLines()) {
        Con::logError("MessageVector::getLineText(con): out of bounds line");
        return "";
    }
    return object->getLine(index).text;
}

ConsoleMethod(MessageVector, setLineTag, void, 4, 4, "(index, tag)") {
    object->setLineTag(U32(stringToInt(argv[2])), stringToInt(argv[3]));
}

ConsoleMethod(MessageVector, getLineTag, S32, 3, 3, "(index)") {
    return object->getLineTag(U32(stringToInt(argv[2])));
}

ConsoleMethod(MessageVector, sendMessages, void, 3, 3, "(send)") {
    object->setSendDeleteMessages(stringToBool(argv[2]));
}

// Gives the distinct tags, oldest line first, separated by spaces: lines tagged 4, 4, 9 give "4
// 9". An empty vector gives an empty string.
ConsoleMethod(MessageVector, getLineTags, const char*, 2, 2, "") {
    Vector<S32> tags;
    object->collectTags(tags, false);
    std::string out;
    for (S32 tag : tags) {
        const Con::NumberText number{S32(tag)};
        out += (out.empty() ? "" : " ") + std::string(number.text);
    }
    // Copied with its terminator into a return string, because the local one ends with this call.
    char* result = Con::allocReturnString(U32(out.size() + 1));
    std::memcpy(result, out.c_str(), out.size() + 1);
    return result;
}

// Without arguments all lines are measured and mark-up is left out of the length; only an explicit
// false as the second argument counts it.
ConsoleMethod(MessageVector, getLongestLineLength, S32, 2, 4, "([maxLines [, stripMarkup]])") {
    return object->getLongestLineLength(argc > 2 ? stringToInt(argv[2]) : -1,
                                        argc < 4 || stringToBool(argv[3]));
}

// Searches from the oldest line unless told otherwise; an unknown tag gives 0.
ConsoleMethod(MessageVector, getTagTime, S32, 3, 4, "(tag [, fromNewest])") {
    return object->getTagTime(stringToInt(argv[2]), argc > 3 && stringToBool(argv[3]));
}

ConsoleMethod(MessageVector, getLineTime, S32, 3, 3, "(index)") {
    return object->getLineTime(stringToInt(argv[2]));
}

// The last line is taken as the youngest. An empty vector gives -1, which keeps it apart from an
// age of 0 for a line just added.
ConsoleMethod(MessageVector, getYoungestLineAge, S32, 2, 2, "") {
    const U32 count = object->getNumLines();
    if (count == 0) {
        return -1;
    }
    return S32(getAccumulatedTimeMs()) - object->getLine(count - 1).time;
}
