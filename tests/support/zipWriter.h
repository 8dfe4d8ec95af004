// A small zip writer for tests: builds real archives in memory with zlib, stored, deflated
// or carrying another method's number over stored bytes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestZip {

constexpr uint16_t Stored = 0;
constexpr uint16_t Deflated = 8;

struct Entry {
    Entry(std::string entryName, std::string entryData, uint16_t entryMethod = Deflated,
          std::string fileComment = "")
        : name(std::move(entryName)), data(std::move(entryData)), method(entryMethod),
          comment(std::move(fileComment)) {}

    std::string name;
    std::string data;
    uint16_t method;     // any other than 8 writes the data as it is
    std::string comment; // the central header's file comment
};

// Raw deflate (no zlib header), as zip entries hold it.
inline std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline uint32_t get32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
}

// The whole archive; archiveComment goes after the end record.
inline std::string build(const std::vector<Entry>& entries,
                         const std::string& archiveComment = "") {
    std::string out;
    std::string central;
    for (const Entry& entry : entries) {
        const std::string stored = entry.method == Deflated ? rawDeflate(entry.data) : entry.data;
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                   static_cast<uInt>(entry.data.size()));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, entry.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(stored.size()));
        put32(out, static_cast<uint32_t>(entry.data.size()));
        put16(out, static_cast<uint32_t>(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, entry.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(stored.size()));
        put32(central, static_cast<uint32_t>(entry.data.size()));
        put16(central, static_cast<uint32_t>(entry.name.size()));
        put16(central, 0);
        put16(central, static_cast<uint32_t>(entry.comment.size()));
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += entry.name;
        central += entry.comment;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, static_cast<uint32_t>(archiveComment.size()));
    out += archiveComment;
    return out;
}

// Offset of the central directory of an archive made by build without a comment.
inline uint32_t centralDirectoryOffset(const std::string& archive) {
    return get32(archive, archive.size() - 6);
}

inline void set32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Field offsets inside the headers of an entry.
constexpr size_t CentralCompressedSizeAt = 20;
constexpr size_t CentralUncompressedSizeAt = 24;
constexpr size_t CentralLocalOffsetAt = 42;
constexpr size_t LocalCompressedSizeAt = 18;
constexpr size_t LocalUncompressedSizeAt = 22;

// The central header of entry index of an archive made by build without a comment.
inline size_t centralHeaderAt(const std::string& archive, size_t index) {
    size_t at = centralDirectoryOffset(archive);
    for (size_t i = 0; i < index; ++i) {
        const auto length16 = [&](size_t offset) {
            return size_t(uint8_t(archive[at + offset])) | size_t(uint8_t(archive[at + offset + 1]))
                                                               << 8;
        };
        at += 46 + length16(28) + length16(30) + length16(32);
    }
    return at;
}

// Rewrites the sizes entry index declares, in its central and its local header, leaving its
// data as it is: an archive that lies about the entry.
inline void declareSizes(std::string& archive, size_t index, uint32_t compressed,
                         uint32_t uncompressed) {
    const size_t central = centralHeaderAt(archive, index);
    const size_t local = get32(archive, central + CentralLocalOffsetAt);
    set32(archive, central + CentralCompressedSizeAt, compressed);
    set32(archive, central + CentralUncompressedSizeAt, uncompressed);
    set32(archive, local + LocalCompressedSizeAt, compressed);
    set32(archive, local + LocalUncompressedSizeAt, uncompressed);
}

// The compressed size entry index declares.
inline uint32_t compressedSize(const std::string& archive, size_t index) {
    return get32(archive, centralHeaderAt(archive, index) + CentralCompressedSizeAt);
}

} // namespace TestZip
