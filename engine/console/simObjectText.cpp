// Object text: the script source that writes an object, its fields and (for sets) its
// members; "save" of that text into a file between write markers; and the field dump.
#include "console/simObject.h"

#include "console/callbackText.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/namespace.h"
#include "console/objectText.h"
#include "console/simFieldDictionary.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

const char* const WriteBeginMarker = "//--- OBJECT WRITE BEGIN ---";
const char* const WriteEndMarker = "//--- OBJECT WRITE END ---";
const char* const TempSuffix = ".tmp";

bool simObjectTextHasData(const AbstractClassRep::Field& field) {
    return field.type >= 0;
}

// A path written relative to the file being saved: its folder ($DocRoot) becomes ".", else
// its mod folder ($ModRoot) "~". Either root ends in "/", which stays.
const char* relativePathStart(const char* text, const char** replacement) {
    const char* docRoot = Con::getVariableValue("$DocRoot");
    const char* modRoot = Con::getVariableValue("$ModRoot");
    const char* root = nullptr;
    if (docRoot[0] && stringCompareNoCaseN(text, docRoot, stringLength(docRoot)) == 0) {
        root = docRoot;
        *replacement = ".";
    } else if (modRoot[0] && stringCompareNoCaseN(text, modRoot, stringLength(modRoot)) == 0) {
        root = modRoot;
        *replacement = "~";
    }
    return root ? text + stringLength(root) - 1 : nullptr;
}

// ---- Lines of an old file ---------------------------------------------------------------

struct TextLine {
    const char* text;
    U32 length;
};

// Lines end at CR, LF or CR LF; a last line without an end counts too.
class LineReader {
public:
    LineReader(const char* text, U32 size) : mPosition(text), mEnd(text + size) {}

    bool next(TextLine& line) {
        if (mPosition == mEnd) {
            return false;
        }
        const char* start = mPosition;
        while (mPosition != mEnd && *mPosition != '\r' && *mPosition != '\n') {
            ++mPosition;
        }
        line = {start, static_cast<U32>(mPosition - start)};
        if (mPosition != mEnd && *mPosition++ == '\r' && mPosition != mEnd && *mPosition == '\n') {
            ++mPosition;
        }
        return true;
    }

private:
    const char* mPosition;
    const char* mEnd;
};

bool isMarker(const TextLine& line, const char* marker) {
    return marker && line.length == stringLength(marker) &&
           stringCompareN(line.text, marker, line.length) == 0;
}

void copyLine(Stream& stream, const TextLine& line) {
    if (line.length == 0 || stream.writeBytes(line.length, line.text)) {
        stream.writeBytes(2, "\r\n");
    }
}

bool readStream(Stream* stream, Vector<char>& text) {
    U32 size = stream->size();
    text.setSize(size);
    return size == 0 || stream->readBytes(size, text.data());
}

// The text of the file as it is now: the entry the manager knows, else the file on disk;
// empty when there is neither.
bool readOldText(ResManager* manager, const char* fileName, Vector<char>& text) {
    if (Stream* stream = manager->openFile(fileName)) {
        bool read = readStream(stream, text);
        manager->closeFile(stream);
        return read;
    }
    if (!isRegularFile(fileName)) {
        return true;
    }
    FileStream stream;
    return stream.open(fileName, File::Read) && readStream(&stream, text);
}

// $DocRoot: the file's folder with its "/"; $ModRoot: the first folder with its "/".
void setSaveRoots(const char* fileName) {
    const char* lastSlash = stringFindLastChar(fileName, '/');
    const char* firstSlash = stringFindChar(fileName, '/');
    StringTable* table = StringTable::global();
    U32 docLength = lastSlash ? U32(lastSlash - fileName) + 1 : 0;
    U32 modLength = firstSlash ? U32(firstSlash - fileName) + 1 : 0;
    Con::setVariableValue("$DocRoot", table->internN(fileName, docLength, true));
    Con::setVariableValue("$ModRoot", table->internN(fileName, modLength, true));
}

void clearSaveRoots() {
    Con::setVariableValue("$DocRoot", "");
    Con::setVariableValue("$ModRoot", "");
}

