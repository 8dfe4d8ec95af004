// The canvas's frame. No canvas is created yet.
#include "gui/guiCanvas.h"

GuiCanvas* Canvas = nullptr;

void GuiCanvas::renderScreen(bool skip) {}
