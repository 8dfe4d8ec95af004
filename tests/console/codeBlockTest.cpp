// Code blocks: the line table and file lines, function parameters, the run-time form of
// tagged strings, the list of loaded blocks and the lifetime of code defining functions.
#include "console/codeBlock.h"
#include "console/compileJob.h"

#include "console/compiler.h"
#include "console/namespace.h"
#include "core/chunkAllocator.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const FunctionSource = R"($top = 1;
function Player::hit(%this, %damage) {
   %d = %damage;

   return %d * 2;
}
$after = 2;
)";

// Instruction indexes in the code of FunctionSource.
constexpr U32 HitDeclaredAt = 6; // OpFuncDecl
constexpr U32 FirstStatementAt = 15;
constexpr U32 ReturnAt = 22;

std::string listing(const CodeBlock& block) {
    Vector<char> text;
    block.dump(text);
    return text.data();
}

// Blocks other tests of the same process left in the list stay behind the ones made here.
U32 blocksInList() {
    U32 count = 0;
    for (CodeBlock* walk = CodeBlock::firstInList(); walk; walk = walk->nextInList()) {
        ++count;
    }
    return count;
}

} // namespace

TEST(CodeBlock, LineTableMapsInstructionsToSourceLines) {
    CodeBlock block;
    ASSERT_TRUE(block.compileText(internString("lines.cs", true), FunctionSource));
    ASSERT_EQ(block.lineBreakPairCount(), 2u) << listing(block);
    ASSERT_EQ(block.code()[FirstStatementAt], OpSetCurVar) << listing(block);
    ASSERT_EQ(block.code()[ReturnAt], OpLoadImmFloat) << listing(block);

    struct Case {
        U32 ip;
        U32 line;
        U32 opcode;
    };
    const Case cases[] = {
        {0, 0, OpInvalid},             // top-level code has no entries
        {HitDeclaredAt, 0, OpInvalid}, // before the first statement of any function
        {FirstStatementAt, 3, OpSetCurVar},
        {FirstStatementAt + 2, 3, OpSetCurVar}, // inside the statement
        {ReturnAt, 5, OpLoadImmFloat},
        {ReturnAt + 1, 0, OpInvalid}, // after the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        CodeBlock::BreakLine found = block.findBreakLine(c.ip);
        EXPECT_EQ(found.line, c.line);
        EXPECT_EQ(found.opcode, c.opcode);
    }
    EXPECT_STREQ(block.getFileLine(ReturnAt), "lines.cs (5)");
}

TEST(CodeBlock, AnonymousTextsReportInput) {
    CodeBlock block;
    ASSERT_TRUE(block.compileText(nullptr, FunctionSource));
    EXPECT_STREQ(block.getFileLine(0), "<input> (0)");
    EXPECT_STREQ(block.getFileLine(ReturnAt), "<input> (5)");
    EXPECT_EQ(block.fileName(), nullptr);
    EXPECT_EQ(block.modPath(), internString(""));
}

TEST(CodeBlock, FunctionArgumentsAreListedWithoutTheirSigil) {
    CodeBlock block;
    ASSERT_TRUE(block.compileText(nullptr, "function f(%first, %second) {}\nfunction g() {}"));
    char text[64];
    // Functions are named by the word after their OpFuncDecl.
    block.getFunctionArgs(1, text, sizeof(text));
    EXPECT_STREQ(text, "var first, var second");
    block.getFunctionArgs(11, text, sizeof(text));
    EXPECT_STREQ(text, "");
    block.getFunctionArgs(block.codeSize(), text, sizeof(text));
    EXPECT_STREQ(text, "");
    char small[8];
    block.getFunctionArgs(1, small, sizeof(small));
    EXPECT_STREQ(small, "var fir");
}

