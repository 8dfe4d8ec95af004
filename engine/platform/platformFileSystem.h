// Whole-file and directory utilities, the process's special folders and the list of
// folder names a mod path may not have. Paths use "/"; existing files and folders are
// found ignoring letter case (see platform/platformFile.h), except where a function says
// it compares names exactly.
#pragma once

#include "platform/types.h"

template <class T> class Vector;

// A file time: 100-nanosecond ticks since 1601-01-01 00:00 UTC.
typedef U64 FileTime;

// One file found by dumpPath.
struct FileInfo {
    StringTableEntry directory; // as named on disk, without a final "/"
    StringTableEntry fileName;
    U32 sizeBytes; // low 32 bits of the size
};

// The command-line flags that name the installation type.
struct InstallationFlags {
    bool standalone = false;
    bool staging = false;
    bool stagingRc = false;
    bool alpha = false;
};

constexpr U32 DeleteFileMaxPathLength = 259;

// False for a null path or one longer than DeleteFileMaxPathLength (without a message),
// and when the file cannot be deleted (with a warning).
bool deleteFile(const char* path);
// Copies the contents and permissions. An existing destination is replaced only by a
// complete copy; a destination that is the source itself is refused.
bool copyFile(const char* source, const char* destination);
// Sets the access and modification times to now.
bool touchFile(const char* path);
// Moves replacement onto target's name; target is replaced in one step, so it is never lost
// when the move fails.
bool replaceFile(const char* replacement, const char* target);
// Either out pointer may be null; false when the path matches nothing.
bool getFileTimes(const char* path, FileTime* creationTime, FileTime* lastWriteTime);
// -1, 0 or 1.
S32 fileTimeOrder(FileTime a, FileTime b);
bool isRegularFile(const char* path);
// Size (low 32 bits) of an existing regular file; -1 otherwise.
S32 getFileSize(const char* path);
// True when parent holds an entry named exactly name (letter case counts) that is not a
// regular file. The parent itself is found ignoring case.
bool isDirectory(const char* parent, const char* name);
// Appends every visible file below directory to records, folders depth first, entries of
// each folder in name order (ignoring case). Hidden entries (names starting with ".") and
// entries that are neither files nor folders are skipped. False when directory cannot be
// listed.
bool dumpPath(const char* directory, Vector<FileInfo>& records);
// Creates every folder named by a prefix of path that ends before a "/"; the text after
// the last "/" is never created. Existing folders are reused ignoring case. False only for
// a path too long to handle.
bool makeDirectoryPath(const char* path);
// Creates an empty, uniquely named file in the temporary folder and writes its path to
// buffer.
bool makeTempFileName(const char* prefix, char* buffer, U32 bufferSize);

// The current folder at the first call, interned; the same text ever after.
StringTableEntry getWorkingDirectory();
// $TMPDIR or "/tmp/", ending with "/", interned.
StringTableEntry getTempDirectory();
// Applies to getUserDataDirectory calls that come after it.
void setInstallationFlags(const InstallationFlags& flags);
// "Brackenloft/Orbly" with the suffix of the first installation flag that is set.
const char* userDataFolderName(const InstallationFlags& flags);
// The per-user data folder ($XDG_DATA_HOME, else ~/.local/share) plus userDataFolderName,
// created on the first call and kept for the process's life; empty when there is none.
StringTableEntry getUserDataDirectory();
// Writes into the program folder are never redirected here: always the empty text.
StringTableEntry getVirtualStoreDir();

void addExcludedDirectory(const char* name);
void clearExcludedDirectories();
// Exact, byte-wise comparison.
bool isExcludedDirectory(const char* name);
