// GuiShapeNameHud: names over the avatars seen through its parent 3-D view, coloured by
// relation and role, faded by mutual proximity, with chat, away, typing and points lines,
// and the lists of avatars on screen and in range that scripts read between frames.
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"
#include "math/mColor.h"
#include "math/mMatrix.h"

#include <string>

class GameConnection;
class GFont;
class GuiTSCtrl;
class Player;
class SceneObject;

class GuiShapeNameHud : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiShapeNameHud, GuiControl);
    GuiShapeNameHud();
    static void registerFields();
    // The "Conv::" indicators around names.
    static void registerGlobals();

    // An avatar projected this frame: its id, screen point and depth.
    struct ScreenRecord {
        S32 id;
        F32 x;
        F32 y;
        F32 depth;
    };
    static constexpr U32 MaxNameLength = 127;
    static constexpr U32 MaxChatLength = 64;

    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;

    // ---- Operations added here, in their fixed order ----
    virtual void drawNames(GuiTSCtrl* view, GameConnection* connection, const Matrix44F& here);
    // The "you are here" line of the position and rotation.
    virtual void drawHere(const RectI& updateRect, const Matrix44F& here);
    virtual void drawFrame(const RectI& updateRect);
    // Stores the object's id, 0 for none; true when it changed.
    virtual bool setChatTarget(SceneObject* object);

    // Text centred on (or aligned to) the point, over its shadow; the colour and the shadow
    // keep the opacity as their alpha. Alignment 0 centres, above 0 ends at the point, below
    // 0 starts there; rotation is in degrees about the text's top centre.
    void drawName(const char* text, const Point2I& point, F32 opacity, ColorF* color, F32 rotation,
                  bool strike, S32 hAlign, S32 vAlign, GFont* font);

    const Vector<ScreenRecord>& inView() const { return mInView; }
    const Vector<ScreenRecord>& inRange() const { return mInRange; }
    // The in-range list ordered by screen x.
    void sortInRange();
    // Ids of the list's records whose point lies in the rectangle (edges included; all for
    // null), separated by single spaces.
    static std::string idList(const Vector<ScreenRecord>& list, const RectI* frame);
    S32 getChatTarget() const { return mChatTarget; }

    // The name text of the avatar, cut to MaxNameLength.
    std::string nameText(Player* avatar, bool highlighted) const;

private:
    // The second line: chat preview, typing, timing out or away; its opacity through opacity.
    std::string chatText(Player* avatar, bool near, bool highlighted, F32& opacity) const;
    // The development colour of the next avatar; the opacity takes its alpha.
    void cycleColor(bool own, const Point2I& point, const char* text, ColorF& color, F32& opacity);
    ColorF* nameColor(Player* avatar);

    ColorF mFillColor;
    ColorF mFrameColor;
    ColorF mTextColor1a, mTextColor1b, mTextColor1c;
    ColorF mTextColor2a, mTextColor2b, mTextColor2c;
    ColorF mTextColor3a, mTextColor3b, mTextColor3c;
    ColorF mTextColorShadow;
    ColorF mTextChatTargetA;
    ColorF mTextChatTargetB;
    ColorF mTextColorVIP;
    U32 mRolesVIP = 0;
    U32 mRolesCeleb = 0;
    S32 mNumNameColors = 0;
    bool mShowFill = true;
    bool mShowFrame = true;
    bool mShowPlayerIDs = false;
    bool mShowOwnPlayerName = true;
    bool mShowHere = false;
    F32 mVerticalOffset = 0.5f;
    F32 mDistanceFade = 0.1f;
    F32 mHudVisDistance = 10.0f;
    F32 mAutoTargetFOV = 55.0f;
    F32 mAutoTargetDist = 6.0f;
    StringTableEntry mChatTargetLabel;
    StringTableEntry mTimingOutLabel;
    SimObjectPtr<GuiControlProfile> mOtherProfile;
    // The other profile held while awake, so that its font is loaded.
    SimObjectPtr<GuiControlProfile> mOtherHeld;

    Vector<ScreenRecord> mInView;
    Vector<ScreenRecord> mInRange;
    S32 mChatTarget = 0;
};
