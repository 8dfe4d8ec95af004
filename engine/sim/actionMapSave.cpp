// Writing a map as script: the file that "save" writes reads back through exec into the
// same bindings. Each binding is one line, as long as its commands need.
#include "sim/actionMap.h"

#include "console/callStack.h"
#include "console/scriptEscapes.h"
#include "console/scriptLexer.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ResolvedPathSize = 1024;
const char* const LineEnd = "\r\n";
const char* const FileHeader = "// Ostrel Input Map File";
// An unnamed map is built afresh in this global when its file runs.
const char* const UnnamedMapVariable = "$ActionMap::unnamed";

// A growing line of text, always ended by a NUL.
class LineText {
public:
    LineText() { mText.pushBack('\0'); }

    void append(const char* text) {
        const U32 length = stringLength(text);
        const U32 end = this->length();
        mText.setSize(end + length + 1);
        memoryCopy(mText.data() + end, text, length + 1);
    }
    void appendQuoted(const char* text) {
        append("\"");
        append(text);
        append("\"");
    }
    // The text with its escape sequences written out, in quotes. A script string literal
    // holds at most 4,095 bytes, so a long text is written as pieces joined by "@".
    void appendEscapedQuoted(const char* text) {
        U32 remaining = stringLength(text);
        do {
            const U32 piece = escapedPieceLength(text, remaining);
            appendEscapedPiece(text, piece);
            text += piece;
            remaining -= piece;
            if (remaining) {
                append(" @ ");
            }
        } while (remaining);
    }
    const char* text() const { return mText.data(); }
    U32 length() const { return mText.size() - 1; }

private:
    // Each source byte escapes to at most four bytes.
    static constexpr U32 MaxPieceBytes = 1000;
    static constexpr U8 TaggedStringByte = 1;

    // A piece after the first never starts with byte 1, which would read back as a tagged
    // string's mark.
    static U32 escapedPieceLength(const char* text, U32 remaining) {
        U32 length = remaining < MaxPieceBytes ? remaining : MaxPieceBytes;
        while (length < remaining && length > 1 && U8(text[length]) == TaggedStringByte) {
            --length;
        }
        return length;
    }

    void appendEscapedPiece(const char* text, U32 length) {
        Vector<char> source;
        source.setSize(length + 1);
        memoryCopy(source.data(), text, length);
        source[length] = '\0';
        Vector<char> escaped;
        escaped.setSize(length * 4 + 1);
        expandEscape(escaped.data(), source.data(), S32(escaped.size()));
        appendQuoted(escaped.data());
    }

    Vector<char> mText;
};

// The flag letters in their written order.
struct FlagLetter {
    U32 flag;
    const char* letter;
};

const FlagLetter kFlagLetters[] = {
    {ActionMap::HasScale, "S"},
    {ActionMap::Ranged, "R"},
    {ActionMap::HasDeadZone, "D"},
    {ActionMap::Inverted, "I"},
};

void appendValueItems(LineText& line, const ActionMap::Node& node) {
    const U32 valueFlags =
        ActionMap::Ranged | ActionMap::HasScale | ActionMap::HasDeadZone | ActionMap::Inverted;
    if (node.flags & valueFlags) {
        line.append(", ");
        for (const FlagLetter& row : kFlagLetters) {
            if (node.flags & row.flag) {
                line.append(row.letter);
            }
        }
    }
    char number[64];
    if (node.flags & ActionMap::HasDeadZone) {
        formatBuffer(number, sizeof(number), "%f %f", node.deadZoneBegin, node.deadZoneEnd);
        line.append(", ");
        line.appendQuoted(number);
    }
    if (node.flags & ActionMap::HasScale) {
        formatBuffer(number, sizeof(number), "%f", node.scale);
        line.append(", ");
        line.append(number);
    }
}

void appendCommand(LineText& line, const char* command, bool toFile) {
    const char* text = command ? command : "";
    line.append(", ");
    if (toFile) {
        line.appendEscapedQuoted(text);
    } else {
        line.appendQuoted(text);
    }
}

bool writeText(Stream& stream, const char* text) {
    return stream.writeBytes(stringLength(text), text);
}

// The text that names the map in its saved file.
const char* savedMapName(const ActionMap& map) {
    return map.getObjectName() ? map.getObjectName() : UnnamedMapVariable;
}

} // namespace

void ActionMap::writeNode(Stream* stream, const char* mapName, const DeviceMap& map,
                          const Node& node) const {
    char device[DeviceNameSize];
    char key[KeyNameSize];
    if (!getDeviceName(map.deviceType, map.deviceInst, device) || !getKeyString(node.action, key)) {
        return;
    }
    const bool isCommand = (node.flags & BindCommand) != 0;
    LineText line;
    line.append(mapName);
    line.append(isCommand ? ".bindCmd(" : ".bind(");
    line.append(device);
    line.append(", \"");
    line.append(getModifierString(node.modifiers));
    line.append(key);
    line.append("\"");
    appendValueItems(line, node);
    if (isCommand) {
        appendCommand(line, node.makeCommand.get(), stream != nullptr);
        appendCommand(line, node.breakCommand.get(), stream != nullptr);
    } else {
        // A name that would not read back as itself (empty, a keyword, blanks) is quoted.
        const char* function = node.function ? node.function : "";
        line.append(", ");
        if (stream && !isScriptIdentifier(function)) {
            line.appendEscapedQuoted(function);
        } else {
            line.append(function);
        }
    }
    line.append(");");
    if (!stream) {
        Con::logInfo("%s", line.text());
        return;
    }
    stream->writeBytes(line.length(), line.text());
    writeText(*stream, LineEnd);
}

void ActionMap::writeBindings(Stream* stream) const {
    const char* mapName = savedMapName(*this);
    for (const std::unique_ptr<DeviceMap>& map : mDeviceMaps) {
        for (const Node& node : map->nodes) {
            writeNode(stream, mapName, *map, node);
        }
    }
}

bool ActionMap::save(const char* fileName, bool append) {
    if (!fileName || !fileName[0]) {
        writeBindings(nullptr);
        return true;
    }
    char resolved[ResolvedPathSize];
    const char* path =
        Con::resolveScriptPath(resolved, sizeof(resolved), fileName) ? resolved : fileName;
    FileStream stream;
    ResManager* manager = ResManager::get();
    const File::AccessMode mode = append ? File::WriteAppend : File::Write;
    if (!manager || !manager->createFileForWrite(stream, path, mode)) {
        Con::logError("Unable to open file '%s' for writing.", path);
        return false;
    }
    const char* mapName = savedMapName(*this);
    if (!append) {
        writeText(stream, FileHeader);
        writeText(stream, LineEnd);
    }
    if (getObjectName()) {
        writeText(stream, mapName);
        writeText(stream, ".delete();");
        writeText(stream, LineEnd);
        writeText(stream, "new ActionMap(");
        writeText(stream, mapName);
        writeText(stream, ");");
    } else {
        writeText(stream, mapName);
        writeText(stream, " = new ActionMap();");
    }
    writeText(stream, LineEnd);
    writeBindings(&stream);
    const bool written = stream.getStatus() == IoStatus::Ok && stream.flush();
    if (!written) {
        Con::logError("ActionMap::save: could not write '%s'", path);
    }
    return written;
}
