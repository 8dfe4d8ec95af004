// The console line editor: keys to the typed line, its echo and the history ring.
#include "platformLinux/consoleLineEditor.h"

#include "console/consoleVariables.h"
#include "platform/platformString.h"

namespace {

constexpr U8 Backspace = 8;
constexpr U8 Tab = 9;
constexpr U8 LineFeed = 10;
constexpr U8 CarriageReturn = 13;
const char* const EraseOne = "\b \b";

} // namespace

ConsoleLineEditor::ConsoleLineEditor(bool interactive) : mInteractive(interactive) {}

void ConsoleLineEditor::typeCharacter(U8 character, bool shift, ConsoleLineSink& sink) {
    switch (character) {
    case Backspace:
        if (mLength > 0) {
            erase();
            mInput[--mLength] = '\0';
        }
        return;
    case Tab:
        complete(!shift);
        return;
    case LineFeed:
    case CarriageReturn:
        enter(sink);
        return;
    default:
        if (mLength < MaxLineLength) {
            mInput[mLength++] = char(character);
            mInput[mLength] = '\0';
            mEcho += char(character);
        }
        return;
    }
}

// Up walks to older lines, and stops (changing nothing) where the ring has no line.
void ConsoleLineEditor::historyUp() {
    mHistoryIndex = mHistoryIndex - 1 < 0 ? S32(HistorySize) - 1 : mHistoryIndex - 1;
    if (!slot(mHistoryIndex)[0]) {
        mHistoryIndex = (mHistoryIndex + 1) % S32(HistorySize);
        return;
    }
    eraseInput();
    setInput(slot(mHistoryIndex));
}

// Down walks to newer lines; past the newest the line is empty. A full ring's index (10)
// is its slot 0.
void ConsoleLineEditor::historyDown() {
    mHistoryIndex %= S32(HistorySize);
    if (slot(mHistoryIndex)[0]) {
        mHistoryIndex = (mHistoryIndex + 1) % S32(HistorySize);
    }
    eraseInput();
    setInput(slot(mHistoryIndex));
}

std::string ConsoleLineEditor::takeEcho() {
    std::string echo;
    echo.swap(mEcho);
    return echo;
}

void ConsoleLineEditor::erase() {
    mEcho += EraseOne;
}

void ConsoleLineEditor::eraseInput() {
    for (U32 i = 0; i < mLength; ++i) {
        erase();
    }
}

void ConsoleLineEditor::setInput(const char* text) {
    stringCopyN(mInput, text, MaxLineLength);
    mInput[MaxLineLength] = '\0';
    mLength = stringLength(mInput);
    mEcho += mInput;
}

// The completion may use 512 - 3 x length characters; a line too long for that keeps at
// least its own length, so completing never cuts what was typed.
void ConsoleLineEditor::complete(bool forward) {
    eraseInput();
    const S32 room = S32(LineSize) - 3 * S32(mLength);
    const S32 kept = S32(mLength) + 1;
    Con::completeConsoleInput(mInput, S32(mLength), room > kept ? room : kept, forward);
    mLength = stringLength(mInput);
    mEcho += mInput;
}

void ConsoleLineEditor::enter(ConsoleLineSink& sink) {
    mEcho += "\r\n";
    if (mInteractive) {
        sink.print(mEcho.c_str());
    }
    sink.postLine(mInput);
    remember();
    if (mInteractive) {
        sink.print(sink.prompt());
    }
    mInput[0] = '\0';
    mLength = 0;
    mEcho.clear();
}

void ConsoleLineEditor::remember() {
    if (mHistoryIndex > S32(HistorySize) - 1) {
        mHistoryIndex %= S32(HistorySize);
    }
    stringCopy(mHistory[mHistoryIndex], mInput);
    ++mHistoryIndex;
}
