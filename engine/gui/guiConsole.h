// GuiConsole: the in-game console's scrolling log. A one-column grid whose rows are the
// lines of the console logger's queue, coloured by level, growing as lines arrive and
// following the newest line while its scroll container sits at the bottom.
#pragma once

#include "core/resManager.h"
#include "gui/guiArrayCtrl.h"

struct LogRecord;

class GuiConsole : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(GuiConsole, GuiArrayCtrl);

    // Room left and right of each line's text.
    static constexpr S32 TextMargin = 3;

    GuiConsole();
    ~GuiConsole() override;

    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override;
    const char* getCellText(const Point2I& cell) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;

    // Every line, each followed by a line feed; "" for an empty log.
    std::string allLines();

private:
    // The line's record, copied under the logger's lock; false for a row beyond the log.
    bool lineAt(S32 row, LogRecord& record);

    ResourceHandle mConsoleFont;
};
