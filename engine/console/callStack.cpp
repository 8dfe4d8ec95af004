// Call-stack texts and script path expansion.
#include "console/callStack.h"

#include "console/codeBlock.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace Con {

namespace {

// Renders the frames of gEvalState as text and expands script-relative paths. describeFrame writes
// one frame, getCallStackString chains such texts from the innermost outwards in a fixed buffer,
// and getBackTraceString measures first, then writes from the outermost. Appends go through
// appendBounded, whose returned length feeds the next call, so text that is too long is cut. The
// pointer below is set by setScheduledCallOrigin and read by getCallStackString; the text is not
// copied and must stay alive meanwhile.
const char* gScheduledCallOrigin = nullptr;

// Appends text within size; returns the new length.
S32 appendBounded(char* buffer, S32 size, S32 length, const char* text) {
    // One byte is kept for the NUL: with size 4 and length 0, "abcd" stores "abc" and returns 3.
    // Callers must pass a length below size, or the NUL lands outside.
    while (*text && length + 1 < size) {
        buffer[length++] = *text++;
    }
    buffer[length] = '\0';
    return length;
}

} // namespace

void setScheduledCallOrigin(const char* origin) {
    gScheduledCallOrigin = origin;
}

void describeFrame(char* buffer, S32 size, S32 depthFromTop) {
    if (!buffer || size <= 0) {
        return;
    }
    buffer[0] = '\0';
    S32 count = static_cast<S32>(gEvalState.frameCount());
    // With 3 frames, depth 0 gives index 2 and depth 3 gives -1, which is out of range. A negative
    // depth gives an index of count or more and is refused too.
    S32 index = count - depthFromTop - 1;
    if (index < 0 || index >= count) {
        appendBounded(buffer, size, 0, "(no scope)");
        return;
    }
    Dictionary* frame = gEvalState.frame(static_cast<U32>(index));
    S32 length = 0;
    Namespace* space = frame->scopeNamespace();
    if (space && space->name()) {
        length = appendBounded(buffer, size, length, space->name());
        length = appendBounded(buffer, size, length, "::");
    }
    if (frame->scopeName()) {
        length = appendBounded(buffer, size, length, frame->scopeName());
        appendBounded(buffer, size, length, "()");
    } else {
        appendBounded(buffer, size, length, "(null scope name)");
    }
}

const char* getCallStackString(S32 depth, char* buffer, S32 size) {
    static char shared[2048];
    if (!buffer) {
        buffer = shared;
        size = sizeof(shared);
    }
    if (size <= 0) {
        return "";
    }
    S32 count = static_cast<S32>(gEvalState.frameCount());
    // Every depth outside 0 to count means all frames, not just -1; depth 0 gives "(no scope)".
    S32 n = (depth >= 0 && depth <= count) ? depth : count;
    buffer[0] = '\0';
    S32 length = 0;
    if (n <= 0) {
        length = appendBounded(buffer, size, 0, "(no scope)");
    }
    for (S32 i = 0; i < n && length + 1 < size; ++i) {
        if (i > 0) {
            length = appendBounded(buffer, size, length, " <- ");
        }
        describeFrame(buffer + length, size - length, i);
        // describeFrame returns no length, so the text is measured again before the next append.
        length = static_cast<S32>(stringLength(buffer));
    }
    if (gScheduledCallOrigin) {
        length = appendBounded(buffer, size, length, " <- ");
        appendBounded(buffer, size, length, gScheduledCallOrigin);
    }
    return buffer;
}

const char* getBackTraceString() {
    // Starts at 1 for the NUL and adds 2 per frame for "->", one arrow more than is written. Both
    // passes must count the same parts: A::f and g reserve 10 bytes for the 8 of "A::f->g" and its
    // NUL.
    U32 total = 1;
    for (U32 i = 0; i < gEvalState.frameCount(); ++i) {
        Dictionary* frame = gEvalState.frame(i);
        Namespace* space = frame->scopeNamespace();
        total += 2;
        if (space && space->name()) {
            total += stringLength(space->name()) + 2;
        }
        if (frame->scopeName()) {
            total += stringLength(frame->scopeName());
        }
    }
    char* buffer = allocReturnString(total);
    S32 length = 0;
    buffer[0] = '\0';
    for (U32 i = 0; i < gEvalState.frameCount(); ++i) {
        Dictionary* frame = gEvalState.frame(i);
        Namespace* space = frame->scopeNamespace();
        if (i > 0) {
            length = appendBounded(buffer, S32(total), length, "->");
        }
        if (space && space->name()) {
            length = appendBounded(buffer, S32(total), length, space->name());
            length = appendBounded(buffer, S32(total), length, "::");
        }
        if (frame->scopeName()) {
            length = appendBounded(buffer, S32(total), length, frame->scopeName());
        }
    }
    return buffer;
}

bool resolveScriptPath(char* out, U32 size, const char* path) {
    if (!out || size == 0) {
        return false;
    }
    out[0] = '\0';
    path = path ? path : "";
    CodeBlock* running = CodeBlock::current();
    const char* base = running ? running->fileName() : nullptr;
    bool modRelative = path[0] == '~' && path[1] == '/';
    bool fileRelative = path[0] == '.' && path[1] == '/';
    if (!base || (!modRelative && !fileRelative)) {
        if (stringLength(path) + 1 > size) {
            logError("Buffer overflow attempting to expand filename: %s", path);
            return false;
        }
        stringCopy(out, path);
        return true;
    }
    // "~/" cuts at the first slash and "./" at the last: with base "mod/ui/a.cs", "~/x.cs" becomes
    // "mod/x.cs" and "./x.cs" becomes "mod/ui/x.cs".
    const char* cut = modRelative ? stringFindChar(base, '/') : stringFindLastChar(base, '/');
    if (!cut) {
        logError("Illegal CodeBlock path detected (no mod directory): %s", base);
        return false;
    }
    U32 baseLength = static_cast<U32>(cut - base);
    U32 pathLength = stringLength(path);
    // The result is the base part and the path without its first character, plus a NUL.
    if (baseLength + pathLength > size) {
        logError("Buffer overflow attempting to expand filename: %s", path);
        return false;
    }
    memoryCopy(out, base, baseLength);
    // The path brings its own slash and, as pathLength bytes are taken from path + 1, its NUL as
    // well.
    memoryCopy(out + baseLength, path + 1, pathLength);
    return true;
}

} // namespace Con
