// Writing variables out as script that restores them.
#include "console/dictionary.h"

#include "console/scriptEscapes.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformString.h"
#include "platform/wildcard.h"

#include <algorithm>

namespace {

// Appends text to a growing line.
void appendText(Vector<char>& line, const char* text) {
    for (; *text; ++text) {
        line.pushBack(*text);
    }
}

// The line for one variable, ending in lineEnd; false for a variable without text.
bool formatExportLine(Dictionary::Entry* entry, const char* lineEnd, Vector<char>& line) {
    char number[64];
    appendText(line, entry->name);
    appendText(line, " = ");
    if (entry->type == Dictionary::Entry::TypeInt) {
        formatBuffer(number, sizeof(number), "%d;", entry->intValue);
        appendText(line, number);
    } else if (entry->type == Dictionary::Entry::TypeFloat) {
        formatBuffer(number, sizeof(number), "%g;", double(entry->floatValue));
        appendText(line, number);
    } else {
        const char* text = entry->getStringValue();
        if (!text) {
            return false;
        }
        // Escaping at most quadruples a text; long values are written whole.
        Vector<char> escaped;
        escaped.setSize(stringLength(text) * 4 + 1);
        expandEscape(escaped.data(), text, static_cast<S32>(escaped.size()));
        appendText(line, "\"");
        appendText(line, escaped.data());
        appendText(line, "\";");
    }
    appendText(line, lineEnd);
    line.pushBack('\0');
    return true;
}

} // namespace

void Dictionary::exportVariables(const char* pattern, const char* fileName, bool append) {
    Vector<Entry*> matches;
    forEachEntry([&](Entry* entry) {
        if (matchWildcard(pattern, entry->name, false)) {
            matches.pushBack(entry);
        }
    });
    if (matches.empty()) {
        return;
    }
    std::sort(matches.begin(), matches.end(), [](const Entry* a, const Entry* b) {
        return stringCompareNoCase(a->name, b->name) < 0;
    });
    // Through the resource manager, so the file stays inside the working folder.
    FileStream file;
    ResManager* manager = ResManager::get();
    if (fileName && (!manager || !manager->createFileForWrite(
                                     file, fileName, append ? File::WriteAppend : File::Write))) {
        Con::logError("Unable to open file '%s for writing.", fileName);
        return;
    }
    const char* lineEnd = fileName ? "\r\n" : "";
    for (Entry* entry : matches) {
        Vector<char> line;
        if (!formatExportLine(entry, lineEnd, line)) {
            Con::logWarning("Skipping export of %s. Value is NULL.", entry->name);
        } else if (fileName) {
            file.writeBytes(line.size() - 1, line.data());
        } else {
            Con::logInfo("%s", line.data());
        }
    }
}
