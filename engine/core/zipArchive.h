// Zip archives: the central directory of an archive, read into a list of its stored and
// deflated entries, and the local header that stands before each entry's data.
//
// Every number in the records is little-endian. The end of central directory record must
// be the last 22 bytes of the file: archives with an archive comment, and archives that
// span disks, are refused. Entry CRCs and encryption flags are ignored.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class Stream;

constexpr U32 ZipEndRecordSignature = 0x06054b50;
constexpr U32 ZipCentralHeaderSignature = 0x02014b50;
constexpr U32 ZipLocalHeaderSignature = 0x04034b50;

constexpr U32 ZipEndRecordBytes = 22;
constexpr U32 ZipCentralHeaderBytes = 46; // before the name, extra field and comment
constexpr U32 ZipLocalHeaderBytes = 30;   // before the name and extra field

// Compression methods.
enum class ZipMethod : U16 {
    Stored = 0,
    Deflated = 8,
};

// One listed entry. Directory and name are interned as spelled in the archive (case kept);
// the directory is the archive's path without its extension, "/", and the entry's folder
// inside the archive: common/art.zip holding ui/a.png gives common/art/ui and a.png.
struct ZipDirectoryEntry {
    StringTableEntry directory;
    StringTableEntry name;
    U32 localHeaderOffset;
    U32 uncompressedSize;
    U32 compressedSize;
    bool compressed; // deflated, else stored
};

class ZipArchiveDirectory {
public:
    ZipArchiveDirectory() = default;
    ~ZipArchiveDirectory();
    ZipArchiveDirectory(const ZipArchiveDirectory&) = delete;
    ZipArchiveDirectory& operator=(const ZipArchiveDirectory&) = delete;

    // Reads the central directory of the archive at archivePath. An archive that is
    // missing, too short, commented, multi-disk or holds an unreadable or wrongly signed
    // central header lists nothing and gives false. Folder entries, entries of other
    // methods, entries whose names could leave the archive's folder ("..", "." or empty
    // components, a leading "/"), stored entries whose two sizes differ and entries whose
    // data would reach into the central directory are left out.
    bool open(const char* archivePath);
    void clear();

    const char* getPath() const { return mPath; }
    const Vector<ZipDirectoryEntry>& getEntries() const { return mEntries; }

private:
    bool readCentralHeaders(Stream& stream, U32 offset, U32 count);
    bool readCentralHeader(Stream& stream, U32 directoryOffset, Vector<char>& name);
    void addEntry(const char* name, U16 method, U32 compressedSize, U32 uncompressedSize,
                  U32 localHeaderOffset);

    char* mPath = nullptr;
    Vector<ZipDirectoryEntry> mEntries;
};

// The local file header before an entry's data. The central directory's sizes are the ones
// that count; the header's own are read and kept only as found.
struct ZipLocalHeader {
    U16 versionNeeded = 0;
    U16 flags = 0;
    U16 method = 0;
    U16 modifiedTime = 0;
    U16 modifiedDate = 0;
    U32 crc = 0;
    U32 compressedSize = 0;
    U32 uncompressedSize = 0;
    Vector<char> fileName; // NUL-terminated once read

    // Reads the header at the stream's position and leaves the stream at the entry's data.
    // A missing or wrongly signed header gives false with the stream's position restored.
    bool read(Stream& stream);
};
