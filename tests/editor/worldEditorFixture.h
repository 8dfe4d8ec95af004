// The world editor tests' fixture: an editor over the local pair in a canvas of 320 x 240,
// its cursors and handle bitmaps declared, and boxes placed in the server's world. The viewer
// sits at the origin looking along +y, so at 10 units ahead one unit spans 16 pixels.
#pragma once

#include "canvasInput.h"
#include "gameViewTestSupport.h"

#include "editor/worldEditor.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <string>
#include <vector>

class WorldEditorTest : public GameViewTest {
protected:
    static inline const ColorI DefaultHandleColour{0, 200, 0, 255};
    static inline const ColorI SelectHandleColour{0, 0, 200, 255};
    static inline const ColorI LockedHandleColour{200, 0, 200, 255};

    void SetUp() override {
        GameViewTest::SetUp();
        for (const char* name : {"DefaultCursor", "EditorHandCursor", "EditorRotateCursor",
                                 "EditorMoveCursor", "EditorArrowCursor"}) {
            eval(std::string("new GuiCursor(") + name + ");");
        }
        // The handle bitmaps the editor needs to start, each in its own colour.
        const struct {
            const char* name;
            ColorI colour;
        } handles[] = {{"Default", DefaultHandleColour},
                       {"Select", SelectHandleColour},
                       {"Locked", LockedHandleColour}};
        for (const auto& handle : handles) {
            writeBitmapArray((std::string("common/editor/") + handle.name + "Handle.png").c_str(),
                             8, 8, {RectI(0, 0, 8, 8)}, {handle.colour});
        }
        exchange(10);
        mEditor = static_cast<WorldEditor*>(
            makeView("Editor", "WorldEditor", RectI(0, 0, 320, 240)));
        ASSERT_NE(mEditor, nullptr);
        mCanvas->renderScreen(false);
    }
    void TearDown() override {
        for (SimObjectPtr<SceneObject>& box : mBoxes) {
            if (box) {
                Container::serverContainer().unlinkObject(box);
                box->deleteSelf();
            }
        }
        mBoxes.clear();
        GameViewTest::TearDown();
    }
    // A registered box in the server's world, its object box centred on the origin.
    SceneObject* serverBox(const Point3F& position, const Point3F& half) {
        auto* box = new ColouredBox(Box3F(-half, half), ColorF(1, 0, 0, 1), StaticShapeObjectType);
        EXPECT_TRUE(box->addToSim());
        Matrix44F transform;
        transform.setColumn(3, position);
        box->setTransform(transform);
        Container::serverContainer().linkObject(box);
        mBoxes.emplace_back(box);
        return box;
    }
    // The object under the canvas point, or null.
    SceneObject* pickAt(S32 x, S32 y) {
        CanvasInput(mCanvas).moveTo(x, y);
        RayHitInfo hit;
        return mEditor->pick(mEditor->lastMouseEvent3D(), &hit) ? hit.object : nullptr;
    }

    WorldEditor* mEditor = nullptr;
    // Weak: a test may delete its boxes.
    std::vector<SimObjectPtr<SceneObject>> mBoxes;
};

