// "mathInit": lets a script choose the math back end's versions by processor extension.
#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/processor.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"

namespace {

struct ExtensionWord {
    const char* word;
    U32 flag;
};

const ExtensionWord ExtensionWords[] = {
    {"C", ProcessorDescription::PlainC}, {"FPU", ProcessorDescription::FloatingPoint},
    {"MMX", ProcessorDescription::Mmx},  {"3DNOW", ProcessorDescription::ThreeDNow},
    {"SSE", ProcessorDescription::Sse},
};

} // namespace

// No words, or "DETECT" among them (later words unread), install what the processor
// offers; otherwise the named extensions that it offers, the portable versions always.
ConsoleFunction(mathInit, void, 1, 10, "") {
    if (argc == 1) {
        Math::init(0);
        return;
    }
    U32 flags = ProcessorDescription::PlainC;
    for (S32 i = 1; i < argc; ++i) {
        if (stringCompareNoCase(argv[i], "DETECT") == 0) {
            Math::init(0);
            return;
        }
        bool known = false;
        for (const ExtensionWord& extension : ExtensionWords) {
            if (stringCompareNoCase(argv[i], extension.word) == 0) {
                flags |= extension.flag;
                known = true;
            }
        }
        if (!known) {
            Con::logInfo("Error: MathInit(): ignoring unknown math extension '%s'", argv[i]);
        }
    }
    Math::init(flags);
}
