/*
 * Holds the open tool by plain pointer, without owning it, and forwards elapsed milliseconds to
 * it.
 */
#include "game/showTool.h"

namespace {
ShowTool* gOpenTool = nullptr;
} // namespace

void ShowTool::setOpen(ShowTool* tool) {
    gOpenTool = tool;
}

void ShowTool::advanceTime(U32 ms) {
    if (gOpenTool) {
        gOpenTool->advance(ms);
    }
}
