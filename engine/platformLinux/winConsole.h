// The text console: logged lines on standard output and commands read from standard input,
// either keys typed in the terminal or lines piped or redirected from a file.
//
// Interactive (neither standard input nor standard output redirected), the console shows
// nothing and reads nothing until a script enables it; it then puts the terminal in
// key-at-a-time mode, edits the typed line below the log and redraws the prompt with the
// partial line under each logged line. Redirected, it prints every logged line within its
// level at once and reads redirected input whether enabled or not. Each entered line is
// posted to the main loop as a console-line event and evaluated there.
//
// printLine runs on whichever thread logs, under the logging core's lock; everything else
// runs on the main thread. The logging threads see the prompt and the typed line through a
// copy the main thread publishes under its own lock, which nothing is called under.
#pragma once

#include "platform/platformMutex.h"
#include "platform/types.h"
#include "platformLinux/consoleLineEditor.h"
#include "platformLinux/terminalKeys.h"

#include <atomic>
#include <memory>
#include <string>

namespace Con {
struct LogLine;
}

class WinConsole : private ConsoleLineSink {
public:
    static constexpr S32 DefaultLevel = 4; // info
    static constexpr U32 PrintBufferSize = 4096;
    static constexpr U32 ReadSizeBytes = 512;

    // Makes the one console and attaches it to the logging core.
    static void create(bool interactive);
    static void destroy();
    // False when there is no console.
    static bool isEnabled();
    static void enable(bool on);
    // Lines above the level are not shown.
    static void setLevel(S32 level);
    static void printLine(U32 level, const char* text);
    // At most 4095 characters; tabs shown as "^", other control characters left out.
    static void printf(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
    // Reads the input waiting, once; the platform step of every main-loop pass calls it.
    static void process();

private:
    // What standard input is: a pipe is read when bytes wait in it, a file always, and
    // anything else as the terminal, while the console is enabled.
    enum class InputKind : U8 { Terminal, Pipe, File };

    explicit WinConsole(bool interactive);
    static InputKind inputKind();

    static void consumeLine(const Con::LogLine* line, void* console);
    void show(U32 level, const char* text);
    void turn(bool on);
    void poll();
    void readRedirected();
    void readTerminal();
    void takeKey(const TerminalKey& key);
    void printEcho();
    void publish();

    void print(const char* text) override;
    void postLine(const char* line) override;
    const char* prompt() override { return mPrompt.c_str(); }

    std::atomic<bool> mEnabled{false};
    std::atomic<S32> mLevel{DefaultLevel};
    const bool mInteractive;
    const InputKind mInputKind;
    ConsoleLineEditor mEditor;
    TerminalKeyDecoder mKeys;
    bool mSkipLineEnds = false; // the last redirected byte ended a line
    std::string mPrompt;        // "$Con::Prompt", read on the main thread
    Mutex mShownMutex;          // guards the two copies below
    std::string mShownPrompt;
    std::string mShownInput;

    static std::unique_ptr<WinConsole> sConsole;
};
