// Compiled script files: what the writer stores comes back from the reader as the same
// code, in both versions, and files that do not fit are refused whole.
#include "console/codeBlock.h"

#include "console/compiledFile.h"
#include "console/compiledFileTestSupport.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first script holds one function and three assignments; it is also the one that the cutting
// and flipping test loads again for each byte and each bit. The other two add packages, loops,
// both switch parts, objects, fields and the "? :" form.
const char* const Scripts[] = {
    R"(function add(%a, %b) { return %a + %b; }
$sum = add(1, 2.5);
$text = "a" @ "b" SPC 'tag' NL "x" TAB 1.25;
)",
    R"(package CompiledPackage {
   function Thing::go(%this, %n) { return Parent::go(%this, %n) + 1; }
};
for (%i = 0; %i < 3; %i++) { if (%i == 1) continue; $n[%i] += %i * 2; }
switch$ ($x) { case "a": $y = 1; default: $y = "two"; }
while ($w < 2) { $w++; break; }
)",
    R"(new ScriptObject(CompiledNamed) { field = "v"; list[2] = 3; new SimGroup() {}; };
%o = CompiledNamed; %o.field = %o.field @ "!"; %o.call(7, 256, 70000);
$neg = -$x ? !$y : ~$z;
)",
};

// A function first, so that the code starts with OpFuncDecl; it calls, is called, and
// stores integers below and above the version 33 word mark.
const char* const ProbeScript = R"(function probe(%a) { return %a @ "-" @ 7; }
$probeSmall = 7; $probeMark = 255; $probeWide = 256; $probeLarge = 70000;
$probe = probe("x");
)";

// The string is copied up to the first NUL before the vector goes out of scope, so this relies on
// dump ending its text with one.
std::string blockListing(const CodeBlock& block) {
    Vector<char> text;
    block.dump(text);
    return text.data();
}

// Walks the chain of blocks that CodeBlock keeps from firstInList on. A block answers to it only
// while it is linked there.
bool isListed(StringTableEntry name) {
    for (CodeBlock* block = CodeBlock::firstInList(); block; block = block->nextInList()) {
        // Names are compared as pointers, which is enough because both are entries of the string
        // table. A caller has to pass an interned name.
        if (block->fileName() == name) {
            return true;
        }
    }
    return false;
}

class CompiledFileTest : public testing::Test {
protected:
    // mWorking is a member, so its folder is there before the manager is created and goes only
    // after TearDown has destroyed the manager.
    void SetUp() override { ResManager::create(false); }
    void TearDown() override { ResManager::destroy(); }

    // The file the writer makes of text.
    std::string compiled(const char* text) {
        // ASSERT_TRUE cannot be used in a function that returns a value. A failed compilation is
        // recorded, and the caller goes on with whatever could be read.
        CodeBlock scratch;
        // The path is the same on each call, so the bytes are returned as a copy and do not depend
        // on the file staying as it is.
        EXPECT_TRUE(scratch.compileToFile("mod/t.cs.dso", internString("mod/t.cs"), text));
        return TempDir::read(mWorking.folder().file("mod/t.cs.dso"));
    }

    // Reads bytes as a compiled file: the version word, then the rest.
    static bool load(CodeBlock& block, const std::string& bytes, const char* name) {
        // MemStream is given a pointer to writable bytes, which a const string does not offer. The
        // copy is declared before the stream and therefore outlives it.
        std::vector<char> copy(bytes.begin(), bytes.end());
        MemStream stream(U32(copy.size()), copy.data(), true, false);
        U32 version = 0;
        // The version word is taken off the stream first, because loadCompiled expects the
        // position just behind it. When that read fails, the block is not touched at all.
        return stream.read(&version) && block.loadCompiled(internString(name), stream, version);
    }

    WorkingFolder mWorking;
};

} // namespace

TEST_F(CompiledFileTest, LoadedCodeListsAsCodeCompiledInMemory) {
    for (const char* script : Scripts) {
        SCOPED_TRACE(script);
        CodeBlock inMemory;
        // The block compiled in memory is the reference; it never passes through a file.
        ASSERT_TRUE(inMemory.compileText(internString("mod/memory.cs"), script));
        std::string bytes = compiled(script);
        EXPECT_EQ(wordAt(bytes, 0), CompiledFile::Version);
        // Both forms come from one writer run, so a difference between them can only come from the
        // conversion or from the reader.
        for (const std::string& form : {bytes, toVersion33(bytes)}) {
            CodeBlock loaded;
            ASSERT_TRUE(load(loaded, form, "mod/loaded.cs"));
            EXPECT_EQ(blockListing(loaded), blockListing(inMemory));
            // These are pointers, and EXPECT_EQ compares their addresses: the mod path has to be
            // the interned "mod" itself, not just equal text.
            EXPECT_EQ(loaded.modPath(), internString("mod"));
        }
    }
}

