// makeSampleContent <folder>: writes the sample world's art into the folder, then the list
// of the files written as "written.txt" (the build's sign that the art is complete).
#include "sampleContent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Runs a table of content writers in order, all sharing one SampleOutput that creates folders,
// writes bytes and remembers the paths written. The first writer to fail ends the run with exit
// code 1, so the list is written only after all of them succeed. A wrong argument count exits with
// 2 before anything is written.
struct ContentPart {
    const char* name;
    bool (*write)(SampleOutput&);
};

const ContentPart Parts[] = {
    {"ground", writeGroundContent},       {"building", writeBuildingContent},
    {"avatar", writeAvatarContent},       {"media", writeMediaContent},
    {"interface", writeInterfaceContent}, {"advert", writeAdvertContent},
};

bool writeList(const SampleOutput& out) {
    // Opened directly, not through writeFile, so the list does not name itself.
    std::ofstream list(out.root() + "/written.txt", std::ios::binary);
    for (const std::string& path : out.written()) {
        list << path << '\n';
    }
    return bool(list);
}

} // namespace

bool SampleOutput::writeFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path full = std::filesystem::path(mRoot) / path;
    std::error_code error;
    // The error code keeps this from throwing; a folder that could not be made shows up below as a
    // failed write.
    std::filesystem::create_directories(full.parent_path(), error);
    std::ofstream file(full, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "makeSampleContent: cannot write %s\n", full.c_str());
        return false;
    }
    mWritten.push_back(path);
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeSampleContent <folder>\n");
        return 2;
    }
    SampleOutput out(argv[1]);
    for (const ContentPart& part : Parts) {
        if (!part.write(out)) {
            std::fprintf(stderr, "makeSampleContent: the %s content failed\n", part.name);
            return 1;
        }
    }
    return writeList(out) ? 0 : 1;
}
