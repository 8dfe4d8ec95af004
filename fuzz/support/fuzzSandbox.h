// The program state fuzz targets run in: the console and the object model started as test
// programs start them, a private working folder (the current directory from then on,
// removed at exit; its folder "seeds" is for the seed writers' files) with a resource manager
// over it, and the application object. Targets
// whose inputs run script hold a ScriptRunGuard around each run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FuzzSandbox {

// Once per process; later calls do nothing. With FUZZ_LOG set in the environment, every log
// line goes to the standard error.
void start();
// Writes the bytes as the file at path (relative; folders made) and makes it known to the
// resource manager.
void writeFile(const char* path, const void* bytes, size_t size);
// The whole file at path; empty when it cannot be read.
std::string readFile(const char* path);
// Every file of the working folder removed and the resource manager started again, empty,
// so that an input finds nothing an earlier one left.
void clearFiles();
// The text of a file of the project's own sources (sample content and test scripts), by
// its path from the top of the project; empty when it cannot be read.
std::string projectFile(const char* path);
// The project's own scripts, as (file name, text): the sample content's and the script
// tests'.
std::vector<std::pair<std::string, std::string>> projectScripts();
// The compiled file that the script compiler writes for text (named name in messages); empty
// after a syntax error.
std::string compiledScript(const char* name, const std::string& text);

} // namespace FuzzSandbox

// While it lives, a script that runs longer than the limit is stopped (the application's
// script-stop flag, checked before every instruction). When it goes, the next input finds the
// program as before: a stopped or quitting application object is replaced, posted quits are
// taken, and the objects the input made are deleted.
class ScriptRunGuard {
public:
    static constexpr unsigned LimitMs = 1000;

    ScriptRunGuard();
    ~ScriptRunGuard();
    ScriptRunGuard(const ScriptRunGuard&) = delete;
    ScriptRunGuard& operator=(const ScriptRunGuard&) = delete;
};
