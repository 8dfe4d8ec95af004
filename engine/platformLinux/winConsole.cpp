// The text console over standard input and output.
#include "platformLinux/winConsole.h"

#include "console/consoleVariables.h"
#include "console/stringFunctions.h"
#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "platform/platformString.h"
#include "platformLinux/terminalMode.h"

#include <cerrno>
#include <cstdarg>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Joins the logging core, standard input and the line editor into one console object. Logged lines
// come in through consumeLine and are printed by show, possibly on another thread; process polls
// the input and feeds it to the editor, which has the console as its sink for printing and for
// posting finished lines. The prompt and partial input cross between the two sides only as the
// copies that publish makes under mShownMutex. Apart from printf, the static calls do nothing
// until create has run.
std::unique_ptr<WinConsole> WinConsole::sConsole;

namespace {

constexpr U8 WinConsoleLineFeed = 10;
constexpr U8 WinConsoleCarriageReturn = 13;

bool isLineEnd(U8 byte) {
    return byte == WinConsoleLineFeed || byte == WinConsoleCarriageReturn;
}

// Failed writes are ignored: there is nowhere left to report them.
void writeAll(const char* text, U32 length) {
    // A write may take only part of the text, so the loop goes on behind the bytes already
    // written; one interrupted by a signal is tried again.
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= U32(written);
    }
}

// The terminal's title, through the sequence terminals take for it.
void setTerminalTitle(const char* title) {
    // In a redirected output the escape sequence would end up as stray bytes among the log lines.
    if (!isatty(STDOUT_FILENO)) {
        return;
    }
    std::string text = std::string("\033]0;") + title;
    // Starting at 4 skips the sequence's own escape character and "]0;". Control characters in the
    // title become spaces, since a bell character there would end the title early. The cast keeps
    // bytes above 127 from counting as negative, and so as control characters.
    for (U32 i = 4; i < text.size(); ++i) {
        text[i] = U8(text[i]) < 32 ? ' ' : text[i];
    }
    text += '\a';
    writeAll(text.c_str(), U32(text.size()));
}

} // namespace

WinConsole::WinConsole(bool interactive)
    : mInteractive(interactive), mInputKind(inputKind()), mEditor(interactive) {}

WinConsole::InputKind WinConsole::inputKind() {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) {
        return InputKind::Terminal;
    }
    if (S_ISFIFO(info.st_mode)) {
        return InputKind::Pipe;
    }
    // Anything that is neither pipe nor regular file, such as a socket or /dev/null, counts as a
    // terminal here; enterConsoleTerminalMode later returns false for it, so it is not read.
    return S_ISREG(info.st_mode) ? InputKind::File : InputKind::Terminal;
}

// ---- The one console ----------------------------------------------------------------------

void WinConsole::create(bool interactive) {
    if (sConsole) {
        return;
    }
    sConsole.reset(new WinConsole(interactive));
    Con::attachLogConsumer(&WinConsole::consumeLine, sConsole.get());
}

void WinConsole::destroy() {
    if (!sConsole) {
        return;
    }
    // Detaching comes first: the logging core was given a plain pointer to this object, and a line
    // logged after the reset would run show on a destroyed console.
    Con::detachLogConsumer(&WinConsole::consumeLine, sConsole.get());
    restoreConsoleTerminal();
    sConsole.reset();
}

bool WinConsole::isEnabled() {
    return sConsole && sConsole->mEnabled.load();
}

void WinConsole::enable(bool on) {
    if (sConsole) {
        sConsole->turn(on);
    }
}

void WinConsole::setLevel(S32 level) {
    if (sConsole) {
        sConsole->mLevel.store(level);
    }
}

void WinConsole::printLine(U32 level, const char* text) {
    if (sConsole) {
        sConsole->show(level, text);
    }
}

