// "exec" and "compile": finding a script's source and compiled file, choosing between
// them, and running what was chosen.
#include "console/scriptExec.h"

#include "console/callStack.h"
#include "console/codeBlock.h"
#include "console/compiledFile.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/streamToEnd.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ExpandedNameSize = 1024;
// An expanded name with ".dso" or ".sgo".
constexpr U32 CompiledNameSize = ExpandedNameSize + 4;
constexpr U32 CompileFunctionNameSize = 512;
const char* const DownloadFolder = "dc/cache";
constexpr U32 DownloadFolderLength = 8;

// The execs running now, the newest included; the loading line shows one "." for each.
U32 gActiveExecs = 0;

class ActiveExec {
public:
    ActiveExec() { ++gActiveExecs; }
    ~ActiveExec() { --gActiveExecs; }
    ActiveExec(const ActiveExec&) = delete;
    ActiveExec& operator=(const ActiveExec&) = delete;
};

// The files of one exec. compiledName is the name the compiled file has or will have.
struct ScriptFiles {
    StringTableEntry name = nullptr;
    bool isMission = false;
    ResourceObject* source = nullptr;
    ResourceObject* compiled = nullptr;
    bool compiledRefused = false;
    char compiledName[CompiledNameSize] = "";
};

bool applicationStopping() {
    const GameInterface* application = GameInterface::existing();
    return application && !application->isRunning();
}

bool isDownloadedPath(const char* path) {
    return path && stringCompareNoCaseN(path, DownloadFolder, DownloadFolderLength) == 0 &&
           (path[DownloadFolderLength] == '\0' || path[DownloadFolderLength] == '/');
}

// The entry of a script or compiled file; downloaded content counts as absent.
ResourceObject* findRunnable(const char* path) {
    ResManager* manager = ResManager::get();
    ResourceObject* entry = manager ? manager->findWithCacheFallback(path) : nullptr;
    if (entry && isDownloadedPath(entry->path)) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "exec: %s/%s is downloaded content and is not run.", entry->path,
                          entry->name);
        return nullptr;
    }
    return entry;
}

// An archive entry has the time of its archive.
bool lastWriteTime(const ResourceObject* entry, FileTime* time) {
    if (entry->flags & ResourceObject::OnDisk) {
        return entry->readFileTimes(nullptr, time);
    }
    if (!(entry->flags & ResourceObject::InZip)) {
        return false;
    }
    char archive[ResManager::PathBufferSize];
    S32 length = entry->zipPath ? formatBuffer(archive, sizeof(archive), "%s/%s", entry->zipPath,
                                               entry->zipName)
                                : formatBuffer(archive, sizeof(archive), "%s", entry->zipName);
    return length >= 0 && getFileTimes(archive, nullptr, time);
}

// Without a source (or one gone from the disk since the last scan) the compiled file is
// always used; with one, while it is not older.
bool compiledIsCurrent(const ScriptFiles& files) {
    FileTime sourceTime = 0;
    if (!files.source || !lastWriteTime(files.source, &sourceTime)) {
        return true;
    }
    FileTime compiledTime = 0;
    return lastWriteTime(files.compiled, &compiledTime) &&
           fileTimeOrder(compiledTime, sourceTime) >= 0;
}

bool isMissionFile(const char* name) {
    const char* dot = stringFindLastChar(name, '.');
    return dot && stringCompareNoCase(dot, ".mis") == 0;
}

// "name.dso", else "name.sgo" when only that exists.
void findCompiled(ScriptFiles& files) {
    formatBuffer(files.compiledName, sizeof(files.compiledName), "%s.dso", files.name);
    files.compiled = findRunnable(files.compiledName);
    if (files.compiled) {
        return;
    }
    char secondChoice[CompiledNameSize];
    formatBuffer(secondChoice, sizeof(secondChoice), "%s.sgo", files.name);
    files.compiled = findRunnable(secondChoice);
    if (files.compiled) {
        stringCopy(files.compiledName, secondChoice);
    }
}

void findFiles(const char* expandedName, ScriptFiles& files) {
    files.name = internString(expandedName, false);
    files.isMission = isMissionFile(files.name);
    files.source = findRunnable(files.name);
    if (!files.isMission) {
        findCompiled(files);
    }
}

// The whole text and a NUL; false when the file cannot be read or is empty.
bool readSource(ResourceObject* entry, Vector<char>& text) {
    ResManager* manager = ResManager::get();
    Stream* stream = manager->loadStream(entry);
    if (!stream) {
        return false;
    }
    bool read = stream->size() > 0 && readStreamToEnd(*stream, text);
    manager->closeFile(stream);
    if (read) {
        text.pushBack('\0');
    }
    return read;
}

