// The shape tests' working folder: a resource manager that loads ".dts" files written by
// the tests into it, loose or inside a zip archive.
#pragma once

#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "content/shapeFiles.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ShapeFileTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
    }
    void TearDown() override {
        mHandles.clear();
        ResManager::destroy();
        Con::setVariableInt("$pref::TS::skipLoadDLs", 0);
    }

    // Writes shapes/<name> and acquires it: the loaded shape, or null when it was refused.
    TSShape* load(const std::string& name, const std::string& bytes) {
        const std::string path = "shapes/" + name;
        mWorking.folder().write(path, bytes);
        ResManager::get()->addFile(path.c_str());
        return acquire(path);
    }
    // The same inside the archive packs/<archive>.zip, seen as the folder packs/<archive>.
    TSShape* loadFromZip(const std::string& archive, const std::string& name,
                         const std::string& bytes) {
        mWorking.folder().write("packs/" + archive + ".zip", TestZip::build({{name, bytes}}));
        ResManager::get()->scanDirectory("packs");
        return acquire("packs/" + archive + "/" + name);
    }
    TSShape* load(const ShapeFiles::ShapeDescription& shape) {
        return load("shape" + std::to_string(++mFileNumber) + ".dts",
                    ShapeFiles::buildShapeFile(shape));
    }
    // Writes sequences/<name> and acquires it: the loaded file, or null when it was refused.
    AnimSequences* loadSequences(const std::string& name, const std::string& bytes) {
        writeFile("sequences/" + name, bytes);
        ResourceObject* entry =
            ResManager::get()->acquire(("sequences/" + name).c_str(), false, false);
        if (!entry) {
            return nullptr;
        }
        mHandles.push_back(std::make_unique<ResourceHandle>(entry));
        return static_cast<AnimSequences*>(entry->instance);
    }
    void writeFile(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
        ResManager::get()->addFile(path.c_str());
    }

private:
    TSShape* acquire(const std::string& path) {
        ResourceObject* entry = ResManager::get()->acquire(path.c_str(), false, false);
        if (!entry) {
            return nullptr;
        }
        mHandles.push_back(std::make_unique<ResourceHandle>(entry));
        return static_cast<TSShape*>(entry->instance);
    }

    WorkingFolder mWorking;
    std::vector<std::unique_ptr<ResourceHandle>> mHandles;
    U32 mFileNumber = 0;
};
