// GuiTextEditCtrl's history: a ring of earlier lines recalled with Up and Down, written to
// and read from a text file of one entry per line (CR LF line ends, oldest first).
#include "gui/guiTextEditCtrl.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/streamToEnd.h"
#include "platform/platformString.h"

// Keeps earlier lines in a fixed number of slots and lets the edit control step through them or
// exchange them with a file. Slots 0 to mHistoryLast are in use, oldest first, with -1 for none,
// and mHistoryIndex is the recall position, which may stand one past the newest. Lines are stored
// through addHistory, which skips a text equal to the newest entry. The slots exist once onAdd has
// sized the vector; before that, adding does nothing.
void GuiTextEditCtrl::addHistory(const char* text, bool moveIndex) {
    const S32 capacity = S32(mHistory.size());
    if (capacity == 0 || !text) {
        return;
    }
    const std::string entry(text, std::min<U32>(stringLength(text), MaxTextLength));
    if (mHistoryLast >= 0 && mHistory[U32(mHistoryLast)] == entry) {
        if (moveIndex) {
            mHistoryIndex = mHistoryLast + 1;
        }
        return;
    }
    if (mHistoryLast == capacity - 1) {
        // The swaps carry the oldest entry to the last slot, where it is overwritten: a, b, c
        // becomes b, c, a and then b, c, d. The recall position moves down too, so it still names
        // the same line.
        for (S32 i = 0; i < capacity - 1; ++i) {
            mHistory[U32(i)].swap(mHistory[U32(i + 1)]);
        }
        if (mHistoryIndex > 0) {
            --mHistoryIndex;
        }
    } else {
        ++mHistoryLast;
    }
    mHistory[U32(mHistoryLast)] = entry;
    if (moveIndex) {
        mHistoryIndex = mHistoryLast + 1;
    }
}

void GuiTextEditCtrl::historyBack() {
    // Typed text is stored without moving the recall position. With entries 0 to 2, a free slot
    // and position 3, the typed line becomes entry 3, the step back shows entry 2, and Down can
    // bring the typed line back.
    if (mTextChanged) {
        addHistory(mText, false);
        mTextChanged = false;
    }
    --mHistoryIndex;
    if (mHistoryIndex < 0) {
        mHistoryIndex = 0;
        return;
    }
    if (mHistoryIndex > mHistoryLast) {
        return;
    }
    setText(mHistory[U32(mHistoryIndex)].c_str());
}

void GuiTextEditCtrl::historyForward() {
    if (mTextChanged) {
        addHistory(mText, false);
        mTextChanged = false;
    }
    ++mHistoryIndex;
    if (mHistoryIndex <= mHistoryLast) {
        setText(mHistory[U32(mHistoryIndex)].c_str());
    } else {
        // Past the newest entry the position stops and the shown text stays.
        mHistoryIndex = mHistoryLast + 1;
    }
}

Vector<std::string> GuiTextEditCtrl::historyEntries() const {
    Vector<std::string> entries;
    for (S32 i = 0; i <= mHistoryLast; ++i) {
        entries.pushBack(mHistory[U32(i)]);
    }
    return entries;
}

bool GuiTextEditCtrl::dumpHistory(const char* path) {
    if (mHistory.empty()) {
        Con::logWarning("no history buffer available");
        return false;
    }
    FileStream stream;
    if (!path || !ResManager::get()->createFileForWrite(stream, path, File::Write)) {
        Con::logWarning("unable to open file for write: %s", path ? path : "");
        return false;
    }
    for (S32 i = 0; i <= mHistoryLast; ++i) {
        const std::string& entry = mHistory[U32(i)];
        if (!entry.empty()) {
            stream.writeLine(entry.c_str());
        }
    }
    return stream.close();
}

bool GuiTextEditCtrl::loadHistory(const char* path) {
    const char* name = getObjectName();
    Con::logInfo("loadHistory GuiTextEditCtrl: %s history from %s...", name ? name : "",
                 path ? path : "");
    ResManager* manager = ResManager::get();
    Stream* stream = path && manager ? manager->openFile(path) : nullptr;
    if (!stream) {
        Con::logWarning("unable to open file for read: %s", path ? path : "");
        return false;
    }
    Vector<char> bytes;
    const bool read = readStreamToEnd(*stream, bytes);
    manager->closeFile(stream);
    if (!read) {
        Con::logWarning("unable to open file for read: %s", path);
        return false;
    }
    // Lines end at CR, LF or both; empty lines are skipped, and each line is cut to the
    // buffer's length by addHistory.
    U32 start = 0;
    const U32 size = bytes.size();
    // The loop runs one step past the last byte so that a final line without a line end is stored
    // too: in "ab" CR LF "cd" the lines are added at i = 2 and i = 6.
    for (U32 i = 0; i <= size; ++i) {
        if (i < size && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\0') {
            continue;
        }
        if (i > start) {
            const std::string line(bytes.data() + start, i - start);
            addHistory(line.c_str(), true);
        }
        start = i + 1;
    }
    return true;
}
