// GuiShapeNameHud: the per-frame walk of the client's avatars (proximity, projection, opacity,
// colour, name, chat and points lines), the shadowed name drawing, the location line, the
// script lists and the mouse handed through to the parent view.
#include "gui/guiShapeNameHud.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "dgl/textureHandle.h"
#include "game/aiPlayer.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/proximity.h"
#include "gui/guiControlProfile.h"
#include "gui/guiTSControl.h"
#include "math/mQuat.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiShapeNameHud);

namespace {

// Indicators around names, set by the conversation scripts.
StringTableEntry gCelebOpenIndicator = "";
StringTableEntry gCelebCloseIndicator = "";
StringTableEntry gTypingIndicator = "...";
StringTableEntry gAffinityOpenIndicator = "";
StringTableEntry gAffinityCloseIndicator = "";

// Which development colour the next avatar takes; shared by every display.
U32 gNameColorCounter = 0;

// Mutual proximity must exceed this for an avatar to count as near.
constexpr F32 NearFade = 0.001f;
// Stands in for zero when the far name preference is tested, so a tiny setting counts as far names
// being off.
constexpr F32 FarOpacityFloor = 0.0001f;
// Names at or below this opacity are neither drawn nor entered in the in-range list.
constexpr F32 DrawnOpacity = 0.01f;
constexpr F32 IgnoredOpacity = 0.3f;
constexpr F32 AwayOpacity = 0.5f;
constexpr F32 TimingOutOpacity = 0.6f;
constexpr F32 ChatOpacity = 0.8f;
constexpr F32 TimingOutChatOpacity = 0.5f;
constexpr F32 PointsOpacityScale = 0.8f;
constexpr S32 DevBitmapSize = 16;

// Needs the relation in both flags; isBuddy alone gives only the buddy colour in nameColor.
bool isFriend(const Player* avatar) {
    return avatar->social().isBuddy && avatar->social().amFave;
}

void cut(std::string& text, U32 length) {
    if (text.size() > length) {
        text.resize(length);
    }
}

} // namespace

// The two labels are StringTableEntry fields, so their defaults are interned rather than pointed
// at plain literals.
GuiShapeNameHud::GuiShapeNameHud()
    : mFillColor(0.25f, 0.25f, 0.25f, 0.25f), mFrameColor(0.0f, 1.0f, 0.0f, 1.0f),
      mTextColor1a(1.0f, 0.0f, 0.0f, 1.0f), mTextColor1b(1.0f, 0.0f, 0.2f, 1.0f),
      mTextColor1c(1.0f, 0.0f, 0.2f, 1.0f), mTextColor2a(1.0f, 1.0f, 1.0f, 1.0f),
      mTextColor2b(0.4f, 1.0f, 0.1f, 1.0f), mTextColor2c(0.4f, 1.0f, 0.1f, 1.0f),
      mTextColor3a(0.6f, 0.6f, 0.6f, 1.0f), mTextColor3b(0.6f, 0.6f, 0.6f, 1.0f),
      mTextColor3c(0.6f, 0.6f, 0.6f, 1.0f), mTextColorShadow(0.0f, 0.0f, 0.0f, 1.0f),
      mTextChatTargetA(0.2f, 0.7f, 0.7f, 1.0f), mTextChatTargetB(0.6f, 1.0f, 0.2f, 1.0f),
      mTextColorVIP(1.0f, 0.0f, 0.0f, 1.0f), mChatTargetLabel(internString("Talk To Me")),
      mTimingOutLabel(internString("Signal Fading..")) {}

