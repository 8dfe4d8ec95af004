// Copies of the sample world's art and scripts into the working folder, and sections of its
// mission.
#include "support/sampleWorldFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace SampleWorldFiles {

namespace {

const char* const MissionFile = "common/missions/sampleWorld.mis";
const char* const SectionHeading = "// ---- ";

// The same relative path is read below root and written below the working folder, so
// "common/art/a.png" lands in ./common/art/a.png. An existing copy is overwritten.
bool copyFrom(const std::filesystem::path& root, const std::string& path) {
    std::error_code error;
    const std::filesystem::path target(path);
    // A bare file name has an empty parent and needs no folder made.
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), error);
    }
    return std::filesystem::copy_file(root / path, target,
                                      std::filesystem::copy_options::overwrite_existing, error);
}

// The copy creates "common" but not the folders above it, so folder must already exist.
bool copyMod(const std::filesystem::path& root, const std::string& folder) {
    std::error_code error;
    std::filesystem::copy(root / "common", std::filesystem::path(folder) / "common",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}

} // namespace

std::string scriptPath(const std::string& path) {
    return std::string(ENV_SAMPLE_SCRIPTS) + "/" + path;
}

std::string artPath(const std::string& path) {
    return std::string(ENV_SAMPLE_CONTENT) + "/" + path;
}

bool copyArt(const std::string& path) {
    return copyFrom(ENV_SAMPLE_CONTENT, path);
}

bool copyScript(const std::string& path) {
    return copyFrom(ENV_SAMPLE_SCRIPTS, path);
}

bool layOut(const std::string& folder) {
    // Kept in a variable so the art is still copied when the scripts fail. Art comes second and
    // replaces a script at the same path.
    const bool scripts = copyMod(ENV_SAMPLE_SCRIPTS, folder);
    return copyMod(ENV_SAMPLE_CONTENT, folder) && scripts;
}

// Matches title as a prefix: for "Trees" the heading is the 13 characters "// ---- Trees", so an
// indented "    // ---- Trees and rocks" matches from column 4. A missing file yields no lines and
// so an empty result.
std::string missionSection(const std::string& title) {
    std::ifstream file(scriptPath(MissionFile));
    const std::string heading = SectionHeading + title;
    std::string line;
    std::ostringstream section;
    bool inside = false;
    // The mission group's own closing line, at the margin, ends the last section.
    while (std::getline(file, line) && line != "};") {
        const size_t start = line.find(SectionHeading);
        if (start != std::string::npos) {
            // A second heading ends the wanted section; before it, other headings just leave
            // inside false.
            if (inside) {
                break;
            }
            inside = line.compare(start, heading.size(), heading) == 0;
            continue;
        }
        if (inside) {
            section << line << "\n";
        }
    }
    return section.str();
}

} // namespace SampleWorldFiles
