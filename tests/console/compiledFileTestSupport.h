// Helpers of the compiled-file tests: the places of a version 34 file's parts, its
// conversion to version 33, little-endian words inside a file's bytes, and file times.
#pragma once

#include "console/opcodes.h"
#include "platform/types.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

inline U32 wordAt(const std::string& bytes, size_t offset) {
    const U8* at = reinterpret_cast<const U8*>(bytes.data()) + offset;
    return U32(at[0]) | U32(at[1]) << 8 | U32(at[2]) << 16 | U32(at[3]) << 24;
}

inline void putWord(std::string& bytes, size_t offset, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

inline void appendWord(std::string& bytes, U32 value) {
    bytes.append(4, '\0');
    putWord(bytes, bytes.size() - 4, value);
}

// Byte offsets of the parts of a version 34 file.
struct CompiledLayout {
    size_t globalStringsSizeAt = 4;
    U32 globalStringsSize = 0;
    size_t codeSizeAt = 0;
    U32 codeSize = 0;
    U32 lineCount = 0;
    size_t codeAt = 0;
    size_t linesAt = 0;
    size_t identifiersAt = 0;

    explicit CompiledLayout(const std::string& bytes) {
        globalStringsSize = wordAt(bytes, globalStringsSizeAt);
        size_t at = globalStringsSizeAt + 4 + globalStringsSize;
        at += 4 + 8 * size_t(wordAt(bytes, at)); // global floats
        at += 4 + wordAt(bytes, at);             // function strings
        at += 4 + 8 * size_t(wordAt(bytes, at)); // function floats
        codeSizeAt = at;
        codeSize = wordAt(bytes, at);
        lineCount = wordAt(bytes, at + 4);
        codeAt = at + 8;
        linesAt = codeAt + 4 * size_t(codeSize);
        identifiersAt = linesAt + 8 * size_t(lineCount);
    }

    size_t wordOffset(U32 ip) const { return codeAt + 4 * size_t(ip); }

    std::vector<CodeWord> code(const std::string& bytes) const {
        std::vector<CodeWord> words;
        for (U32 ip = 0; ip < codeSize; ++ip) {
            words.push_back(wordAt(bytes, wordOffset(ip)));
        }
        return words;
    }

    // The first index at which an instruction with opcode starts; codeSize when none does.
    U32 findInstruction(const std::string& bytes, U32 opcode) const {
        std::vector<CodeWord> words = code(bytes);
        for (U32 ip = 0; ip < codeSize;) {
            if (words[ip] == opcode) {
                return ip;
            }
            U32 size = instructionSize(words.data(), codeSize, ip);
            ip += size ? size : codeSize;
        }
        return codeSize;
    }
};

// The same file in version 33: code words below 255 as one byte, others as 255 and the
// word.
inline std::string toVersion33(const std::string& bytes) {
    CompiledLayout layout(bytes);
    std::string converted = bytes.substr(0, layout.codeAt);
    putWord(converted, 0, 33);
    for (U32 ip = 0; ip < layout.codeSize; ++ip) {
        U32 word = wordAt(bytes, layout.wordOffset(ip));
        if (word < 255) {
            converted.push_back(static_cast<char>(word));
        } else {
            converted.push_back(static_cast<char>(0xFF));
            appendWord(converted, word);
        }
    }
    return converted + bytes.substr(layout.linesAt);
}

// Sets a file's access and modification time to a whole second since 1970.
inline bool setFileTime(const std::string& path, long seconds) {
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