void GuiShapeNameHud::registerFields() {
    typedef GuiShapeNameHud C;
    Parent::registerFields();
    beginFieldGroup("Colors");
    declareScalarField("fillColor", TypeColorF, Offset(mFillColor, C));
    declareScalarField("frameColor", TypeColorF, Offset(mFrameColor, C));
    declareScalarField("textColor1a", TypeColorF, Offset(mTextColor1a, C));
    declareScalarField("textColor1b", TypeColorF, Offset(mTextColor1b, C));
    declareScalarField("textColor1c", TypeColorF, Offset(mTextColor1c, C));
    declareScalarField("textColor2a", TypeColorF, Offset(mTextColor2a, C));
    declareScalarField("textColor2b", TypeColorF, Offset(mTextColor2b, C));
    declareScalarField("textColor2c", TypeColorF, Offset(mTextColor2c, C));
    declareScalarField("textColor3a", TypeColorF, Offset(mTextColor3a, C));
    declareScalarField("textColor3b", TypeColorF, Offset(mTextColor3b, C));
    declareScalarField("textColor3c", TypeColorF, Offset(mTextColor3c, C));
    declareScalarField("textColorShadow", TypeColorF, Offset(mTextColorShadow, C));
    declareScalarField("textChatTargetA", TypeColorF, Offset(mTextChatTargetA, C));
    declareScalarField("textChatTargetB", TypeColorF, Offset(mTextChatTargetB, C));
    declareScalarField("textColorVIP", TypeColorF, Offset(mTextColorVIP, C));
    declareScalarField("rolesVIP", TypeU32, Offset(mRolesVIP, C));
    declareScalarField("rolesCeleb", TypeU32, Offset(mRolesCeleb, C));
    declareScalarField("numNameColors", TypeS32, Offset(mNumNameColors, C));
    endFieldGroup("Colors");
    beginFieldGroup("Misc");
    declareScalarField("showFill", TypeBool, Offset(mShowFill, C));
    declareScalarField("showFrame", TypeBool, Offset(mShowFrame, C));
    declareScalarField("showPlayerIDs", TypeBool, Offset(mShowPlayerIDs, C));
    declareScalarField("showOwnPlayerName", TypeBool, Offset(mShowOwnPlayerName, C));
    declareScalarField("showHere", TypeBool, Offset(mShowHere, C));
    declareScalarField("verticalOffset", TypeF32, Offset(mVerticalOffset, C));
    declareScalarField("distanceFade", TypeF32, Offset(mDistanceFade, C));
    declareScalarField("hudVisDistance", TypeF32, Offset(mHudVisDistance, C));
    declareScalarField("autoTargetFOV", TypeF32, Offset(mAutoTargetFOV, C));
    declareScalarField("autoTargetDist", TypeF32, Offset(mAutoTargetDist, C));
    declareScalarField("chatTargetLabel", TypeString, Offset(mChatTargetLabel, C));
    declareScalarField("timingOutLabel", TypeString, Offset(mTimingOutLabel, C));
    declareScalarField("otherProfile", TypeGuiProfile, Offset(mOtherProfile, C));
    endFieldGroup("Misc");
}

// These variables are bound to file-level strings, so a script change affects the names in every
// display at once.
void GuiShapeNameHud::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("Conv::celebOpenIndicator", TypeString, &gCelebOpenIndicator);
    Con::bindNativeVariable("Conv::celebCloseIndicator", TypeString, &gCelebCloseIndicator);
    Con::bindNativeVariable("Conv::typingIndicator", TypeString, &gTypingIndicator);
    Con::bindNativeVariable("Conv::affinityOpenIndicator", TypeString, &gAffinityOpenIndicator);
    Con::bindNativeVariable("Conv::affinityCloseIndicator", TypeString, &gAffinityCloseIndicator);
}

bool GuiShapeNameHud::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // A separate copy is held so that onSleep releases the very profile counted here, even if the
    // otherProfile field is changed while the control is awake.
    mOtherHeld = mOtherProfile;
    if (GuiControlProfile* other = mOtherHeld.getObject()) {
        other->incRefCount();
    }
    return true;
}

// Undoes the count taken in onWake, then clears the held pointer so that a second sleep can't
// release it again.
void GuiShapeNameHud::onSleep() {
    if (GuiControlProfile* other = mOtherHeld.getObject()) {
        other->decRefCount();
    }
    mOtherHeld = nullptr;
    Parent::onSleep();
}

