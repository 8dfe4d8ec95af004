// Writing compiled script files: a source compiled for a file, and the unit stored in the
// layout of compiledFile.h.
#include "console/compiledFile.h"

#include "console/codeBlock.h"
#include "console/compileJob.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"

namespace {

// Compiles a source text and stores the resulting unit as a compiled file. compileToFile compiles
// first and creates the file only on success, then writeCompiled puts out the tables, code and
// line pairs in the order the loader reads them. The identifier table comes from the job, not from
// the unit, so the job must outlive the writing. Each writer returns false at the first failed
// write, and closeCompiledFile turns such a failure into a removed file.
bool writeStrings(Stream& stream, const char* strings, U32 sizeBytes) {
    return stream.write(sizeBytes) && (sizeBytes == 0 || stream.writeBytes(sizeBytes, strings));
}

// Each double as its IEEE 754 bits, low word first.
bool writeFloats(Stream& stream, const F64* floats, U32 count) {
    bool ok = stream.write(count);
    for (U32 i = 0; ok && i < count; ++i) {
        U64 bits = 0;
        // The bits are copied, not converted: 1.0 is 0x3FF0000000000000, written as 0 and then
        // 0x3FF00000.
        memoryCopy(&bits, &floats[i], sizeof(bits));
        ok = stream.write(static_cast<U32>(bits)) && stream.write(static_cast<U32>(bits >> 32));
    }
    return ok;
}

// Code compiled for a file leaves its identifier words 0, so every word fits 32 bits.
bool writeWords(Stream& stream, const CodeWord* words, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        // A word above 32 bits fails the write instead of losing its upper half.
        if (words[i] > U32_MAX || !stream.write(static_cast<U32>(words[i]))) {
            return false;
        }
    }
    return true;
}

U32 locationCount(const CompilerIdentTable::Entry& entry) {
    U32 count = 0;
    for (const CompilerIdentTable::Location* at = entry.locations; at; at = at->next) {
        ++count;
    }
    return count;
}

// The identifier table of the compilation, in its own order.
bool writeIdentifiers(Stream& stream, const CompilerIdentTable& identifiers) {
    // The list keeps no count that is used here, so it is walked once beforehand: the reader needs
    // the count ahead of the entries.
    U32 count = 0;
    for (const CompilerIdentTable::Entry* entry = identifiers.first(); entry; entry = entry->next) {
        ++count;
    }
    bool ok = stream.write(count);
    for (const CompilerIdentTable::Entry* entry = identifiers.first(); ok && entry;
         entry = entry->next) {
        // A text at offset 12 used at instructions 5 and 40 is written as 12, 2, 5, 40.
        ok = stream.write(entry->offset) && stream.write(locationCount(*entry));
        for (const CompilerIdentTable::Location* at = entry->locations; ok && at; at = at->next) {
            ok = stream.write(at->ip);
        }
    }
    return ok;
}

bool createCompiledFile(FileStream& stream, const char* compiledName) {
    ResManager* manager = ResManager::get();
    if (!manager || !manager->createFileForWrite(stream, compiledName, File::Write)) {
        Con::logError("CodeBlock::compileToFile: cannot create %s", compiledName);
        return false;
    }
    return true;
}

// A file left half written would only be refused when read; it goes at once.
bool closeCompiledFile(FileStream& stream, const char* compiledName, bool written) {
    // flush stands first so that it runs even after a failed write, and its own failure counts as
    // a failed write too.
    written = stream.flush() && written;
    // The stream is closed before the file it holds open is deleted.
    stream.close();
    if (!written) {
        Con::logError("CodeBlock::compileToFile: writing %s failed", compiledName);
        deleteFile(compiledName);
        // No null check is needed: this point is reached only after createCompiledFile found the
        // manager.
        ResManager::get()->removeFile(compiledName);
    }
    return written;
}

} // namespace

bool CodeBlock::compileToFile(const char* compiledName, StringTableEntry sourceName,
                              const char* text) {
    CompileJob job(text, sourceName, CompilePurpose::File);
    if (!compile(job)) {
        return false;
    }
    FileStream stream;
    // writeCompiled runs as an argument, so the contents are written before closeCompiledFile
    // starts; when creation fails, neither runs.
    return createCompiledFile(stream, compiledName) &&
           closeCompiledFile(stream, compiledName, writeCompiled(stream, job.identTable()));
}

bool CodeBlock::writeCompiled(Stream& stream, const CompilerIdentTable& identifiers) const {
    return stream.write(CompiledFile::Version) &&
           writeStrings(stream, mGlobalStrings, mGlobalStringsSize) &&
           writeFloats(stream, mGlobalFloats, mGlobalFloatCount) &&
           writeStrings(stream, mFunctionStrings, mFunctionStringsSize) &&
           writeFloats(stream, mFunctionFloats, mFunctionFloatCount) && stream.write(mCodeSize) &&
           stream.write(mLineBreakPairCount) && writeWords(stream, mCode, mCodeSize) &&
           writeWords(stream, mLineBreakPairs, 2 * mLineBreakPairCount) &&
           writeIdentifiers(stream, identifiers);
}