// Copies the lines up to the marker (or to the end), which is not copied; false when
// there was no marker.
bool copyUpTo(Stream* stream, LineReader& reader, const char* marker) {
    TextLine line;
    while (reader.next(line)) {
        if (isMarker(line, marker)) {
            return true;
        }
        if (stream) {
            copyLine(*stream, line);
        }
    }
    return false;
}

// Old lines before the begin marker, the new block, then the old lines after the end
// marker.
void writeSavedText(Stream& stream, const Vector<char>& oldText, SimObject* object,
                    bool selectedOnly) {
    LineReader reader(oldText.data(), oldText.size());
    bool hadBlock = copyUpTo(&stream, reader, WriteBeginMarker);
    stream.writeLine(WriteBeginMarker);
    object->writeAsScript(stream, 0, selectedOnly ? U32(SimObject::SelectedOnly) : 0u);
    stream.writeLine(WriteEndMarker);
    if (hadBlock && copyUpTo(nullptr, reader, WriteEndMarker)) {
        copyUpTo(&stream, reader, nullptr);
    }
}

bool streamIsSound(const FileStream& stream) {
    IoStatus status = stream.getStatus();
    return status == IoStatus::Ok || status == IoStatus::EndOfStream;
}

// The manager forgets the temporary file and learns the saved one afresh.
void registerSavedFile(ResManager* manager, const char* tempName, const char* fileName) {
    manager->removeFile(tempName);
    manager->removeFile(fileName);
    manager->addFile(fileName);
}

void discardTempFile(ResManager* manager, const char* tempName) {
    manager->removeFile(tempName);
    deleteFile(tempName);
}

// ---- Field dump -------------------------------------------------------------------------

bool fieldNameLess(const AbstractClassRep::Field* a, const AbstractClassRep::Field* b) {
    return stringCompareNoCase(a->fieldName, b->fieldName) < 0;
}

bool entryNameLess(const SimFieldDictionary::Entry* a, const SimFieldDictionary::Entry* b) {
    return stringCompareNoCase(a->name, b->name) < 0;
}

void logDumpLine(const char* name, S32 index, const char* value) {
    Vector<char> line;
    ObjectText::append(line, "  ");
    ObjectText::append(line, name);
    if (index >= 0) {
        char number[16];
        formatBuffer(number, sizeof(number), "[%d]", index);
        ObjectText::append(line, number);
    }
    ObjectText::append(line, " = \"");
    ObjectText::appendEscaped(line, value);
    ObjectText::append(line, "\"");
    Con::logInfo("%s", ObjectText::end(line));
}

} // namespace

// ---- Object text ------------------------------------------------------------------------

void SimObject::writeAsScript(Stream& stream, U32 tabStop, U32 flags) {
    if ((flags & SelectedOnly) && !isSelected()) {
        return;
    }
    ObjectText::writeOpening(stream, tabStop, this);
    writeFields(stream, tabStop + 1);
    ObjectText::writeClosing(stream, tabStop);
}

void SimObject::writeFields(Stream& stream, U32 tabStop) {
    writeDeclaredFields(stream, tabStop);
    if (mFieldDictionary) {
        mFieldDictionary->writeFields(this, stream, tabStop);
    }
}

void SimObject::writeDeclaredFields(Stream& stream, U32 tabStop) {
    for (const AbstractClassRep::Field& field : getClassRep()->fieldList()) {
        if (!simObjectTextHasData(field)) {
            continue;
        }
        for (S32 element = 0; element < field.elementCount; ++element) {
            writeFieldElement(stream, tabStop, field, U32(element));
        }
    }
}

