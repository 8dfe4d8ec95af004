// Shape instances for the instance and thread tests: shapes written by the test writer,
// loaded through the resource manager, and instances of them that the test keeps until
// its end.
#pragma once

#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "shapeTestFiles.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <memory>
#include <vector>

class ShapeInstanceTest : public ShapeFileTest {
protected:
    void TearDown() override {
        mInstances.clear();
        TSShapeInstance::smSkipRenderDLs = 0;
        TSShapeInstance::smBodyMod = false;
        ShapeFileTest::TearDown(); // the shapes, and the textures they hold, go first
        if (mTexturesStarted) {
            TextureManager::shutdown();
        }
    }

    // Lets PNG textures load (without GL: their entries wait for a rendering context).
    void startTextures() {
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        mTexturesStarted = true;
    }

    // An instance of the shape described, or null when the shape was refused.
    TSShapeInstance* instanceOf(const ShapeFiles::ShapeDescription& description,
                                bool loadMaterials = false) {
        TSShape* shape = load(description);
        if (!shape) {
            return nullptr;
        }
        mInstances.push_back(std::make_unique<TSShapeInstance>(shape->getOwner(), loadMaterials));
        return mInstances.back().get();
    }

    // The angle in degrees about z of the rotation a node-to-shape transform was made from
    // (Quat4F::toMatrix puts its sine in row 0, column 1).
    static F32 turnAboutZ(const Matrix44F& m) {
        return std::atan2(m(0, 1), m(0, 0)) * 180.0f / 3.14159265f;
    }
    static Point3F translationOf(const Matrix44F& m) {
        Point3F p;
        m.getColumn(3, p);
        return p;
    }

private:
    std::vector<std::unique_ptr<TSShapeInstance>> mInstances;
    bool mTexturesStarted = false;
};
