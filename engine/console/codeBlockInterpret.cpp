// The interpreter's entry point. This build compiles script but does not execute it: a
// block asked to run logs an error and leaves the current text as it is.
#include "console/codeBlock.h"

#include "core/log.h"

void CodeBlock::interpret(const InterpretArgs& args) {
    Con::logError("CodeBlock::interpret: no interpreter in this build; %s at %u not run",
                  mFileName ? mFileName : "<input>", args.ip);
}