TEST_F(CompiledFileTest, Version33StoresWideWordsBehindTheMark) {
    std::string bytes = compiled(ProbeScript);
    std::string old = toVersion33(bytes);
    // The layout has to be taken from the version 34 bytes, where each code word has four bytes.
    // With N words the code shrinks from 4N bytes to N, plus four more for each of the three wide
    // words, which gives the 3N less and 12 more below.
    CompiledLayout layout(bytes);
    // 255, 256 and 70000 take five bytes each, every other word one.
    EXPECT_EQ(old.size(), bytes.size() - 3 * layout.codeSize + 3 * 4);
    CodeBlock fromNew;
    CodeBlock fromOld;
    ASSERT_TRUE(load(fromNew, bytes, "mod/new.cs"));
    ASSERT_TRUE(load(fromOld, old, "mod/old.cs"));
    EXPECT_EQ(blockListing(fromOld), blockListing(fromNew));
    // The line break belongs to the search text: without it "OpLoadImmUInt 7" would also be found
    // in the line of 70000. 255 is the edge case, since as a single byte it would read as the
    // mark.
    for (const char* operand : {"OpLoadImmUInt 7\n", "OpLoadImmUInt 255\n", "OpLoadImmUInt 256\n",
                                "OpLoadImmUInt 70000\n"}) {
        EXPECT_NE(blockListing(fromOld).find(operand), std::string::npos) << operand;
    }
}

TEST_F(CompiledFileTest, AnIdentifierPastTheGlobalStringsIsTheEmptyOne) {
    std::string bytes = compiled("$probeVariable = 1;");
    CompiledLayout layout(bytes);
    // With exactly one entry in the table, the word changed next surely belongs to $probeVariable.
    ASSERT_EQ(wordAt(bytes, layout.identifiersAt), 1u);
    // Valid offsets end at globalStringsSize - 1, so this is the first one outside. Four bytes
    // behind the count lies the entry's text offset.
    putWord(bytes, layout.identifiersAt + 4, layout.globalStringsSize);
    CodeBlock block;
    ASSERT_TRUE(load(block, bytes, "mod/empty.cs"));
    // The file loads all the same, and the instruction names the empty identifier in place of the
    // variable.
    EXPECT_NE(blockListing(block).find("OpSetCurVarCreate \"\""), std::string::npos) << blockListing(block);
}

