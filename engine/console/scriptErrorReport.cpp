// The syntax error report and the context text it shows.
#include "console/scriptErrorReport.h"

#include "console/scriptErrorNotice.h"
#include "console/scriptLexer.h"
#include "core/log.h"

namespace {

// The context holds at most ContextMaxChars characters of the text, at most
// ContextMaxAfter of them after the error; once more than ContextLineBreakAfter are in
// it, a line break ends it on either side.
constexpr U32 ContextBytes = 256;
constexpr U32 ContextMaxChars = 248;
constexpr U32 ContextMaxAfter = 128;
constexpr U32 ContextLineBreakAfter = 64;

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// The first index of the context before position; *count receives the characters taken.
U32 contextBegin(const char* text, U32 position, U32* count) {
    U32 begin = position;
    while (begin > 0 && *count < ContextMaxChars) {
        if (*count > ContextLineBreakAfter && isLineBreak(text[begin - 1])) {
            break;
        }
        --begin;
        ++*count;
    }
    return begin;
}

// One past the last index of the context from position on; adds to *count.
U32 contextEnd(const char* text, U32 position, U32* count) {
    if (!text[position]) {
        return position;
    }
    U32 end = position + 1;
    ++*count;
    for (U32 after = 0; text[end] && *count < ContextMaxChars && after < ContextMaxAfter; ++after) {
        if (*count > ContextLineBreakAfter && isLineBreak(text[end])) {
            break;
        }
        ++end;
        ++*count;
    }
    return end;
}

// Appends text[from, to) at *out; a carriage return without a line feed becomes one.
void copyContext(char** out, const char* text, U32 from, U32 to) {
    for (U32 i = from; i < to; ++i) {
        bool loneReturn = text[i] == '\r' && text[i + 1] != '\n';
        *(*out)++ = loneReturn ? '\n' : text[i];
    }
}

void appendMarker(char** out) {
    *(*out)++ = '#';
    *(*out)++ = '#';
}

// The text before position, "##", the character at position, "##", the text after it.
void buildContext(char* buffer, const char* text, U32 position) {
    U32 count = 0;
    U32 begin = contextBegin(text, position, &count);
    U32 end = contextEnd(text, position, &count);
    char* out = buffer;
    copyContext(&out, text, begin, position);
    appendMarker(&out);
    copyContext(&out, text, position, position < end ? position + 1 : position);
    appendMarker(&out);
    copyContext(&out, text, position < end ? position + 1 : position, end);
    *out = '\0';
}

static_assert(ContextMaxChars + 5 <= ContextBytes, "context and markers must fit");

} // namespace

void reportSyntaxError(const ScriptScanner& scanner) {
    const char* fileName = scanner.fileName();
    if (!fileName) {
        Con::logErrorIn(Con::LogSystem::Script, "Syntax error in input. %s",
                        syntaxErrorCallStack());
        return;
    }
    S32 line = scanner.tokenLine();
    Con::logErrorIn(Con::LogSystem::Script, "%s Line: %d - Syntax error.", fileName, line);
    char context[ContextBytes];
    buildContext(context, scanner.text(), scanner.readPosition());
    Con::logWarningIn(Con::LogSystem::Script, ">>> Advanced script error report.  Line %d.",
                      scanner.readLine());
    Con::logWarningIn(Con::LogSystem::Script,
                      ">>> Some error context, with ## on sides of error halt:");
    Con::logErrorIn(Con::LogSystem::Script, "%s", context);
    Con::logWarningIn(Con::LogSystem::Script, ">>> Error report complete.\n");
    noticeScriptError(fileName, line);
}