// "name = "value";", or "name[j] = ..." for a field of several elements; nothing for an
// element without text.
void SimObject::writeFieldElement(Stream& stream, U32 tabStop, const AbstractClassRep::Field& field,
                                  U32 element) {
    const Con::NumberText index{element};
    const char* text = getFieldByName(field.fieldName, index.text);
    if (!text || !text[0]) {
        return;
    }
    Vector<char> value;
    ObjectText::append(value, text);
    ObjectText::end(value);
    text = value.data();
    Vector<char> line;
    ObjectText::append(line, field.fieldName);
    if (field.elementCount > 1) {
        ObjectText::append(line, "[");
        ObjectText::append(line, index.text);
        ObjectText::append(line, "]");
    }
    ObjectText::append(line, " = \"");
    const char* replacement = nullptr;
    const char* rest = field.type == TypeFilename ? relativePathStart(text, &replacement) : nullptr;
    if (rest) {
        ObjectText::append(line, replacement);
        text = rest;
    }
    ObjectText::appendEscaped(line, text);
    ObjectText::append(line, "\";");
    ObjectText::writeLine(stream, tabStop, ObjectText::end(line));
}

// Members follow the set's own fields after an empty line. Selected-only, an unselected set
// writes its selected members at its own level.
void SimSet::writeAsScript(Stream& stream, U32 tabStop, U32 flags) {
    if ((flags & SelectedOnly) && !isSelected()) {
        for (SimObject* member : mObjectList) {
            member->writeAsScript(stream, tabStop, flags);
        }
        return;
    }
    ObjectText::writeOpening(stream, tabStop, this);
    writeFields(stream, tabStop + 1);
    if (!mObjectList.empty()) {
        stream.writeLine("");
        for (SimObject* member : mObjectList) {
            member->writeAsScript(stream, tabStop + 1, flags);
        }
    }
    ObjectText::writeClosing(stream, tabStop);
}

// The new text goes to a temporary file beside the file, which replaces the file only once
// it is written whole.
bool SimObject::save(const char* fileName, bool selectedOnly) {
    ResManager* manager = ResManager::get();
    if (!manager || !ResManager::isWritablePath(fileName)) {
        Con::logError("SimObject::save: cannot write '%s'", fileName ? fileName : "");
        return false;
    }
    Vector<char> oldText;
    if (!readOldText(manager, fileName, oldText)) {
        Con::logError("SimObject::save: cannot read '%s'; it is left as it is", fileName);
        return false;
    }
    Vector<char> tempName;
    ObjectText::append(tempName, fileName);
    ObjectText::append(tempName, TempSuffix);
    ObjectText::end(tempName);
    FileStream stream;
    if (!manager->createFileForWrite(stream, tempName.data(), File::Write)) {
        Con::logError("SimObject::save: cannot create '%s'", tempName.data());
        return false;
    }
    setSaveRoots(fileName);
    writeSavedText(stream, oldText, this, selectedOnly);
    clearSaveRoots();
    bool written = streamIsSound(stream);
    written = stream.close() && written;
    if (!written || !replaceFile(tempName.data(), fileName)) {
        Con::logError("SimObject::save: cannot write '%s'; it is left as it was", fileName);
        discardTempFile(manager, tempName.data());
        return false;
    }
    registerSavedFile(manager, tempName.data(), fileName);
    return true;
}

// ---- Field dump -------------------------------------------------------------------------

void SimObject::dumpFields() {
    const AbstractClassRep* rep = getClassRep();
    Vector<const AbstractClassRep::Field*> fields;
    for (const AbstractClassRep::Field& field : rep->fieldList()) {
        if (simObjectTextHasData(field)) {
            fields.pushBack(&field);
        }
    }
    std::stable_sort(fields.begin(), fields.end(), fieldNameLess);
    Con::logInfo("Member Fields:");
    for (const AbstractClassRep::Field* field : fields) {
        for (S32 element = 0; element < field->elementCount; ++element) {
            const char* text = elementText(*field, U32(element));
            if (text && text[0]) {
                logDumpLine(field->fieldName, field->elementCount > 1 ? element : -1, text);
            }
        }
    }
    Con::logInfo("Tagged Fields:");
    Vector<const SimFieldDictionary::Entry*> entries;
    if (mFieldDictionary) {
        mFieldDictionary->forEachEntry([&](const SimFieldDictionary::Entry* entry) {
            if (!rep->findFieldRecord(entry->name)) {
                entries.pushBack(entry);
            }
        });
    }
    std::stable_sort(entries.begin(), entries.end(), entryNameLess);
    for (const SimFieldDictionary::Entry* entry : entries) {
        logDumpLine(entry->name, -1, entry->value);
    }
}
