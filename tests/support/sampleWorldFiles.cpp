// Copies of the sample world's art and scripts into the working folder.
#include "support/sampleWorldFiles.h"

#include <filesystem>
#include <system_error>

namespace SampleWorldFiles {

namespace {

bool copyFrom(const std::filesystem::path& root, const std::string& path) {
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), error);
    }
    return std::filesystem::copy_file(root / path, target,
                                      std::filesystem::copy_options::overwrite_existing, error);
}

} // namespace

bool copyArt(const std::string& path) {
    return copyFrom(ENV_SAMPLE_CONTENT, path);
}

bool copyScript(const std::string& path) {
    return copyFrom(ENV_SAMPLE_SCRIPTS, path);
}

} // namespace SampleWorldFiles
