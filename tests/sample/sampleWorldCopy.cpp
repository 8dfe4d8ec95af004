// The sample world's temporary copy and the reading of its runs' "sample: " lines.
#include "sampleWorldCopy.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What a run of the world writes into its folder.
bool leftByARun(const fs::path& relative) {
    const std::string name = relative.filename().string();
    return name == "console.log" || name == "console.old.log" || name == "prefs.cs" ||
           name.rfind("tour-", 0) == 0;
}

void copyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), from, error);
        if (leftByARun(relative)) {
            continue;
        }
        if (it->is_directory(error)) {
            fs::create_directories(to / relative, error);
        } else {
            fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing,
                          error);
        }
    }
}

} // namespace

SampleWorldCopy::SampleWorldCopy() {
    copyTree(ENV_SAMPLE_SCRIPTS, mFolder.path());
    copyTree(ENV_SAMPLE_CONTENT, mFolder.path());
    mkdir(mRuntime.file("runtime").c_str(), 0700);
}

// The world's runs check memory as every test does, but not leaks: the whole-stack walks the
// leak check needs on the GL driver's allocations (see ProgramRun) slow a frame a
// hundredfold, and the libraries' leaks are the unit tests' to find.
std::unique_ptr<ProgramRun> SampleWorldCopy::start(const std::vector<std::string>& words,
                                                   std::vector<std::string> settings) const {
    settings.push_back("ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1");
    settings.push_back("LSAN_OPTIONS=suppressions=" ENV_LSAN_SUPPRESSIONS);
    return std::make_unique<ProgramRun>(path(), words, mRuntime.file("runtime"), settings);
}

std::vector<std::string> sampleLines(const std::string& log) {
    const std::string marker = "sample: ";
    std::vector<std::string> texts;
    for (const std::string& text : logTexts(log)) {
        if (text.rfind(marker, 0) == 0) {
            texts.push_back(text.substr(marker.size()));
        }
    }
    return texts;
}

std::vector<std::string> sampleLinesStartingWith(const std::string& log,
                                                 const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& text : sampleLines(log)) {
        if (text.rfind(prefix, 0) == 0) {
            found.push_back(text);
        }
    }
    return found;
}
