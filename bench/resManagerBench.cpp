// Resource manager speed over a tree of 50,000 files: a full scan, and lookups of known and
// unknown paths in letter cases other than the disk's.
#include "core/resManager.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int FolderCount = 500;
constexpr int FilesPerFolder = 100;

// The file tree, made once in a temporary folder that is also the working folder while the
// benchmarks run, and removed at the end.
class FileTree {
public:
    FileTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "resbench-XXXXXX").string();
        mRoot = mkdtemp(pattern.data());
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        for (int folder = 0; folder < FolderCount; ++folder) {
            const std::string dir =
                "mods/Art" + std::to_string(folder % 10) + "/set" + std::to_string(folder);
            std::filesystem::create_directories(dir);
            for (int file = 0; file < FilesPerFolder; ++file) {
                const std::string path = dir + "/Texture" + std::to_string(file) + ".png";
                if (FILE* out = std::fopen(path.c_str(), "wb")) {
                    std::fputs("x", out);
                    std::fclose(out);
                }
                mPaths.push_back(lowerCase(path));
            }
        }
    }
    ~FileTree() {
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mRoot);
    }

    const std::vector<std::string>& paths() const { return mPaths; }

private:
    static std::string lowerCase(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    std::string mRoot;
    std::filesystem::path mPrevious;
    std::vector<std::string> mPaths;
};

const FileTree& fileTree() {
    static const FileTree tree;
    return tree;
}

// A manager that knows the whole tree; no preload list is written at its end.
void createScannedManager() {
    ResManager::create(false);
    ResManager::get()->scanDirectory("mods");
}

void scanTree(benchmark::State& state) {
    fileTree();
    for (auto _ : state) {
        createScannedManager();
        ResManager::destroy();
    }
    state.SetItemsProcessed(state.iterations() * FolderCount * FilesPerFolder);
}
BENCHMARK(scanTree)->Unit(benchmark::kMillisecond);

void findKnownPaths(benchmark::State& state) {
    const std::vector<std::string>& paths = fileTree().paths();
    createScannedManager();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(ResManager::get()->findEntry(path.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
    ResManager::destroy();
}
BENCHMARK(findKnownPaths)->Unit(benchmark::kMillisecond);

void findUnknownPaths(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const std::string& path : fileTree().paths()) {
        paths.push_back(path + ".missing");
    }
    createScannedManager();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(ResManager::get()->findEntry(path.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
    ResManager::destroy();
}
BENCHMARK(findUnknownPaths)->Unit(benchmark::kMillisecond);

} // namespace
