// Building the lines of object text, the script source that writes objects out: lines end
// in CR LF and are indented three blanks per level; field values are escaped so that they
// read back as the same text. Lines have no length limit.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class SimObject;
class Stream;

namespace ObjectText {

constexpr U32 IndentBlanks = 3;

// Appends text to a line being built (which holds no NUL until it is ended).
void append(Vector<char>& line, const char* text);
// Appends text escaped as inside a script string literal.
void appendEscaped(Vector<char>& line, const char* text);
// Ends the line with its NUL; returns its text.
const char* end(Vector<char>& line);

// Writes tabStop levels of indentation, the text and CR LF; false when the stream failed.
bool writeLine(Stream& stream, U32 tabStop, const char* text);
// "new Class(name) {" of the object, and the closing "};".
void writeOpening(Stream& stream, U32 tabStop, SimObject* object);
void writeClosing(Stream& stream, U32 tabStop);

} // namespace ObjectText
