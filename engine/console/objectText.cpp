// Lines of object text.
#include "console/objectText.h"

#include "console/scriptEscapes.h"
#include "console/simObject.h"
#include "core/stream.h"
#include "platform/platformString.h"

namespace ObjectText {

// Builds lines of object text in a growing character vector and writes them to a stream with their
// indentation. Pieces are appended without a NUL; end() adds it once, just before the line is
// written.
void append(Vector<char>& line, const char* text) {
    for (; *text; ++text) {
        line.pushBack(*text);
    }
}

void appendEscaped(Vector<char>& line, const char* text) {
    // Escaping at most quadruples a text.
    Vector<char> escaped;
    // The extra byte is for the NUL: a text of 3 characters gets 3 * 4 + 1 = 13 bytes.
    escaped.setSize(stringLength(text) * 4 + 1);
    expandEscape(escaped.data(), text, static_cast<S32>(escaped.size()));
    append(line, escaped.data());
}

const char* end(Vector<char>& line) {
    line.pushBack('\0');
    // The pointer is into the line's own storage, so it holds only until the line changes.
    return line.data();
}

bool writeLine(Stream& stream, U32 tabStop, const char* text) {
    for (U32 i = 0; i < tabStop; ++i) {
        if (!stream.writeBytes(IndentBlanks, "   ")) {
            return false;
        }
    }
    return stream.writeLine(text);
}

void writeOpening(Stream& stream, U32 tabStop, SimObject* object) {
    Vector<char> line;
    append(line, "new ");
    append(line, object->getClassRep()->className());
    append(line, "(");
    // An unnamed object gives empty parentheses, as in "new Class() {".
    append(line, object->getObjectName() ? object->getObjectName() : "");
    append(line, ") {");
    writeLine(stream, tabStop, end(line));
}

void writeClosing(Stream& stream, U32 tabStop) {
    writeLine(stream, tabStop, "};");
}

} // namespace ObjectText
