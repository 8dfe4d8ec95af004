// Code block lifetime.
#include "console/codeBlock.h"

CodeBlock* CodeBlock::smCurrentCodeBlock = nullptr;

CodeBlock::CodeBlock(StringTableEntry fileName) : mFileName(fileName) {}

CodeBlock::~CodeBlock() = default;

void CodeBlock::decRefCount() {
    if (mRefCount > 0 && --mRefCount == 0) {
        delete this;
    }
}
