// What the game-view tests share: the GL context, both scene graphs, a local client and
// server pair whose control object (a ghosted viewer at the origin looking along +y) the
// client's camera follows, and coloured boxes placed in the client's world, which draw as
// a quad facing the camera and answer rays with their box.
#pragma once

#include "game/gameConnection.h"
#include "game/player.h"
#include "guiGLSupport.h"
#include "sim/sceneObject.h"

#include <memory>
#include <vector>

// The control object: ghosted with its transform in every update.
class ViewerShape : public ShapeBase {
public:
    DECLARE_CONOBJECT(ViewerShape, ShapeBase);
    ViewerShape() { setNetFlags(Ghostable); }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
};

// A box in the client's world: the quad at its box's minimum y in its colour, hit by rays
// through its box. Type UsableObjectType, which the views pick.
class ColouredBox : public SceneObject {
public:
    ColouredBox(const Box3F& box, const ColorF& color, U32 typeMask = UsableObjectType);
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;

    ColorF color;
    U32 drawn = 0;
};

// The member's avatar on the client, hit through its box.
class TestAvatar : public Player {
public:
    DECLARE_CONOBJECT(TestAvatar, Player);
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        return testRayBox(start, end, info);
    }
    void placeBox(const Point3F& position, const Box3F& box) {
        Matrix44F transform;
        transform.setColumn(3, position);
        setTransform(transform);
        setObjBox(box);
        recomputeWorldBox();
    }
};

class GameViewTest : public GuiGLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends both ways until the client follows the control object (at most rounds times).
    void exchange(U32 rounds);
    ColouredBox* addBox(const Box3F& box, const ColorF& color);
    // Links the object into the client's container and graph; the test owns it from here.
    void placeInWorld(SceneObject* object);
    // The object leaves the client's container and graph.
    void removeFromWorld(SceneObject* object);
    // A canvas of 320 x 240 whose content holds the control of the class named name.
    GuiControl* makeView(const char* name, const char* className, const RectI& bounds);
    WindowPixels frame();

    GameConnection* mClient = nullptr;
    GameConnection* mServerSide = nullptr;
    ViewerShape* mViewer = nullptr;
    GuiCanvas* mCanvas = nullptr;
    std::vector<std::unique_ptr<SceneObject>> mPlaced;
};
