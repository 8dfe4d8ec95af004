// Scheduled script calls and the script functions over the event queue.
#include "console/simEvent.h"

#include "console/callStack.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 OriginReserve = 64;
constexpr U32 SimEventFrameTextSize = 512;

// Scheduled calls running now, nested, and the origin of the innermost one.
S32 gScheduledCallDepth = 0;
const char* gCurrentOrigin = nullptr;

char** copyTexts(S32 argc, const char** argv) {
    U32 bytes = U32(argc) * sizeof(char*);
    for (S32 i = 0; i < argc; ++i) {
        bytes += stringLength(argv[i]) + 1;
    }
    char** block = static_cast<char**>(ENV_ALLOC(bytes));
    char* text = reinterpret_cast<char*>(block + argc);
    for (S32 i = 0; i < argc; ++i) {
        block[i] = text;
        text = stringCopy(text, argv[i]) + stringLength(argv[i]) + 1;
    }
    return block;
}

char* buildOrigin(S32 delayMs) {
    if (gScheduledCallDepth > 0) {
        char* origin = static_cast<char*>(ENV_ALLOC(OriginReserve));
        formatBuffer(origin, OriginReserve, "(SCHEDULE %d, recursive)", delayMs);
        return origin;
    }
    const char* stack = Con::getCallStackString(-1, nullptr, 0);
    U32 size = stringLength(stack) + OriginReserve;
    char* origin = static_cast<char*>(ENV_ALLOC(size));
    formatBuffer(origin, size, "(SCHEDULE %d) <- %s", delayMs, stack);
    return origin;
}

// The integer part of the text read as a float, kept inside the S32 range.
S32 delayFromText(const char* text) {
    F32 value = stringToFloat(text);
    if (!(value > -2147483648.0f)) {
        return value != value ? 0 : S32_MIN;
    }
    return value < 2147483648.0f ? S32(value) : S32_MAX;
}

void describeCaller(char* inner, char* outer) {
    Con::describeFrame(inner, SimEventFrameTextSize, 0);
    Con::describeFrame(outer, SimEventFrameTextSize, 1);
}

U32 postCall(SimObject* target, S32 argc, const char** argv, bool isMethod, S32 delayMs) {
    SimConsoleEvent* event = new SimConsoleEvent(argc, argv, isMethod, delayMs);
    return Sim::queueEvent(target, event, Sim::currentTime() + U32(delayMs));
}

} // namespace

SimConsoleEvent::SimConsoleEvent(S32 argc, const char** argv, bool isMethod, S32 delayMs)
    : mArgc(argc), mArgv(copyTexts(argc, argv)), mIsMethod(isMethod),
      mOrigin(buildOrigin(delayMs)) {}

SimConsoleEvent::~SimConsoleEvent() {
    memoryFree(mArgv);
    memoryFree(mOrigin);
}

void SimConsoleEvent::process(SimObject* target) {
    const char* outerOrigin = gCurrentOrigin;
    ++gScheduledCallDepth;
    gCurrentOrigin = mOrigin;
    Con::setScheduledCallOrigin(mOrigin);
    const char** argv = const_cast<const char**>(mArgv);
    if (mIsMethod) {
        Con::execute(target, mArgc, argv);
    } else {
        Con::callFunction(mArgc, argv);
    }
    --gScheduledCallDepth;
    gCurrentOrigin = outerOrigin;
    Con::setScheduledCallOrigin(outerOrigin);
}

// schedule(delay, object, function, arguments...): a reference that names no object but
// begins with "0" stands for "RootGroup". The reference only decides when the call is
// dropped: deleting it cancels the call.
ConsoleFunction(schedule, S32, 4, 0, "schedule(delayMs, object, function, args...)") {
    S32 delayMs = delayFromText(argv[1]);
    SimObject* target = Sim::lookupObject(argv[2]);
    if (!target && argv[2][0] != '0') {
        return 0;
    }
    if (!target) {
        target = Sim::rootGroup();
    }
    if (!argv[3][0]) {
        char inner[SimEventFrameTextSize];
        char outer[SimEventFrameTextSize];
        describeCaller(inner, outer);
        Con::logErrorIn(Con::LogSystem::General, "Schedule: no command. %s <- %s", inner, outer);
        return 0;
    }
    return S32(postCall(target, argc - 3, argv + 3, false, delayMs));
}

// obj.schedule(delay, method, arguments...): the call gets the method name, the object's id
// and the arguments.
ConsoleMethod(SimObject, schedule, S32, 4, 0, "obj.schedule(delayMs, method, args...)") {
    Vector<const char*> texts;
    texts.pushBack(argv[3]);
    texts.pushBack(argv[1]);
    for (S32 i = 4; i < argc; ++i) {
        texts.pushBack(argv[i]);
    }
    S32 delayMs = delayFromText(argv[2]);
    return S32(postCall(object, S32(texts.size()), texts.data(), true, delayMs));
}

namespace {

// The event number a script passes: an integer as it is, without its digits; a text as
// stringToUnsigned reads it, which gives the same number for an integer's digits.
U32 eventArgument(ConsoleArguments& args) {
    return args.isInteger(1) ? U32(args.integer(1)) : stringToUnsigned(args.text(1), nullptr, 10);
}

} // namespace

ConsoleFunctionArguments(cancel, void, 2, 2, "cancel(eventId)") {
    Sim::cancelQueuedEvent(eventArgument(args));
}

ConsoleFunctionArguments(isEventPending, bool, 2, 2, "isEventPending(eventId)") {
    return Sim::isEventPending(eventArgument(args));
}

ConsoleFunctionArguments(getEventTimeLeft, S32, 2, 2, "getEventTimeLeft(eventId)") {
    return Sim::getEventTimeLeft(eventArgument(args));
}

ConsoleFunction(countPendingEvents, S32, 1, 1, "countPendingEvents()") {
    return S32(Sim::getEventCount());
}
