// For the tests of the sample world: its scripts (sample/) and its generated art (the build's
// sample content) laid out in a working folder the way run.sh lays them into sample/, with
// the resource manager over the "common" mod, and the objects of one section of the
// sample's mission.
#pragma once

#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"
#include "sceneGraph/sceneGraph.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class SampleWorldFolder {
public:
    SampleWorldFolder() {
        std::error_code error;
        const auto options = std::filesystem::copy_options::recursive |
                             std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(std::string(ENV_SAMPLE_SOURCE) + "/common", "common", options, error);
        mCopied = !error;
        std::filesystem::copy(std::string(ENV_SAMPLE_ART) + "/common", "common", options, error);
        mCopied = mCopied && !error;
        ResManager::create(false);
        ResManager* resources = ResManager::get();
        resources->setCreateFunction(".dts", constructTSShape);
        resources->setCreateFunction(".dsq", constructTSSequence);
        resources->setCreateFunction(".png", constructBitmapPNG);
        const char* const mods[] = {"common"};
        resources->setModPaths(1, mods);
    }
    ~SampleWorldFolder() { ResManager::destroy(); }
    SampleWorldFolder(const SampleWorldFolder&) = delete;
    SampleWorldFolder& operator=(const SampleWorldFolder&) = delete;

    bool copied() const { return mCopied; }

    // The script of one section of the sample's mission, from its title line to the next
    // section's, inside a mission group of its own.
    static std::string missionSection(const std::string& title) {
        std::ifstream file(std::string(ENV_SAMPLE_SOURCE) + "/common/missions/sampleWorld.mis");
        std::string line;
        std::string section;
        bool inside = false;
        while (std::getline(file, line)) {
            const bool heading = line.find("// ---- ") != std::string::npos;
            if (heading) {
                inside = line.find(title) != std::string::npos;
            } else if (inside) {
                section += line + "\n";
            }
        }
        return "new SimGroup(MissionGroup) {\n" + section + "};\n";
    }

private:
    WorkingFolder mWorking;
    bool mCopied = false;
};