TEST(CodeBlock, TagIdsAreStoredOnlyWithinTheirReservedBytes) {
    struct Case {
        const char* text;
        U32 id;
        bool stored;
        const char* result; // the constant after the call (byte 1 shown as "^")
    };
    const Case cases[] = {
        {"a", 7, true, "^7"},
        {"a", 99999, true, "^99999"},
        {"a", 100000, false, "a"},
        {"", 4294967295u, false, ""},
        {"long enough", 4294967295u, true, "^4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.id));
        ChunkAllocator arena(CompileArenaBlockSize);
        CompilerStringTable table(arena);
        U32 offset = table.add(c.text, true, true);
        U32 next = table.add("next", true, false);
        char* strings = table.build();
        CapturedLog log;
        EXPECT_EQ(CodeBlock::storeTagId(strings, table.totalSize(), offset, c.id), c.stored);
        std::string shown = strings + offset;
        if (!shown.empty() && shown[0] == 1) {
            shown[0] = '^';
        }
        EXPECT_EQ(shown, c.result);
        // The next constant is never touched.
        EXPECT_STREQ(strings + next, "next");
        EXPECT_EQ(log.containing("CodeBlock::storeTagId: tag id").size(), c.stored ? 0u : 1u);
        memoryFree(strings);
    }
    char table[8] = "abc";
    EXPECT_FALSE(CodeBlock::storeTagId(table, sizeof(table), 8, 1));
    // A table cut short of the reserved bytes gives only the bytes it has.
    char cut[4] = {'a', 0, 0, 0};
    EXPECT_FALSE(CodeBlock::storeTagId(cut, sizeof(cut), 0, 1234));
    EXPECT_TRUE(CodeBlock::storeTagId(cut, sizeof(cut), 0, 12));
    EXPECT_STREQ(cut + 1, "12");
}

TEST(CodeBlock, ANewerBlockOfTheSameNameReplacesTheOlderInTheList) {
    CodeBlock* const headBefore = CodeBlock::firstInList();
    const U32 countBefore = blocksInList();
    StringTableEntry name = internString("mods/ui/list.cs", true);
    CodeBlock older;
    ASSERT_TRUE(older.compileText(name, "$x = 1;"));
    EXPECT_EQ(CodeBlock::firstInList(), &older);
    EXPECT_EQ(older.modPath(), internString("mods"));
    {
        CodeBlock other;
        ASSERT_TRUE(other.compileText(internString("other.cs", true), "$y = 1;"));
        CodeBlock newer;
        ASSERT_TRUE(newer.compileText(name, "$x = 2;"));
        U32 listed = 0;
        for (CodeBlock* walk = CodeBlock::firstInList(); walk; walk = walk->nextInList()) {
            EXPECT_NE(walk, &older);
            ++listed;
        }
        EXPECT_EQ(listed, countBefore + 2);
        EXPECT_EQ(CodeBlock::firstInList(), &newer);
    }
    EXPECT_EQ(CodeBlock::firstInList(), headBefore);
}

TEST(CodeBlock, FunctionsKeepTheirCodeAfterTheSourceIsGone) {
    std::string source = "function keep(%a) { return \"kept\" @ %a; }";
    CodeBlock* block = new CodeBlock();
    ASSERT_TRUE(block->compileText(internString("keep.cs", true), source.c_str()));
    const std::string before = listing(*block);
    source.assign(source.size(), '#');
    EXPECT_EQ(listing(*block), before);

    // What a declaration does when run: the namespace entry holds the block.
    StringTableEntry function = internString("keepTestFunction");
    Namespace::addScriptFunction(nullptr, nullptr, function, block, 1);
    EXPECT_EQ(block->refCount(), 1u);
    Namespace::Entry* entry = Namespace::global()->lookupEntry(function);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->codeBlock, block);

    // Replacing the function releases the block, which then goes away (and leaves the
    // list).
    Namespace::addScriptFunction(nullptr, nullptr, function, nullptr, 0);
    for (CodeBlock* walk = CodeBlock::firstInList(); walk; walk = walk->nextInList()) {
        EXPECT_NE(walk->fileName(), internString("keep.cs", true));
    }
}

TEST(CodeBlock, EmptyTextsCompileToNothing) {
    CodeBlock block;
    EXPECT_FALSE(block.compileText(nullptr, "// only a comment\n"));
    EXPECT_EQ(block.codeSize(), 0u);
}
