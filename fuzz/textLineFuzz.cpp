// Fuzz target: text read line by line: Stream::readTextLine into buffers of several sizes,
// and FileObject's "openForRead"/"readLine" over the file. Every line FileObject reads,
// written back with "writeLine" and read again, must come back the same. Seeds: files of
// lines written by FileObject's "writeLine", with empty, long and tabbed lines and every
// line end.
#include "console/fileObject.h"
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void readStreamLines(const uint8_t* data, size_t size, U32 bufferSize) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    std::vector<char> line(bufferSize);
    for (size_t guard = 0; guard <= size && stream.getStatus() == IoStatus::Ok; ++guard) {
        stream.readTextLine(line.data(), bufferSize);
        if (std::memchr(line.data(), '\0', bufferSize) == nullptr) {
            __builtin_trap();
        }
    }
}

std::vector<std::string> fileLines(const char* path) {
    std::vector<std::string> lines;
    FileObject file;
    if (!file.readAll(path)) {
        return lines;
    }
    while (!file.atEnd()) {
        lines.push_back(file.readLineText());
    }
    return lines;
}

std::string writtenLines(const std::vector<std::string>& lines, const char* path) {
    FileObject file;
    if (!file.openForWriteMode(path, false)) {
        return std::string();
    }
    for (const std::string& line : lines) {
        file.writeLineText(line.c_str());
    }
    file.closeFile();
    return FuzzSandbox::readFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    for (U32 bufferSize : {1u, 2u, 7u, 256u, 4096u}) {
        readStreamLines(data, size, bufferSize);
    }
    FuzzSandbox::writeFile("fuzz/lines.txt", data, size);
    const std::vector<std::string> lines = fileLines("fuzz/lines.txt");
    // A line holds no line end; one with a NUL reads back cut there, as the text it is.
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        texts.push_back(line.c_str());
    }
    writtenLines(texts, "fuzz/again.txt");
    if (fileLines("fuzz/again.txt") != texts) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("lines.txt", writtenLines({"first line", "", "\ttabbed\tline", "last"},
                                        "seeds/lines.txt"));
    seeds.add("long.txt", writtenLines({std::string(5000, 'x'), "short"}, "seeds/long.txt"));
    seeds.add("mixed-ends.txt", std::string("lf\ncrlf\r\ncr\rno end"));
}
