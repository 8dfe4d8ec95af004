// For the shape-object tests: a working folder whose resource manager loads ".dts" files
// written into it, and shapes from the test builder with extra named nodes.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/shapeBaseData.h"
#include "support/shapeFileBuilder.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <string>
#include <vector>

namespace ShapeTestFiles {

// The skeleton (nodes "Bip01 Pelvis", "Bip01 Spine", "eye"; sequences "run" and "wave";
// material "base.body") with more nodes under its root.
inline TestShapes::ShapeDescription skeletonWith(const std::vector<std::string>& nodes) {
    TestShapes::ShapeDescription shape = TestShapes::skeletonShape();
    for (const std::string& name : nodes) {
        shape.nodes.push_back(TestShapes::node(TestShapes::addName(shape, name), 0));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(Point3F(0, 0, 0));
        ++shape.subShapes[0].numNodes;
    }
    shape.materials[0].name = "base.body";
    return shape;
}

// Writes the shape as path; the resource manager knows it afterwards.
inline void writeShape(const WorkingFolder& working, const std::string& path,
                       const TestShapes::ShapeDescription& shape) {
    working.folder().write(path, TestShapes::buildShapeFile(shape));
    ResManager::get()->addFile(path.c_str());
}

inline void startResources() {
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
}

} // namespace ShapeTestFiles