// ---- The frame -----------------------------------------------------------------------------

void GuiShapeNameHud::render(const Point2I& offset, const RectI& updateRect) {
    // Both lists are emptied before the early return below, so scripts read empty lists, not those
    // of an older frame, when there is no view or connection.
    mInView.clear();
    mInRange.clear();
    if (mShowFill) {
        Draw2D::solidRect(updateRect, mFillColor.toColorI());
    }
    auto* view = dynamic_cast<GuiTSCtrl*>(getParent());
    GameConnection* connection = GameConnection::getConnectionToServer();
    // Without a 3-D parent view, a server connection and a control object there is nothing to
    // project from. The frame and the children are skipped as well; only the fill has been drawn.
    if (!view || !connection || !connection->getControlObject()) {
        return;
    }
    const Matrix44F here = connection->getHere();
    drawNames(view, connection, here);
    if (mShowHere) {
        drawHere(updateRect, here);
    }
    if (mShowFrame) {
        drawFrame(updateRect);
    }
    renderChildren(offset, updateRect);
}

// The role picks the colour set and the relation picks the entry: a VIP who is a buddy but not a
// friend gets 1b, an ordinary friend 2c. The result points into this object's fields, and drawName
// writes the alpha through it.
ColorF* GuiShapeNameHud::nameColor(Player* avatar) {
    const bool buddy = avatar->social().isBuddy;
    if (avatar->social().rolesMask & mRolesVIP) {
        return isFriend(avatar) ? &mTextColor1c : buddy ? &mTextColor1b : &mTextColor1a;
    }
    return isFriend(avatar) ? &mTextColor2c : buddy ? &mTextColor2b : &mTextColor2a;
}

// Builds the text from the outside in: affinity marks enclose celebrity marks, which enclose the
// highlight dashes. With no marks, a highlighted bot named Ann with id 42 reads "- Ann (bot) - 42"
// when ids are shown.
std::string GuiShapeNameHud::nameText(Player* avatar, bool highlighted) const {
    const bool celeb = (avatar->social().rolesMask & mRolesCeleb) != 0;
    // Friends never get the affinity marks, whatever their level.
    const bool affinity = !isFriend(avatar) && avatar->social().affinityLevel > 0;
    const char* shapeName = avatar->getShapeName();
    std::string text = affinity ? gAffinityOpenIndicator : "";
    text += celeb ? gCelebOpenIndicator : "";
    text += highlighted ? "- " : "";
    text += shapeName ? shapeName : "";
    text += dynamic_cast<AIPlayer*>(avatar) ? " (bot)" : "";
    text += highlighted ? " -" : "";
    text += celeb ? gCelebCloseIndicator : "";
    text += affinity ? gAffinityCloseIndicator : "";
    if (mShowPlayerIDs) {
        char id[16];
        formatBuffer(id, sizeof(id), " %d", S32(avatar->getId()));
        text += id;
    }
    // The cut comes last, so an overlong name loses its closing marks and id first.
    cut(text, MaxNameLength);
    return text;
}

// Later steps override earlier ones: timing out replaces the preview and the typing mark, and an
// away message does so only when the avatar isn't timing out. An avatar that is neither near nor
// highlighted still gets its text, but with opacity 0.
std::string GuiShapeNameHud::chatText(Player* avatar, bool near, bool highlighted,
                                      F32& opacity) const {
    opacity = 0.0f;
    std::string text = avatar->social().chatPreview;
    // The preview is cut before the typing mark is added, so the mark survives a long preview. The
    // result can therefore exceed MaxChatLength: 64 characters and "..." make 67.
    cut(text, MaxChatLength);
    if (near) {
        opacity = ChatOpacity;
    }
    if (avatar->social().typing) {
        text += gTypingIndicator;
    }
    const char* away = avatar->getAwayMessage();
    if (avatar->isTimingOut()) {
        text = std::string("(") + (mTimingOutLabel ? mTimingOutLabel : "") + ")";
        if (near) {
            opacity = TimingOutChatOpacity;
        }
    } else if (avatar->social().away && away && *away) {
        text = std::string("(") + away + ")";
    }
    // Highlighting comes last, so it shows the line at any distance and also lifts the 0.5 of an
    // avatar that is timing out to 0.8.
    if (highlighted) {
        opacity = ChatOpacity;
    }
    return text;
}