void WinConsole::printf(const char* format, ...) {
    char buffer[PrintBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatBufferV(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // Tabs are replaced before the control characters are removed, so that they leave a visible
    // mark.
    for (char* at = buffer; *at; ++at) {
        *at = *at == '\t' ? '^' : *at;
    }
    Con::removeControlChars(buffer);
    writeAll(buffer, stringLength(buffer));
}

void WinConsole::process() {
    if (sConsole) {
        sConsole->poll();
    }
}

// ---- Output -------------------------------------------------------------------------------

void WinConsole::consumeLine(const Con::LogLine* line, void* console) {
    static_cast<WinConsole*>(console)->show(line->level, line->text);
}

// The log line takes the place of the prompt line, and the prompt with the partial input
// is drawn again below it.
void WinConsole::show(U32 level, const char* text) {
    // A higher number is a less important line: at the default level 4, a line of level 4 is shown
    // and one of level 5 is dropped.
    if (S32(level) > mLevel.load()) {
        return;
    }
    if (!mInteractive) {
        printf("%s\n", text);
        return;
    }
    if (!mEnabled.load()) {
        return;
    }
    // This may be a logging thread while the main thread changes mPrompt and mEditor, so only the
    // published copies are read, under their lock.
    ScopedMutexLock lock(mShownMutex);
    printf("%c%s\n%s%s", WinConsoleCarriageReturn, text, mShownPrompt.c_str(), mShownInput.c_str());
}

void WinConsole::turn(bool on) {
    mPrompt = Con::getVariableValue("$Con::Prompt");
    // Title and prompt go out only on the change from off to on; enabling twice does not draw a
    // second prompt.
    if (on && !mEnabled.load()) {
        const char* title = Con::getVariableValue("$Con::WindowTitle");
        if (title[0]) {
            setTerminalTitle(title);
        }
        if (mInteractive) {
            printf("%s", mPrompt.c_str());
        }
    }
    if (mInputKind == InputKind::Terminal) {
        if (on) {
            enterConsoleTerminalMode();
        } else {
            restoreConsoleTerminal();
        }
    }
    // Publishing comes before the flag is set, so that a thread that sees the console enabled also
    // finds the current prompt to redraw.
    publish();
    mEnabled.store(on);
}

void WinConsole::print(const char* text) {
    printf("%s", text);
}

// The echo may outgrow one print: it goes out in pieces.
void WinConsole::printEcho() {
    const std::string echo = mEditor.takeEcho();
    // printf keeps one byte of its buffer for the terminating zero, hence the step of 4095: an
    // echo of 5000 characters goes out as 4095 and 905.
    for (U32 at = 0; at < echo.size(); at += PrintBufferSize - 1) {
        printf("%s", echo.substr(at, PrintBufferSize - 1).c_str());
    }
}

void WinConsole::publish() {
    ScopedMutexLock lock(mShownMutex);
    mShownPrompt = mPrompt;
    mShownInput = mEditor.input();
}

// ---- Input --------------------------------------------------------------------------------

void WinConsole::poll() {
    // The variable is read again on every pass, so a prompt changed by a script takes effect
    // without enabling the console again.
    mPrompt = Con::getVariableValue("$Con::Prompt");
    if (mInputKind != InputKind::Terminal) {
        readRedirected();
    } else if (mEnabled.load()) {
        readTerminal();
    }
    if (mEditor.hasEcho()) {
        printEcho();
    }
    publish();
}

// A CR LF pair, or a run of blank lines, ends one line only.
void WinConsole::readRedirected() {
    if (mInputKind == InputKind::Pipe) {
        int waiting = 0;
        // Reading an empty pipe could block the main loop until its writer sends something, so the
        // waiting bytes are counted first. A regular file needs no such test: at its end the read
        // returns 0 and the loop below does not run.
        if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) {
            return;
        }
    }
    U8 bytes[ReadSizeBytes];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
    if (got < 0) {
        printf("error reading stdIn: %d\n", errno);
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        // The flag is a member so that it outlasts one read: for "a", CR, LF, the CR ends the line
        // and sets it, and the LF is skipped even when it arrives on a later pass.
        if (mSkipLineEnds && isLineEnd(bytes[i])) {
            continue;
        }
        mEditor.typeCharacter(bytes[i], false, *this);
        mSkipLineEnds = isLineEnd(bytes[i]);
    }
}

// A server started in the background reads nothing until it is brought to the foreground,
// and then takes the terminal's key-at-a-time mode.
void WinConsole::readTerminal() {
    if (!inConsoleTerminalForeground() || !enterConsoleTerminalMode()) {
        return;
    }
    pollfd waiting = {STDIN_FILENO, POLLIN, 0};
    // A timeout of zero only asks whether keys are waiting; the main loop is not held up.
    if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN)) {
        return;
    }
    U8 bytes[ReadSizeBytes];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
    // A failed read gives -1, which leaves the loop without a pass.
    for (ssize_t i = 0; i < got; ++i) {
        takeKey(mKeys.take(bytes[i]));
    }
}

void WinConsole::takeKey(const TerminalKey& key) {
    switch (key.kind) {
    case TerminalKey::Character:
        mEditor.typeCharacter(key.character, key.shift, *this);
        break;
    case TerminalKey::Up:
        mEditor.historyUp();
        break;
    case TerminalKey::Down:
        mEditor.historyDown();
        break;
    case TerminalKey::None:
        break;
    }
}

void WinConsole::postLine(const char* line) {
    GameInterface* application = GameInterface::existing();
    // With no application to queue it in, the line is dropped.
    if (!application) {
        return;
    }
    U8 record[PlatformEvent::MaxConsoleLineSize];
    buildConsoleLineEvent(record, line);
    application->queueEvent(record);
}