TEST_F(CompiledFileTest, FilesThatDoNotFitAreRefusedWhole) {
    const std::string good = compiled(ProbeScript);
    const CompiledLayout layout(good);
    const U32 callAt = layout.findInstruction(good, OpCallFuncResolve);
    const U32 jumpAt = layout.findInstruction(good, OpFuncDecl);
    // findInstruction returns codeSize when it finds nothing, and the edits below would then write
    // behind the code.
    ASSERT_LT(callAt, layout.codeSize);
    // Several expected messages name instruction 0, which holds only while the function
    // declaration comes first.
    ASSERT_EQ(jumpAt, 0u);
    // The first identifier entry: its offset, its count and its first place.
    const size_t identAt = layout.identifiersAt + 4;
    const U32 identIp = wordAt(good, identAt + 8);
    // This is where the last code word starts; an edit there replaces all four of its bytes.
    const size_t lastCodeByte = layout.wordOffset(layout.codeSize - 1);

    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    // Each call starts from a new copy of the good file, so a case differs from it in one word
    // only.
    auto edited = [&](size_t offset, U32 value) {
        std::string bytes = good;
        putWord(bytes, offset, value);
        return bytes;
    };
    std::string noNul = good;
    // The texts start four bytes behind their size word, so this is the NUL that ends the last of
    // them.
    noNul[layout.globalStringsSizeAt + 4 + layout.globalStringsSize - 1] = 'x';
    // Each message is a part of the expected log line. The oversized code count is chosen with
    // care: 0x40000000 words of four bytes are 2^32 bytes, which is 0 in 32-bit arithmetic. The
    // target of OpFuncDecl is its word 5, and 1 points at its own name operand. The type of a call
    // is its word 3. A line entry is a line followed by an instruction index, hence the offset of
    // 4.
    const Case cases[] = {
        {"unknown version", edited(0, 35), "version 35 is not read"},
        {"global strings too long", edited(layout.globalStringsSizeAt, 0xFFFFFFF0u),
         "global strings: the size does not fit"},
        {"text without NUL", noNul, "global strings: the last text has no NUL"},
        {"code too long", edited(layout.codeSizeAt, 0x40000000u), "do not fit the file"},
        {"no opcode", edited(layout.wordOffset(0), 200), "no whole instruction at instruction 0"},
        {"identifier word set", edited(layout.wordOffset(identIp), 5),
         "an identifier word that is not 0"},
        {"jump into an instruction", edited(layout.wordOffset(jumpAt + 5), 1),
         "a target that is no instruction at instruction 0"},
        {"resolved call", edited(layout.wordOffset(callAt), OpCallFunc), "a call already resolved"},
        {"unknown call type", edited(layout.wordOffset(callAt + 3), 5), "an unknown call type"},
        {"no return at the end", edited(lastCodeByte, OpBreak), "does not end with OpReturn"},
        {"line inside an instruction", edited(layout.linesAt + 4, 1),
         "line entry 0 names instruction 1"},
        {"identifier placed on an operand", edited(identAt + 8, 0), "which names none"},
        {"identifier count too large", edited(layout.identifiersAt, 0x10000000u),
         "the identifier count does not fit"},
        {"bytes after the end", good + "x", "1 bytes follow the identifier table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        CodeBlock block;
        EXPECT_FALSE(load(block, c.bytes, "mod/refused.cs"));
        // One problem gives one message; the log is new for each case, so earlier cases do not
        // count.
        EXPECT_EQ(log.containing(c.problem).size(), 1u);
        EXPECT_EQ(block.codeSize(), 0u);
        // The block is still alive here, so its absence from the list comes from the refusal and
        // not from its destruction.
        EXPECT_FALSE(isListed(internString("mod/refused.cs")));
    }
}

// Every cut of the file is refused, and no flipped bit makes the reader misbehave; what
// still loads can be walked instruction by instruction.
TEST_F(CompiledFileTest, CutAndFlippedFilesNeverHurtTheReader) {
    const std::string good = compiled(Scripts[0]);
    // The lengths run from 0 to one byte short of the whole, so cuts inside the version word and
    // inside the last table are included.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        CodeBlock block;
        EXPECT_FALSE(load(block, good.substr(0, length), "mod/cut.cs"));
    }
    U32 loadedCount = 0;
    for (size_t offset = 0; offset < good.size(); ++offset) {
        for (U32 bit = 0; bit < 8; ++bit) {
            std::string bytes = good;
            bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
            CodeBlock block;
            // Either outcome is accepted for a flipped bit. Only a file that loads has to pass the
            // listing check.
            if (load(block, bytes, "mod/flipped.cs")) {
                ++loadedCount;
                EXPECT_EQ(blockListing(block).find("<bad word"), std::string::npos)
                    << "offset " << offset << " bit " << bit;
            }
        }
    }
    // Flips in texts, numbers and line numbers leave a usable file.
    EXPECT_GT(loadedCount, 0u);
}

TEST_F(CompiledFileTest, NothingIsWrittenAfterASyntaxError) {
    CodeBlock scratch;
    // The first statement is correct and the error comes in the second, so this also shows that no
    // part of the code is written ahead of the error.
    EXPECT_FALSE(
        scratch.compileToFile("mod/bad.cs.dso", internString("mod/bad.cs"), "$a = 1;\n$b = ;\n"));
    EXPECT_TRUE(TempDir::read(mWorking.folder().file("mod/bad.cs.dso")).empty());
    // An empty read would not tell a missing file from an empty one, so the resource manager is
    // asked as well.
    EXPECT_EQ(ResManager::get()->findEntry("mod/bad.cs.dso"), nullptr);
}

TEST_F(CompiledFileTest, OnlyWritablePathsAreWritten) {
    // The third name would end up inside the folder again, yet its ".." is enough to refuse it.
    // The script itself is correct, so only the path can be the cause.
    for (const char* name : {"../outside.cs.dso", "/tmp/absolute.cs.dso", "mod/../up.cs.dso"}) {
        SCOPED_TRACE(name);
        CodeBlock scratch;
        CapturedLog log;
        EXPECT_FALSE(scratch.compileToFile(name, internString("mod/w.cs"), "$w = 1;"));
        EXPECT_EQ(log.containing("cannot create").size(), 1u);
    }
}

// "break" as a value reads back from a compiled file as the same text, also where another
// spelling of the word was interned first (the file's words are interned without regard
// to case).
TEST_F(CompiledFileTest, TheWordBreakAsAValueReadsBackAsCompiledInMemory) {
    // This has to come before both compilations. From here on, a lookup of "break" that ignores
    // case can return the entry spelled "BREAK".
    internString("BREAK");
    const char* script = "function word() { return break; }\n$word = word(break);\n";
    CodeBlock inMemory;
    ASSERT_TRUE(inMemory.compileText(internString("mod/memory.cs"), script));
    CodeBlock loaded;
    ASSERT_TRUE(load(loaded, compiled(script), "mod/loaded.cs"));
    EXPECT_EQ(blockListing(loaded), blockListing(inMemory));
}
