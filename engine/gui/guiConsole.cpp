// GuiConsole's rows from the console logger's queue, its growth, its following of the
// newest line, its cells coloured by level and its script method.
#include "gui/guiConsole.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/logFile.h"
#include "console/consoleLogger.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiScrollCtrl.h"

#include <string>

IMPLEMENT_CONOBJECT(GuiConsole);

namespace {

// Reads the console logger's queue under its lock for as long as the holder lives.
class QueueRead {
public:
    QueueRead() : mLogger(Con::getConsoleLogger()) {
        mQueue = mLogger ? &mLogger->lockQueue() : nullptr;
    }
    ~QueueRead() {
        if (mLogger) {
            mLogger->unlockQueue();
        }
    }
    QueueRead(const QueueRead&) = delete;
    QueueRead& operator=(const QueueRead&) = delete;

    U32 size() const { return mQueue ? mQueue->size() : 0; }
    const LogRecord& at(U32 index) const { return (*mQueue)[index]; }

private:
    ConsoleLogger* mLogger;
    Vector<LogRecord>* mQueue = nullptr;
};

// The colour table entry a log level draws in: critical 9, error 8, warning 7, debug 6.
U32 colorIndexOfLevel(U32 level) {
    switch (level) {
    case 1:
        return 9;
    case 2:
        return 8;
    case 3:
        return 7;
    case 5:
        return 6;
    default:
        return 5;
    }
}

} // namespace

GuiConsole::GuiConsole() {
    mBounds.extent.set(1, 1);
    mCellSize.set(1, 1);
    mSize.set(1, 0);
    mRangeSelection = true;
}

GuiConsole::~GuiConsole() {
    mConsoleFont.release();
}

bool GuiConsole::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    ResourceObject* entry = getProfile()->getFontEntry();
    mConsoleFont.assign(entry ? ResManager::get()->lockAndLoad(entry, false, false) : nullptr);
    return true;
}

void GuiConsole::onSleep() {
    Parent::onSleep();
    mConsoleFont.release();
}

bool GuiConsole::lineAt(S32 row, LogRecord& record) {
    QueueRead queue;
    if (row < 0 || U32(row) >= queue.size()) {
        return false;
    }
    record = queue.at(U32(row));
    return true;
}

// The grid's own row count says which lines it has: its height cannot, since a new view is
// one pixel high and a control's minimum height can make it taller than its rows.
void GuiConsole::frameUpdate() {
    GFont* font = GFont::fromEntry(mConsoleFont.getEntry());
    if (!font) {
        return;
    }
    const S32 rows = mSize.y;
    S32 count = 0;
    S32 widest = 0;
    {
        QueueRead queue;
        count = S32(queue.size());
        if (count == rows) {
            return;
        }
        for (S32 i = std::max(std::min(rows, count), 0); i < count; ++i) {
            widest = std::max(widest, S32(font->widthOf(queue.at(U32(i)).text)) + 2 * TextMargin);
        }
    }
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    const bool follow = scroll && mBounds.point.y + mBounds.extent.y <=
                                      scroll->getContentPosition().y +
                                          scroll->getContentExtent().y;
    if (widest > mCellSize.x) {
        mCellSize.set(widest, S32(font->fontHeight));
    }
    setSize(Point2I(1, count));
    if (follow) {
        scrollCellVisible(0, count - 1);
    }
}

const char* GuiConsole::getCellText(const Point2I& cell) {
    LogRecord record{};
    return lineAt(cell.y, record) ? record.text : "";
}

void GuiConsole::renderCell(const Point2I& offset, const Point2I& cell, bool, bool) {
    GuiControlProfile* profile = getProfile();
    GFont* font = GFont::fromEntry(mConsoleFont.getEntry());
    LogRecord record{};
    if (!profile || !font || !lineAt(cell.y, record)) {
        return;
    }
    Draw2D::setTint(profile->fontColors[colorIndexOfLevel(record.level)].toColorF());
    Draw2D::text(font, Point2I(offset.x + TextMargin, offset.y), record.text, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, record.level == 1);
}

std::string GuiConsole::allLines() {
    QueueRead queue;
    std::string lines;
    for (U32 i = 0; i < queue.size(); ++i) {
        lines += queue.at(i).text;
        lines += '\n';
    }
    return lines;
}

ConsoleMethod(GuiConsole, getValue, const char*, 2, 2, "") {
    const std::string lines = object->allLines();
    return Con::formatReturnText(U32(lines.size() + 1), "%s", lines.c_str());
}
