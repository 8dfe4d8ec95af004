// GameTSViewCtrl: the self view. The world view's frame and mouse, with the camera following
// the own avatar from the front, mirrored like a looking-glass, drawn with a shorter visible
// distance ("$Settings::selfviewmodifier") and the finest shadows; it never picks and draws
// no reflection.
#pragma once

#include "gui/gameViewCtrl.h"

#include <memory>

class AdvancedCamera;

class GameTSViewCtrl : public GameViewCtrl {
public:
    DECLARE_CONOBJECT(GameTSViewCtrl, GameViewCtrl);

    // Where the camera stands and looks, relative to the avatar.
    static const Point3F ThirdPersonOffset;
    static const Point3F LookAtOffset;
    // The shadow detail the lighting add-on clamps to its finest level.
    static constexpr S32 SelfViewShadowDetail = 1000;

    GameTSViewCtrl();
    ~GameTSViewCtrl() override;

    void render(const Point2I& offset, const RectI& updateRect) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;
    // Never hits, and touches nothing.
    bool pickObject(const Point2I& point, Point3F* direction) override;

    // The divisor of the visible and fog distances: "$Settings::selfviewmodifier", or 1 when
    // that is not a positive finite number.
    static F32 distanceDivisor();

    AdvancedCamera* camera() const { return mCamera.get(); }

protected:
    bool ownsSystemCursor() const override { return false; }

private:
    std::unique_ptr<AdvancedCamera> mCamera;
};
