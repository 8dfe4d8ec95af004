// The interior tests' working folder: a resource manager that loads ".dif" files written by
// the tests, loose or inside a zip archive, and readers of single records from memory.
#pragma once

#include "core/memStream.h"
#include "core/resManager.h"
#include "interior/interiorRes.h"
#include "content/interiorFiles.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class InteriorFileTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
    }
    void TearDown() override {
        mHandles.clear();
        ResManager::destroy();
    }

    // Writes interiors/<name> and acquires it: the loaded resource, or null when refused.
    InteriorResource* load(const std::string& name, const std::string& bytes) {
        const std::string path = "interiors/" + name;
        mWorking.folder().write(path, bytes);
        ResManager::get()->addFile(path.c_str());
        return acquire(path);
    }
    // The same inside the archive packs/<archive>.zip, seen as the folder packs/<archive>.
    InteriorResource* loadFromZip(const std::string& archive, const std::string& name,
                                  const std::string& bytes) {
        mWorking.folder().write("packs/" + archive + ".zip", TestZip::build({{name, bytes}}));
        ResManager::get()->scanDirectory("packs");
        return acquire("packs/" + archive + "/" + name);
    }

    // Reads a whole file or one detail-level record from memory.
    static std::unique_ptr<InteriorResource> readFile(const std::string& bytes) {
        std::string copy = bytes;
        MemStream stream(U32(copy.size()), copy.data(), true, false);
        return std::unique_ptr<InteriorResource>(
            static_cast<InteriorResource*>(constructInteriorDIF(stream)));
    }
    static std::unique_ptr<InteriorResource>
    readFile(const InteriorFiles::ResourceDescription& resource) {
        return readFile(InteriorFiles::buildInteriorFile(resource).bytes);
    }
    static std::unique_ptr<Interior> readRecord(const InteriorFiles::InteriorDescription& d) {
        std::string bytes = InteriorFiles::buildInteriorRecord(d).bytes;
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        std::unique_ptr<Interior> interior(new Interior);
        if (!interior->read(stream)) {
            return nullptr;
        }
        return interior;
    }

private:
    InteriorResource* acquire(const std::string& path) {
        ResourceObject* entry = ResManager::get()->acquire(path.c_str(), false, false);
        if (!entry) {
            return nullptr;
        }
        mHandles.push_back(std::make_unique<ResourceHandle>(entry));
        return static_cast<InteriorResource*>(entry->instance);
    }

    WorkingFolder mWorking;
    std::vector<std::unique_ptr<ResourceHandle>> mHandles;
};
