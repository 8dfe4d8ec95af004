// What the sky tests share: server skies and client ghosts made from fields, a material
// list file beside them, and updates sent from one to the other through a bit stream.
#pragma once

#include "core/bitStream.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "terrain/sky.h"
#include "terrainTestFiles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef std::map<std::string, std::string> SkyFields;

class SkyTest : public TerrainFolderTest {
protected:
    void SetUp() override {
        TerrainFolderTest::SetUp();
        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
    }
    void TearDown() override {
        for (Sky* sky : mSkies) {
            sky->deleteSelf();
        }
        mSkies.clear();
        gClientSceneGraph = nullptr;
        mGraph.reset();
        NetConnection::clearPacketError();
        TerrainFolderTest::TearDown();
    }

    // A material list of the names, one a line.
    void writeMaterialList(const std::string& path, const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) {
            text += name + "\n";
        }
        writeFile(path, text);
    }

    static void assign(Sky* sky, const SkyFields& fields) {
        for (const auto& field : fields) {
            sky->assignFieldByName(field.first.c_str(), field.second.c_str());
        }
    }

    // A registered server sky; null when adding failed.
    Sky* serverSky(const SkyFields& fields = {}) {
        Sky* sky = new Sky;
        assign(sky, fields);
        return keep(sky);
    }

    // A registered client ghost over a twelve-entry material list.
    Sky* ghostSky(const SkyFields& fields = {}) {
        writeMaterialList("sky/test.dml", {"front", "right", "back", "left", "top", "bottom", "env",
                                           "cloud1", "cloud2", "cloud3", "x", "y"});
        Sky* sky = new Sky;
        sky->setNetFlags(NetObject::IsGhost);
        sky->assignFieldByName("materialList", "sky/test.dml");
        assign(sky, fields);
        return keep(sky);
    }

    // The server's update under the mask, read into the ghost.
    static void send(Sky& server, Sky& ghost, U32 mask) {
        std::vector<U8> buffer(BitStream::PacketSizeBytes);
        BitStream writer(buffer.data(), U32(buffer.size()));
        server.packUpdate(nullptr, mask, &writer);
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        ghost.unpackUpdate(nullptr, &reader);
    }

    // Deletes a sky made here before the test ends.
    void remove(Sky* sky) {
        mSkies.erase(std::find(mSkies.begin(), mSkies.end(), sky));
        sky->deleteSelf();
    }

    std::unique_ptr<SceneGraph> mGraph;

private:
    Sky* keep(Sky* sky) {
        if (!sky->addToSim()) {
            delete sky;
            return nullptr;
        }
        mSkies.push_back(sky);
        return sky;
    }
    std::vector<Sky*> mSkies;
};