// Takes the next colour from the numbered script variables, overwriting color and scaling opacity.
// The caller must make sure mNumNameColors is above zero, because it is the divisor below.
void GuiShapeNameHud::cycleColor(bool own, const Point2I& point, const char* text, ColorF& color,
                                 F32& opacity) {
    // The player's own avatar restarts the cycle, so it takes colour 0 and the avatars walked
    // after it go on from 1.
    if (own) {
        gNameColorCounter = 0;
    }
    char name[32];
    // With 3 colours, a counter of 7 reads $gDevNameColors1.
    formatBuffer(name, sizeof(name), "$gDevNameColors%d",
                 S32(gNameColorCounter % U32(mNumNameColors)));
    ++gNameColorCounter;
    F32 red = color.red, green = color.green, blue = color.blue, alpha = 1.0f;
    char bitmap[256] = "";
    // sscanf stops at the first part it can't read and leaves the rest alone. A value of "1 0.5"
    // sets red and green, keeps the blue passed in and leaves alpha at 1. The 255 limit leaves
    // room for the terminator in bitmap.
    std::sscanf(Con::getVariableValue(name), "%f %f %f %f %255s", &red, &green, &blue, &alpha,
                bitmap);
    color = ColorF(red, green, blue, alpha);
    // The alpha goes into the opacity because drawName overwrites the colour's own alpha.
    opacity *= alpha;
    if (!bitmap[0]) {
        return;
    }
    Con::logError("NOT PRODUCTION READY");
    const TextureHandle texture(bitmap, KindBitmap);
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    const S32 width = font ? S32(font->widthOf(text)) : 0;
    if (!texture.isNull()) {
        // Places the bitmap left of the centred name. For a name 60 wide at (200, 100) it starts
        // at x 200 - 30 - 20 = 150 and y 93, which leaves 4 pixels before the text at 170.
        Draw2D::bitmapStretched(
            texture, RectI(point.x - width / 2 - 20, point.y - 7, DevBitmapSize, DevBitmapSize));
    }
}

