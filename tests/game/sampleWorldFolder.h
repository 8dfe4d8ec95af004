// For the tests of the sample world: its scripts (sample/) and its generated art (the build's
// sample content) laid out in a working folder the way run.sh lays them into sample/, with
// the resource manager over the "common" mod, and the objects of one section of the
// sample's mission.
#pragma once

#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "support/sampleWorldFiles.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"
#include "sceneGraph/sceneGraph.h"

#include <string>

class SampleWorldFolder {
public:
    SampleWorldFolder() {
        mCopied = SampleWorldFiles::layOut(".");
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
        return "new SimGroup(MissionGroup) {\n" + SampleWorldFiles::missionSection(title) + "};\n";
    }

private:
    WorkingFolder mWorking;
    bool mCopied = false;
};
