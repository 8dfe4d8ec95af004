// Avatar shape assembly: part shapes found by pattern, the sequence list file (blank,
// quoted and bare lines), its expansion per gender and genre, and the all-or-nothing
// import of the listed sequence files.
#include "game/playerShapeAssembly.h"

#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr U32 LineSize = 4096;

// An empty string counts as blank too, since the loop then has nothing to object to. The cast
// matters because isspace is undefined for negative char values, which bytes above 127 can give.
bool isBlank(const char* text) {
    for (; *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return true;
}

// The shape file up to and including its last slash.
std::string shapeDirectory(const char* shapeFile) {
    // Null is read as an empty path. "data/avatars/m.dts" gives "data/avatars/", and a name
    // without a slash gives an empty directory, so generated entries then start with the gender.
    const std::string file = shapeFile ? shapeFile : "";
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// A decimal number of at least one digit between blanks.
bool parseIdentifier(const char* first, const char* end) {
    while (first < end && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    while (end > first && std::isspace(static_cast<unsigned char>(end[-1]))) {
        --end;
    }
    if (first == end) {
        return false;
    }
    for (const char* c = first; c < end; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    return true;
}

// The format must take two strings, the entry first and the shape file second. A caller's buffer
// has to hold ErrorBufferSize bytes; longer text is cut and still terminated. Null means that no
// message is wanted.
void writeError(char* error, const char* format, const char* entry, const char* shapeFile) {
    if (error) {
        std::snprintf(error, PlayerShapeAssembly::ErrorBufferSize, format, entry, shapeFile);
    }
}

} // namespace

// Null marks the end of both lists, and the arrays have no initial value of their own, so they
// must be cleared before anything walks them.
PlayerShapeAssembly::PlayerShapeAssembly() {
    for (U32 i = 0; i < MaxSequences; ++i) {
        mRaw[i] = nullptr;
        mExpanded[i] = nullptr;
    }
}

bool PlayerShapeAssembly::loadPartShapes(const char* folder, const char* shapeFile) {
    if (!folder || isBlank(folder)) {
        return false;
    }
    std::string pattern = folder;
    if (pattern.back() != '/' && pattern.back() != '\\') {
        pattern += '/';
    }
    pattern += "*.dts";
    ResManager* manager = ResManager::get();
    char* path = nullptr;
    ResourceObject* token = nullptr;
    Vector<std::string> paths;
    // Each match is copied before its path is freed, and loading starts only after the search has
    // ended.
    while (manager->findMatch(pattern.c_str(), &path, &token)) {
        paths.pushBack(path);
        memoryFree(path);
    }
    for (const std::string& match : paths) {
        // An exact comparison of text, so the base shape is recognised only when it is spelled
        // just as the search returns it.
        if (shapeFile && match == shapeFile) {
            Con::logWarning("skipping already loaded shape: '%s'", match.c_str());
            continue;
        }
        Con::logInfo("reading shape: '%s'", match.c_str());
        auto handle =
            std::make_unique<ResourceHandle>(manager->acquire(match.c_str(), false, false));
        const TSShape* shape = static_cast<const TSShape*>(handle->getInstance());
        if (!shape) {
            continue;
        }
        if (shape->meshes.empty()) {
            Con::logError("bogus mesh count in shape %s: %d", match.c_str(), 0);
        } else if (shape->objects.empty()) {
            Con::logError("bogus object count in shape %s: %d", match.c_str(), 0);
        } else {
            // Moving the handle into the member keeps the part loaded. Handles of refused shapes
            // are dropped at the end of their turn of the loop.
            mPartShapes.pushBack(std::move(handle));
        }
    }
    // True says that the folder was searched, even if no part was found or kept.
    return true;
}

// The pointers are borrowed from the handles in mPartShapes and must not be deleted by the caller
// or used after this object is gone.
Vector<TSShape*> PlayerShapeAssembly::partShapes() const {
    Vector<TSShape*> shapes;
    for (const auto& handle : mPartShapes) {
        shapes.pushBack(static_cast<TSShape*>(handle->getInstance()));
    }
    return shapes;
}

bool PlayerShapeAssembly::readSequenceFile(const char* fileName, const char* shapeFile,
                                           const char* gender, const char* genres) {
    ResManager* manager = ResManager::get();
    // A member new to the world has the list from the world's server, below "dc/cache".
    Stream* stream = fileName ? manager->openFileWithCacheFallback(fileName) : nullptr;
    // Returning before the lists are cleared means that a failed open leaves the previous raw and
    // expanded entries in place.
    if (!stream) {
        Con::logError("Could not open sequenceFile %s", fileName ? fileName : "");
        return false;
    }
    // A list read again (a preload retried) keeps nothing of the one before.
    for (StringTableEntry& entry : mRaw) {
        entry = nullptr;
    }
    char line[LineSize];
    U32 quotedCount = 0;
    // Blank lines are counted as well, because lineNumber is the slot of a bare entry. Any status
    // other than Ok ends the reading, so a read error is handled like the end of the file.
    for (U32 lineNumber = 0;; ++lineNumber) {
        stream->readTextLine(line, LineSize);
        const bool atEnd = stream->getStatus() != IoStatus::Ok;
        // A last line without a line end is still an entry.
        if (atEnd && line[0] == '\0') {
            break;
        }
        readLine(line, lineNumber, quotedCount);
        if (atEnd) {
            break;
        }
    }
    manager->closeFile(stream);
    expandSequenceList(shapeFile, gender, genres);
    return true;
}

void PlayerShapeAssembly::readLine(const char* line, U32 lineNumber, U32& quotedCount) {
    if (isBlank(line)) {
        return;
    }
    const char* quote = std::strchr(line, '"');
    if (!quote) {
        // A bare line goes to the slot of its line number, counted from 0: the third line of the
        // file fills mRaw[2]. Lines past MaxSequences are dropped.
        if (lineNumber < MaxSequences) {
            mRaw[lineNumber] = internString(line);
        }
        return;
    }
    // The quoted form is like: sequence7 = "data/run.dsq run". The 8 skips the word "sequence",
    // leaving "7 " up to the equals sign to be checked as the identifier.
    const char* word = std::strstr(line, "sequence");
    const char* equals = word ? std::strchr(word + 8, '=') : nullptr;
    if (!equals) {
        Con::logErrorIn(Con::LogSystem::General, "malformed line in sequence file: %s", line);
        return;
    }
    if (!parseIdentifier(word + 8, equals)) {
        Con::logErrorIn(Con::LogSystem::General, "bad sequence identifier: %.*s",
                        int(equals - line), line);
        return;
    }
    const char* close = std::strchr(quote + 1, '"');
    if (!close) {
        Con::logErrorIn(Con::LogSystem::General,
                        "malformed line in sequence file, no terminating quote: %s", line);
        return;
    }
    // Quoted entries are packed in the order they are read, whatever their identifiers say, and
    // rejected lines use no slot. If sequence9 comes first and sequence2 second, they land in
    // slots 0 and 1.
    if (quotedCount < MaxSequences) {
        mRaw[quotedCount] = internString(std::string(quote + 1, close).c_str());
    }
    ++quotedCount;
}

void PlayerShapeAssembly::expandSequenceList(const char* shapeFile, const char* gender,
                                             const char* genres) {
    const std::string directory = shapeDirectory(shapeFile);
    const char* sex = gender ? gender : "";
    const char* letters = genres ? genres : "";
    U32 count = 0;
    char entry[MaxEntryLength + 1];
    // The lambda shares entry and count with the loop below. Interning lets the one buffer be
    // reused for every entry, and the bound matters because a single raw line can add several
    // entries.
    auto add = [&]() {
        if (count < MaxSequences) {
            mExpanded[count++] = internString(entry);
        }
    };
    // The walk stops at the first null or empty slot, so raw entries behind a gap are not
    // expanded.
    for (U32 i = 0; i < MaxSequences && mRaw[i] && mRaw[i][0] && count < MaxSequences; ++i) {
        const char* raw = mRaw[i];
        // One entry per genre letter. With directory "data/", gender "m" and genres "fh", "!grun"
        // gives "data/mfrun.dsq mfrun" and "data/mhrun.dsq mhrun"; without genres it gives
        // nothing. This test must precede the plain "!" one, which would match as well.
        if (raw[0] == '!' && raw[1] == 'g') {
            const char* name = raw + 2;
            for (const char* c = letters; *c; ++c) {
                std::snprintf(entry, sizeof(entry), "%s%s%c%s.dsq %s%c%s", directory.c_str(), sex,
                              *c, name, sex, *c, name);
                add();
            }
        } else if (raw[0] == '!') {
            const char* name = raw + 1;
            std::snprintf(entry, sizeof(entry), "%s%s%s.dsq %s%s", directory.c_str(), sex, name,
                          sex, name);
            add();
        } else {
            std::snprintf(entry, sizeof(entry), "%s", raw);
            add();
        }
    }
    // Clears what a longer earlier expansion may have left behind the new end.
    for (U32 i = count; i < MaxSequences; ++i) {
        mExpanded[i] = nullptr;
    }
}

bool PlayerShapeAssembly::importSequences(TSShape& shape, const char* shapeFile, char* error) {
    const char* base = shapeFile ? shapeFile : "";
    ResManager* manager = ResManager::get();
    Vector<std::unique_ptr<ResourceHandle>> handles;
    Vector<StringTableEntry> entries;
    Vector<AnimSequences*> files;
    bool missing = false;
    for (U32 i = 0; i < MaxSequences && mExpanded[i] && mExpanded[i][0]; ++i) {
        const char* entry = mExpanded[i];
        // The path ends at the first space or tab; the rest of the entry is the sequence's name.
        const std::string path(entry, std::strcspn(entry, " \t"));
        auto handle =
            std::make_unique<ResourceHandle>(manager->acquire(path.c_str(), false, false));
        AnimSequences* file = dynamic_cast<AnimSequences*>(handle->getInstance());
        // The cast also rejects a resource of another type. The loop goes on after a miss, so with
        // several missing files the error names the last one.
        if (!file) {
            writeError(error, "Missing sequence %s for %s", entry, base);
            missing = true;
            continue;
        }
        files.pushBack(file);
        entries.pushBack(entry);
        // The handle must live as long as the raw pointer in files, which is used by the second
        // loop. The three vectors grow together, so index i means the same file in each.
        handles.pushBack(std::move(handle));
    }
    // Nothing is imported unless every listed file is there.
    if (missing) {
        return false;
    }
    shape.reserveSequenceKeyframes(files);
    S32 rotOffset = shape.rotStart;
    S32 transOffset = shape.transStart;
    for (U32 i = 0; i < files.size(); ++i) {
        if (!shape.addSequencesFromFile(*files[i], rotOffset, transOffset)) {
            writeError(error, "Load sequence %s failed for %s", entries[i], base);
            // Files before this one may already have been added, so the whole import is cancelled
            // rather than only the refused file.
            shape.cancelSequenceImport();
            return false;
        }
        const char* space = std::strchr(entries[i], ' ');
        const char* tab = std::strchr(entries[i], '\t');
        const char* after = space > tab ? space : tab;
        if (!after || shape.sequences.empty()) {
            continue;
        }
        after += std::strspn(after, " \t");
        if (*after) {
            // The name goes to the shape's last sequence only. For "data/mrun.dsq mrun" that
            // sequence is called "mrun"; an entry without a name leaves the names as they were
            // loaded.
            shape.sequences[shape.sequences.size() - 1].nameIndex =
                shape.addName(internString(after));
        }
    }
    return true;
}