// Takes each avatar through the same steps: proximity, projection, opacity and colour, then the
// name, chat and points lines. The order of the early exits matters, since it decides what is
// still stored for a skipped avatar. The script preferences are read once, before the walk.
void GuiShapeNameHud::drawNames(GuiTSCtrl* view, GameConnection* connection,
                                const Matrix44F& here) {
    const F32 farOpacity = Con::getVariableFloat("$UserPref::Display::farNameOpacity", 0.0f);
    const bool hideNames = Con::getVariableBool("$UserPref::Display::hideNames", false);
    const F32 radial = Player::smPChatRangeRadial;
    const F32 angular = Player::smPChatRangeAngular;
    Player* own = connection->getPlayerObject();
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    GuiControlProfile* other = mOtherProfile.getObject();
    // Friends' names use the other profile's font, or the normal one when that profile or its font
    // is absent.
    GFont* friendFont = other && other->getFont() ? other->getFont() : font;
    const S32 fontHeight = font ? S32(font->fontHeight) : 0;

    for (SimSetTreeIterator it(connection); SimObject* object = it.current(); it.advance()) {
        auto* avatar = dynamic_cast<Player*>(object);
        if (!avatar) {
            continue;
        }
        // A first value is stored before any skip, so the player's own avatar keeps 1 even when
        // its name isn't shown. Avatars that go on get the computed fade instead.
        avatar->setProximityValue(avatar == own ? 1.0f : 0.0f);
        if (avatar == own && !mShowOwnPlayerName) {
            continue;
        }
        const F32 fade =
            proximityMutualDirected(here, avatar->getTransform(), radial, radial, angular, angular);
        avatar->setProximityValue(fade);
        // With far names off, avatars not visible in high fidelity are dropped before the
        // projection. With far names on, they stay candidates.
        if (farOpacity < FarOpacityFloor && !avatar->getHighFidelityVisible()) {
            continue;
        }
        Point3F position;
        // Column 3 of the transform holds its translation, here the avatar's position and below
        // the eye's.
        avatar->getRenderTransform().getColumn(3, position);
        Matrix44F eye;
        avatar->getRenderEyeTransform(&eye);
        Point3F eyePoint;
        eye.getColumn(3, eyePoint);
        Point3F screen;
        // The anchor uses the avatar's own x and y but the eye's height plus the offset, so the
        // name follows the head up and down without swaying sideways with it. An avatar that can't
        // be projected enters neither list.
        if (!view->projectToScreen(Point3F(position.x, position.y, eyePoint.z + mVerticalOffset),
                                   &screen)) {
            continue;
        }
        const ScreenRecord record = {S32(avatar->getId()), screen.x, screen.y, screen.z};
        // Recorded before the opacity and hideNames tests, so the in-view list also holds avatars
        // whose names aren't drawn.
        mInView.pushBack(record);
        const Point2I point(S32(screen.x), S32(screen.y));
        const PlayerSocialState& social = avatar->social();
        const bool highlighted = avatar->getHighlighted() != 0;
        const bool near = fade > NearFade;

        // If the avatar is neither near nor highlighted and far names are off, the opacity stays 0
        // and the colour null, and no name is drawn.
        F32 opacity = 0.0f;
        ColorF* color = nullptr;
        if (near || highlighted) {
            // The first match wins: highlighting gives full opacity even to an ignored avatar, and
            // one that is both ignored and away gets 0.3, not 0.5.
            opacity = highlighted             ? 1.0f
                      : social.isIgnore       ? IgnoredOpacity
                      : social.away           ? AwayOpacity
                      : avatar->isTimingOut() ? TimingOutOpacity
                                              : 1.0f;
            color = nameColor(avatar);
        } else if (farOpacity > FarOpacityFloor) {
            opacity = farOpacity;
            color = nameColor(avatar);
        }
        // Hiding names also skips the chat and points lines and leaves the in-range list empty, so
        // scripts that read that list depend on this preference.
        if (hideNames) {
            continue;
        }
        const std::string text = nameText(avatar, highlighted);
        ColorF cycled;
        // Works on a copy, so that the development colour doesn't overwrite the configured field
        // nameColor points to.
        if (mNumNameColors > 0 && color) {
            cycled = *color;
            cycleColor(avatar == own, point, text.c_str(), cycled, opacity);
            color = &cycled;
        }
        // In range here means a name visible enough to draw. With farNameOpacity at 0.2, a distant
        // avatar is listed too.
        if (opacity > DrawnOpacity) {
            mInRange.pushBack(record);
            drawName(text.c_str(), point, opacity, color, 0.0f, social.isIgnore, 0, 0,
                     isFriend(avatar) && other ? friendFont : font);
        }
        F32 chatOpacity = 0.0f;
        const std::string chat = chatText(avatar, near, highlighted, chatOpacity);
        // The lines stack upwards by font height: with a height of 14 and the name at y 200, chat
        // is centred on 186 and points on 172. Only the name line can take the friends' font.
        drawName(chat.c_str(), Point2I(point.x, point.y - fontHeight), chatOpacity,
                 &mTextChatTargetA, 0.0f, false, 0, 0, font);
        if (social.displayPoints != PlayerSocialState::NoDisplayPoints) {
            char points[32];
            formatBuffer(points, sizeof(points), "%d points", social.displayPoints);
            // Scales the opacity of the name, not of the chat line, so points fade out together
            // with the name.
            drawName(points, Point2I(point.x, point.y - 2 * fontHeight),
                     opacity * PointsOpacityScale, &mTextChatTargetA, 0.0f, false, 0, 0, font);
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiShapeNameHud::drawName(const char* text, const Point2I& point, F32 opacity, ColorF* color,
                               F32 rotation, bool strike, S32 hAlign, S32 vAlign, GFont* font) {
    // A null colour is an ordinary case here, as drawNames passes one on for avatars out of range;
    // empty chat text ends here too.
    if (!text || !*text || !color || !font) {
        return;
    }
    const S32 width = S32(font->widthOf(text));
    const S32 height = S32(font->fontHeight);
    Point2I at = point;
    // For text 50 wide at x 100, alignment 0 starts it at 75, a positive one at 50 and a negative
    // one at 100.
    at.x -= hAlign == 0 ? width / 2 : hAlign > 0 ? width : 0;
    at.y -= vAlign == 0 ? height / 2 : vAlign > 0 ? height : 0;
    // The last transform issued acts first: the pivot is moved to the origin, the text rotated,
    // then moved back. The push must be matched by the pop at the end, which tests the same
    // condition.
    if (rotation != 0.0f) {
        glPushMatrix();
        glTranslatef(F32(at.x + width / 2), F32(at.y), 0.0f);
        glRotatef(rotation, 0.0f, 0.0f, 1.0f);
        glTranslatef(-F32(at.x + width / 2), -F32(at.y), 0.0f);
    }
    // The alpha is written into the caller's colour and the shared shadow colour, so an alpha set
    // on those fields is replaced at each draw.
    mTextColorShadow.alpha = opacity;
    color->alpha = opacity;
    // The shadow goes first, one pixel right and down, so that the text covers it.
    const ColorF* passes[] = {&mTextColorShadow, color};
    const Point2I offsets[] = {Point2I(1, 1), Point2I(0, 0)};
    for (U32 pass = 0; pass < 2; ++pass) {
        const Point2I p = at + offsets[pass];
        Draw2D::setTint(*passes[pass]);
        Draw2D::text(font, p, text);
        // Each pass strikes its own text, so the line has a shadow as well. With a height of 14 it
        // lies 8 pixels below the top, and it overhangs the text slightly at both ends.
        if (strike) {
            const S32 y = p.y + height / 2 + 1;
            Draw2D::line(p.x - 2, y, p.x + width + 1, y, passes[pass]->toColorI());
        }
    }
    Draw2D::clearTint();
    if (rotation != 0.0f) {
        glPopMatrix();
    }
}

void GuiShapeNameHud::drawHere(const RectI& updateRect, const Matrix44F& here) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font) {
        return;
    }
    Point3F position;
    here.getColumn(3, position);
    Quat4F rotation;
    rotation.setFromMatrix(here);
    char text[160];
    formatBuffer(text, sizeof(text), "you are here: %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f",
                 position.x, position.y, position.z, rotation.x, rotation.y, rotation.z,
                 rotation.w);
    Draw2D::setTint(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    // The line sits at the lower left of the update rectangle, raised by one font height so that
    // it fits inside.
    Draw2D::text(font,
                 Point2I(updateRect.point.x,
                         updateRect.point.y + updateRect.extent.y - S32(font->fontHeight)),
                 text);
    Draw2D::clearTint();
}

void GuiShapeNameHud::drawFrame(const RectI& updateRect) {
    Draw2D::frameRect(updateRect, mFrameColor.toColorI());
}

// Only the id is kept, so the target may be deleted without leaving a dangling pointer. Passing
// null when no target is set returns false, since 0 equals 0.
bool GuiShapeNameHud::setChatTarget(SceneObject* object) {
    const S32 id = object ? S32(object->getId()) : 0;
    const bool changed = id != mChatTarget;
    mChatTarget = id;
    return changed;
}

// ---- Lists ---------------------------------------------------------------------------------

void GuiShapeNameHud::sortInRange() {
    std::stable_sort(mInRange.begin(), mInRange.end(),
                     [](const ScreenRecord& a, const ScreenRecord& b) { return a.x < b.x; });
}

std::string GuiShapeNameHud::idList(const Vector<ScreenRecord>& list, const RectI* frame) {
    std::string text;
    for (const ScreenRecord& record : list) {
        if (frame) {
            // A frame at (10, 10) with extent (100, 50) accepts x from 10 to 110 and y from 10 to
            // 60.
            const S32 right = frame->point.x + frame->extent.x;
            const S32 bottom = frame->point.y + frame->extent.y;
            if (record.x < F32(frame->point.x) || record.x > F32(right) ||
                record.y < F32(frame->point.y) || record.y > F32(bottom)) {
                continue;
            }
        }
        // The separator is added only once there is text, so skipped records leave no stray
        // spaces.
        text += text.empty() ? "" : " ";
        text += std::to_string(record.id);
    }
    return text;
}

// ---- Input ---------------------------------------------------------------------------------

#define PASS_TO_VIEW(method)                                                                       \
    void GuiShapeNameHud::method(const GuiEvent& event) {                                          \
        if (auto* view = dynamic_cast<GuiTSCtrl*>(getParent())) {                                  \
            view->method(event);                                                                   \
        }                                                                                          \
    }
// Each expansion defines one handler that passes the event on unchanged, so the names don't block
// the mouse over the view. If the parent isn't a GuiTSCtrl, the event is dropped.
PASS_TO_VIEW(onMouseUp)
PASS_TO_VIEW(onMouseDown)
PASS_TO_VIEW(onMouseMove)
PASS_TO_VIEW(onMouseDragged)
PASS_TO_VIEW(onRightMouseDown)
PASS_TO_VIEW(onRightMouseUp)
PASS_TO_VIEW(onRightMouseDragged)
#undef PASS_TO_VIEW

// ---- Script methods ------------------------------------------------------------------------

namespace {

// The cast drops the fraction, so adding a half first rounds positive values: 12.4 gives 12 and
// 12.5 gives 13.
S32 roundedValue(const char* text) {
    return S32(stringToFloat(text) + 0.5f);
}

} // namespace

// Ids come in the order the avatars were walked, unlike the in-range methods, which sort first.
// The size passed on counts the terminator.
ConsoleMethod(GuiShapeNameHud, getPlayerIDsInView, const char*, 2, 2, "") {
    const std::string ids = GuiShapeNameHud::idList(object->inView(), nullptr);
    return Con::copyToReturnText(ids.c_str(), U32(ids.size() + 1));
}

// Sorting first makes the ids run from left to right across the screen.
ConsoleMethod(GuiShapeNameHud, getPlayerIDsInViewAndInRange, const char*, 2, 2, "") {
    object->sortInRange();
    const std::string ids = GuiShapeNameHud::idList(object->inRange(), nullptr);
    return Con::copyToReturnText(ids.c_str(), U32(ids.size() + 1));
}

ConsoleMethod(GuiShapeNameHud, getPlayerIDsInViewAndInRangeAndInFrame, const char*, 4, 6, "") {
    RectI frame;
    if (argc == 6) {
        frame = RectI(roundedValue(argv[2]), roundedValue(argv[3]), roundedValue(argv[4]),
                      roundedValue(argv[5]));
    } else {
        // Starting from zero gives a defined frame when a string holds fewer than two numbers.
        F32 x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        std::sscanf(argv[2], "%f %f", &x, &y);
        std::sscanf(argv[3], "%f %f", &w, &h);
        frame = RectI(S32(x + 0.5f), S32(y + 0.5f), S32(w + 0.5f), S32(h + 0.5f));
    }
    object->sortInRange();
    const std::string ids = GuiShapeNameHud::idList(object->inRange(), &frame);
    return Con::copyToReturnText(ids.c_str(), U32(ids.size() + 1));
}
