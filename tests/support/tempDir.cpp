// Temporary folders for tests.
#include "support/tempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "envtest-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // An empty path marks failure and keeps the destructor from removing anything.
    mPath = made ? made : "";
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!mPath.empty()) {
        // The error_code overload reports failures without throwing out of the destructor.
        std::filesystem::remove_all(mPath, ignored);
    }
}

std::string TempDir::file(const std::string& relative) const {
    return mPath + "/" + relative;
}

std::string TempDir::write(const std::string& relative, const std::string& contents) const {
    std::string full = file(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << contents;
    // The stream closes on return, flushing the contents before the caller uses the path.
    return full;
}

std::string TempDir::read(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}
