// The sample world's files for the tests that use them: the generated art (the build's
// sample-content folder) and the committed scripts (sample/), copied into a working folder
// under the same relative paths ("common/art/...", "common/server/...") as run.sh lays them.
#pragma once

#include <string>

namespace SampleWorldFiles {

// Where the file lies in the committed scripts or in the generated art.
std::string scriptPath(const std::string& path);
std::string artPath(const std::string& path);

// Copies the file, making its folders; false when it is missing or cannot be copied.
bool copyArt(const std::string& path);
bool copyScript(const std::string& path);

// Copies the whole "common" mod, scripts and then art, into the folder.
bool layOut(const std::string& folder);

// The objects of the mission's section whose heading line starts "// ---- <title>", up to
// the next heading; empty when the file or the section is missing.
std::string missionSection(const std::string& title);

} // namespace SampleWorldFiles
