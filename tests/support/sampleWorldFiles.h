// The sample world's files for the tests that use them: the generated art (the build's
// sample-content folder) and the committed scripts (sample/), copied into the working folder
// under the same relative paths ("common/art/...", "common/server/...").
#pragma once

#include <string>

namespace SampleWorldFiles {

// Copies the file, making its folders; false when it is missing or cannot be copied.
bool copyArt(const std::string& path);
bool copyScript(const std::string& path);

} // namespace SampleWorldFiles
