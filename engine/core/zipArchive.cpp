// Reading a zip archive's central directory and an entry's local header.
#include "core/zipArchive.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

namespace {

// End of central directory record.
struct EndRecord {
    U32 signature = 0;
    U16 thisDisk = 0;
    U16 directoryDisk = 0;
    U16 recordsOnDisk = 0;
    U16 totalRecords = 0;
    U32 directorySize = 0;
    U32 directoryOffset = 0;
    U16 commentLength = 0;
};

// Central directory file header, up to the name.
struct CentralHeader {
    U32 signature = 0;
    U16 versionMadeBy = 0;
    U16 versionNeeded = 0;
    U16 flags = 0;
    U16 method = 0;
    U16 modifiedTime = 0;
    U16 modifiedDate = 0;
    U32 crc = 0;
    U32 compressedSize = 0;
    U32 uncompressedSize = 0;
    U16 nameLength = 0;
    U16 extraLength = 0;
    U16 commentLength = 0;
    U16 diskStart = 0;
    U16 internalAttributes = 0;
    U32 externalAttributes = 0;
    U32 localHeaderOffset = 0;
};

// Reads field by field in file order: the fields take 4 + 4 * 2 + 4 + 4 + 2 = 22 bytes in the
// file, while the struct in memory may be padded to 24, so it can't be read as one block.
bool readEndRecord(Stream& stream, EndRecord& record) {
    return stream.read(&record.signature) && stream.read(&record.thisDisk) &&
           stream.read(&record.directoryDisk) && stream.read(&record.recordsOnDisk) &&
           stream.read(&record.totalRecords) && stream.read(&record.directorySize) &&
           stream.read(&record.directoryOffset) && stream.read(&record.commentLength);
}

// The order of the reads is the file's layout and adds up to ZipCentralHeaderBytes.
// externalAttributes starts at byte 38, where a struct in memory would usually be padded, hence no
// block read here either.
bool readCentralFields(Stream& stream, CentralHeader& header) {
    return stream.read(&header.signature) && stream.read(&header.versionMadeBy) &&
           stream.read(&header.versionNeeded) && stream.read(&header.flags) &&
           stream.read(&header.method) && stream.read(&header.modifiedTime) &&
           stream.read(&header.modifiedDate) && stream.read(&header.crc) &&
           stream.read(&header.compressedSize) && stream.read(&header.uncompressedSize) &&
           stream.read(&header.nameLength) && stream.read(&header.extraLength) &&
           stream.read(&header.commentLength) && stream.read(&header.diskStart) &&
           stream.read(&header.internalAttributes) && stream.read(&header.externalAttributes) &&
           stream.read(&header.localHeaderOffset);
}

// Reads length bytes of name into text and terminates it.
bool readName(Stream& stream, U16 length, Vector<char>& text) {
    // The sum is unsigned and 32 bits wide, so the longest name, 65535 bytes, still gets its place
    // for the NUL.
    text.setSize(length + 1u);
    if (length > 0 && !stream.readBytes(length, text.data())) {
        return false;
    }
    text[length] = '\0';
    return true;
}

// The end record stands in the last 22 bytes, describes one disk and has no comment.
bool isUsableEndRecord(const EndRecord& record, U32 fileSize) {
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass
    // the comparison below.
    const U64 directoryEnd = static_cast<U64>(record.directoryOffset) + record.directorySize;
    // fileSize must be at least ZipEndRecordBytes or the subtraction wraps; open() checks that
    // before it calls this.
    return record.signature == ZipEndRecordSignature && record.commentLength == 0 &&
           record.thisDisk == record.directoryDisk && record.recordsOnDisk == record.totalRecords &&
           directoryEnd <= fileSize - ZipEndRecordBytes;
}

// The component is followed by '/' or NUL, so its length decides where it ends. "..." has length 3
// and counts as a real name.
bool isDotComponent(const char* start, U32 length) {
    return (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
}

// True when every "/"-separated component is a real name: none empty, "." or "..".
bool isContainedName(const char* name) {
    const char* start = name;
    for (;;) {
        const char* slash = stringFindChar(start, '/');
        // The last component runs to the NUL. "a/../b" passes "a" and is refused at ".."; "/a" is
        // refused for its empty first component and "a/" for its empty last one.
        const U32 length = slash ? static_cast<U32>(slash - start) : stringLength(start);
        if (length == 0 || isDotComponent(start, length)) {
            return false;
        }
        if (!slash) {
            return true;
        }
        start = slash + 1;
    }
}

// A name that ends in '/' but declares data is no folder here; with a listed method it goes on to
// isContainedName(), which refuses its empty last component.
bool isFolderEntry(const char* name, U32 length, const CentralHeader& header) {
    return length > 0 && name[length - 1] == '/' && header.compressedSize == 0 &&
           header.uncompressedSize == 0;
}

bool isListedMethod(U16 method) {
    return method == static_cast<U16>(ZipMethod::Stored) ||
           method == static_cast<U16>(ZipMethod::Deflated);
}

// Length of archivePath without the extension of its file name.
U32 baseLength(const char* archivePath) {
    // The dot is searched from the last slash on, so a dot in a folder name is not taken for an
    // extension: "common/art.zip" gives 10, "v1.2/art" gives its whole length, 8.
    const char* slash = stringFindLastChar(archivePath, '/');
    const char* dot = stringFindLastChar(slash ? slash : archivePath, '.');
    return dot ? static_cast<U32>(dot - archivePath) : stringLength(archivePath);
}

} // namespace

ZipArchiveDirectory::~ZipArchiveDirectory() {
    clear();
}

// Ends the life of the text getPath() returned and of references into getEntries().
void ZipArchiveDirectory::clear() {
    memoryFree(mPath);
    mPath = nullptr;
    mEntries.clear();
}

bool ZipArchiveDirectory::open(const char* archivePath) {
    // Clearing first keeps a failed open from showing the previous archive's entries. archivePath
    // must not be this object's own getPath(), whose text is freed here.
    clear();
    if (!archivePath) {
        return false;
    }
    // Set before the entries are read because addEntry() and the log lines use it. It stays set
    // when the open fails further down.
    mPath = stringDuplicate(archivePath, __FILE__, __LINE__);
    FileStream stream;
    if (!isRegularFile(archivePath) || !stream.open(archivePath, File::Read)) {
        return false;
    }
    const U32 fileSize = stream.size();
    EndRecord end;
    // The order of these tests matters: the size check keeps both subtractions of
    // ZipEndRecordBytes from wrapping, and the record is judged only once all its fields were
    // read.
    if (fileSize < ZipEndRecordBytes || !stream.seek(fileSize - ZipEndRecordBytes) ||
        !readEndRecord(stream, end) || !isUsableEndRecord(end, fileSize)) {
        return false;
    }
    if (!readCentralHeaders(stream, end.directoryOffset, end.totalRecords)) {
        // Entries listed before the bad header are dropped too, so a failed open never leaves a
        // partial list.
        mEntries.clear();
        return false;
    }
    return true;
}

// Walks count headers from offset on; each call of readCentralHeader() leaves the stream at the
// start of the next one. The name buffer is shared by all the calls.
bool ZipArchiveDirectory::readCentralHeaders(Stream& stream, U32 offset, U32 count) {
    if (!stream.seek(offset)) {
        return false;
    }
    Vector<char> name;
    for (U32 i = 0; i < count; ++i) {
        if (!readCentralHeader(stream, offset, name)) {
            return false;
        }
    }
    return true;
}

// False means the directory can't be followed any further and makes open() fail. True means the
// stream stands at the next header, whether this entry was listed or left out.
bool ZipArchiveDirectory::readCentralHeader(Stream& stream, U32 directoryOffset,
                                            Vector<char>& name) {
    const U32 start = stream.tell();
    CentralHeader header;
    if (!readCentralFields(stream, header) || header.signature != ZipCentralHeaderSignature ||
        !readName(stream, header.nameLength, name)) {
        return false;
    }
    // The next header follows the three variable parts: start 1000, a name of 8, no extra field
    // and a comment of 4 give 1000 + 46 + 8 + 4 = 1058. In 64 bits the sum can't wrap before it is
    // compared with the stream's size.
    const U64 next = static_cast<U64>(start) + ZipCentralHeaderBytes + header.nameLength +
                     header.extraLength + header.commentLength;
    // Moves on before the entry is judged, so every "return true" below leaves the stream in the
    // right place for the next call.
    if (next > stream.size() || !stream.seek(static_cast<U32>(next))) {
        return false;
    }
    // An embedded NUL would let the listed name differ from the stored one.
    if (stringLength(name.data()) != header.nameLength) {
        Con::logError("ZipArchiveDirectory::open: bad entry name in %s", mPath);
        return true;
    }
    // Must come before the checks below, which know only '/' as a separator.
    forwardSlashes(name.data());
    // Folders leave here without a log line; isContainedName() would refuse their trailing '/' and
    // log each of them as an error.
    if (isFolderEntry(name.data(), header.nameLength, header) || !isListedMethod(header.method)) {
        return true;
    }
    if (!isContainedName(name.data())) {
        Con::logError("ZipArchiveDirectory::open: unsafe entry name '%s' in %s", name.data(),
                      mPath);
        return true;
    }
    // A stored entry holds its bytes as they are: sizes that differ are a lie, and its
    // reader would deliver the bytes of what follows it.
    if (header.method == static_cast<U16>(ZipMethod::Stored) &&
        header.compressedSize != header.uncompressedSize) {
        Con::logError("ZipArchiveDirectory::open: stored entry '%s' in %s declares %u bytes "
                      "but holds %u",
                      name.data(), mPath, header.uncompressedSize, header.compressedSize);
        return true;
    }
    // Entries' data lies before the central directory.
    const U64 dataEnd =
        static_cast<U64>(header.localHeaderOffset) + ZipLocalHeaderBytes + header.compressedSize;
    // With the directory at 1000, an entry at 900 holding 100 bytes ends at 900 + 30 + 100 = 1030
    // and is left out. The local header's name and extra field are not counted, so this is the
    // least the entry can take.
    if (dataEnd > directoryOffset) {
        Con::logError("ZipArchiveDirectory::open: entry '%s' in %s reaches into the directory",
                      name.data(), mPath);
        return true;
    }
    addEntry(name.data(), header.method, header.compressedSize, header.uncompressedSize,
             header.localHeaderOffset);
    return true;
}

// Builds the whole path in one buffer and then cuts it at its last '/'. The name must already have
// passed isContainedName(), so that the part after the cut is not empty.
void ZipArchiveDirectory::addEntry(const char* name, U16 method, U32 compressedSize,
                                   U32 uncompressedSize, U32 localHeaderOffset) {
    const U32 base = baseLength(mPath);
    const U32 nameLength = stringLength(name);
    Vector<char> fullPath;
    // One place is for the '/' and one for the NUL: common/art and ui/a.png take 10 + 1 + 8 + 1 =
    // 20.
    fullPath.setSize(base + 1 + nameLength + 1);
    memoryCopy(fullPath.data(), mPath, base);
    fullPath[base] = '/';
    // The extra byte copied is the name's NUL, which ends the joined path.
    memoryCopy(fullPath.data() + base + 1, name, nameLength + 1);

    // Always finds a slash, at the latest the one written at base. An entry in the archive's top
    // folder is cut there and gets the base path as its directory.
    char* split = stringFindLastChar(fullPath.data(), '/');
    *split = '\0';
    ZipDirectoryEntry entry;
    entry.directory = internString(fullPath.data(), true);
    entry.name = internString(split + 1, true);
    entry.localHeaderOffset = localHeaderOffset;
    entry.uncompressedSize = uncompressedSize;
    entry.compressedSize = compressedSize;
    // Not deflated means stored, since readCentralHeader() lets no other method through.
    entry.compressed = method == static_cast<U16>(ZipMethod::Deflated);
    mEntries.pushBack(entry);
}

// The members are read into directly, so a failed read may leave some of them overwritten; only
// the stream's position is put back.
bool ZipLocalHeader::read(Stream& stream) {
    const U32 start = stream.tell();
    U32 signature = 0;
    U16 nameLength = 0;
    U16 extraLength = 0;
    const bool fieldsRead =
        stream.read(&signature) && stream.read(&versionNeeded) && stream.read(&flags) &&
        stream.read(&method) && stream.read(&modifiedTime) && stream.read(&modifiedDate) &&
        stream.read(&crc) && stream.read(&compressedSize) && stream.read(&uncompressedSize) &&
        stream.read(&nameLength) && stream.read(&extraLength);
    if (fieldsRead && signature == ZipLocalHeaderSignature &&
        readName(stream, nameLength, fileName)) {
        // The data's place is worked out from the start of the header, as the extra field is never
        // read: start 100, a name of 8 and an extra field of 4 give 100 + 30 + 8 + 4 = 142.
        const U64 data = static_cast<U64>(start) + ZipLocalHeaderBytes + nameLength + extraLength;
        if (data <= stream.size() && stream.seek(static_cast<U32>(data))) {
            return true;
        }
    }
    stream.seek(start);
    return false;
}