// The compiled file positioned after its version word; null when it cannot be used.
Stream* openCompiled(const ScriptFiles& files, U32* version) {
    ResManager* manager = ResManager::get();
    Stream* stream = manager->loadStream(files.compiled);
    if (!stream) {
        return nullptr;
    }
    if (!stream->read(version)) {
        Con::logWarningIn(Con::LogSystem::Script, "exec: compiled file %s has no version.",
                          files.compiledName);
        manager->closeFile(stream);
        return nullptr;
    }
    if (!CompiledFile::isReadableVersion(*version)) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "exec: incorrect DSO version: got %d need %d. file = %s.", S32(*version),
                          S32(CompiledFile::Version), files.compiledName);
        manager->closeFile(stream);
        return nullptr;
    }
    return stream;
}

void logLoading(StringTableEntry name) {
    Vector<char> dots;
    dots.setSize(gActiveExecs + 1);
    memorySet(dots.data(), '.', gActiveExecs);
    dots[gActiveExecs] = '\0';
    Con::logInfo("%sLoading compiled script %s.", dots.data(), name);
}

// A new unit with the compiled file's code; null, with files.compiledRefused set, when the
// file is refused.
CodeBlock* loadCompiledFile(ScriptFiles& files) {
    U32 version = 0;
    Stream* stream = openCompiled(files, &version);
    CodeBlock* block = nullptr;
    if (stream) {
        logLoading(files.name);
        block = new CodeBlock;
        if (!block->loadCompiled(files.name, *stream, version)) {
            delete block;
            block = nullptr;
        }
        ResManager::get()->closeFile(stream);
    }
    files.compiledRefused = !block;
    return block;
}

// After a failed compile an older compiled file still runs, unless it was refused.
CodeBlock* compileAndLoad(ScriptFiles& files, const char* text) {
    Con::logInfo("Compiling %s...", files.name);
    CodeBlock scratch;
    bool compiled = scratch.compileToFile(files.compiledName, files.name, text);
    if (!compiled && (!files.compiled || files.compiledRefused)) {
        return nullptr;
    }
    files.compiled = findRunnable(files.compiledName);
    return files.compiled ? loadCompiledFile(files) : nullptr;
}

bool runCompiled(CodeBlock* block, StringTableEntry name) {
    block->runFrom(0, name, nullptr, 0, nullptr, false, nullptr);
    return true;
}

bool runSource(StringTableEntry name, const char* text) {
    Con::logInfo("Executing %s.", name);
    CodeBlock* block = new CodeBlock;
    block->compileAndRun(name, text, false);
    return true;
}

// The expanded name, which must have an extension.
bool expandScriptName(const char* fileName, char* expanded, bool reportErrors) {
    Con::resolveScriptPath(expanded, ExpandedNameSize, fileName);
    if (stringFindChar(expanded, '.')) {
        return true;
    }
    if (reportErrors) {
        Con::logErrorIn(Con::LogSystem::Script, "exec: invalid script file name %s.",
                        expanded[0] || !fileName ? expanded : fileName);
    }
    return false;
}

// A current compiled file first; else the source, compiled to a file when it may be.
bool runScriptFiles(ScriptFiles& files, bool reportErrors) {
    if (files.compiled && compiledIsCurrent(files)) {
        if (CodeBlock* block = loadCompiledFile(files)) {
            return runCompiled(block, files.name);
        }
    }
    if (!files.source) {
        if (reportErrors) {
            Con::logErrorIn(Con::LogSystem::Script, "Missing file: %s! %s", files.name,
                            Con::getCallStackString(-1, nullptr, 0));
        }
        return false;
    }
    Vector<char> text;
    if (!readSource(files.source, text)) {
        Con::logErrorIn(Con::LogSystem::Script, "exec: invalid script file %s.", files.name);
        return false;
    }
    if (!files.isMission) {
        if (CodeBlock* block = compileAndLoad(files, text.data())) {
            return runCompiled(block, files.name);
        }
    }
    return runSource(files.name, text.data());
}

} // namespace

namespace Con {

bool executeFile(const char* fileName, bool reportErrors) {
    ActiveExec active;
    char expanded[ExpandedNameSize];
    if (applicationStopping() || !expandScriptName(fileName, expanded, reportErrors)) {
        return false;
    }
    ScriptFiles files;
    findFiles(expanded, files);
    return runScriptFiles(files, reportErrors);
}

bool compileFile(const char* fileName) {
    char expanded[ExpandedNameSize];
    resolveScriptPath(expanded, sizeof(expanded), fileName);
    ResourceObject* source = findRunnable(expanded);
    Vector<char> text;
    if (!source || !readSource(source, text)) {
        logErrorIn(LogSystem::Script, "exec: invalid script file %s.", expanded);
        return false;
    }
    char compiledName[CompileFunctionNameSize];
    if (formatBuffer(compiledName, sizeof(compiledName), "%s.dso", expanded) < 0) {
        logErrorIn(LogSystem::Script, "compile: the name %s is too long.", expanded);
        return false;
    }
    logInfo("Compiling %s...", expanded);
    CodeBlock scratch;
    return scratch.compileToFile(compiledName, internString(expanded, false), text.data());
}

} // namespace Con
