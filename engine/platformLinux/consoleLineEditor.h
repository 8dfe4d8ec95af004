// The text console's line being typed: editing, name completion with the tab key, and the
// ring of the last ten entered lines walked with the up and down keys.
//
// The editor gathers what the screen must show (typed characters, the backspace-blank-
// backspace triples that erase them) as its echo, which the console prints after each
// batch of keys; an entered line goes to the sink.
#pragma once

#include "platform/types.h"

#include <string>

class ConsoleLineSink {
public:
    virtual ~ConsoleLineSink() = default;
    virtual void print(const char* text) = 0;
    // An entered line, to be run as a console command.
    virtual void postLine(const char* line) = 0;
    virtual const char* prompt() = 0;
};

class ConsoleLineEditor {
public:
    static constexpr U32 LineSize = 512; // 511 characters and the terminator
    static constexpr U32 MaxLineLength = LineSize - 1;
    static constexpr U32 HistorySize = 10;

    // An interactive editor prints the prompt after each entered line.
    explicit ConsoleLineEditor(bool interactive);

    // Backspace (8), tab (9, backwards with shift), enter (10 or 13) or a character to
    // append; characters past the 511 the line holds are dropped.
    void typeCharacter(U8 character, bool shift, ConsoleLineSink& sink);
    void historyUp();
    void historyDown();

    const char* input() const { return mInput; }
    bool hasEcho() const { return !mEcho.empty(); }
    // The echo gathered so far, which is then emptied.
    std::string takeEcho();

private:
    void erase();
    void eraseInput();
    void setInput(const char* text);
    void complete(bool forward);
    void enter(ConsoleLineSink& sink);
    void remember();
    const char* slot(S32 index) const { return mHistory[index % HistorySize]; }

    char mInput[LineSize] = {};
    U32 mLength = 0;
    char mHistory[HistorySize][LineSize] = {};
    S32 mHistoryIndex = 0; // the slot after the newest entry; 10 once the ring is full
    bool mInteractive;
    std::string mEcho;
};
