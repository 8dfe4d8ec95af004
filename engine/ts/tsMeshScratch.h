// TSMeshScratch: one mesh of each kind that the shape reader reads records into while it
// measures the block or skips a mesh.
#pragma once

#include "ts/tsDecalMesh.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"

struct TSMeshScratch {
    TSMesh standard;
    TSSkinMesh skin;
    TSDecalMeshRecord decal;
    TSSortedMesh sorted;

    bool holds(const TSMesh* mesh) const {
        return mesh == &standard || mesh == &skin || mesh == &decal || mesh == &sorted;
    }
};
