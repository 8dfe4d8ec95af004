// What the editor tests share: a terrain file written and made known to the resource manager.
#pragma once

#include "core/memStream.h"
#include "core/resManager.h"
#include "support/workingFolder.h"
#include "terrain/terrFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Heights (in 1/32 units) from the function of the square's x and y.
inline void writeTerrain(const WorkingFolder& folder, const char* path,
                         const std::function<U16(U32, U32)>& height) {
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            file->heights[TerrainFile::squareIndex(x, y)] = height(x, y);
        }
    }
    file->buildHeightTree();
    std::vector<char> buffer(TerrainFile::SquareCount * 12);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    ASSERT_TRUE(file->write(stream));
    folder.folder().write(path, std::string(buffer.data(), stream.tell()));
    ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    ResManager::get()->addFile(path);
}
