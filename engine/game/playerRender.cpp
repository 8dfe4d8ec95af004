// The avatar drawn on a client: nothing of it while the camera stands inside it; its body
// (left out of the member's own first-person view unless asked for) with the cloak's blinks
// and textures, the toon colours lit by the scene or moved by the music, fog and its shadow;
// its mounted images; and the debug drawings of its visibility points and render axes.
#include "game/player.h"

#include "audio/fmodRadio.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "game/gameConnection.h"
#include "game/playerData.h"
#include "lighting/kvLightingModel.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

// Cloaked alpha: (1 - level) x the range, plus the mode's floor.
constexpr F32 CloakAlphaRange = 0.96f;
constexpr F32 CloakModeZeroFloor = 0.4f;
constexpr F32 CloakFloor = 0.04f;
constexpr F32 BoneAxisLength = 0.3f;
constexpr F32 PointMarkHalfSize = 0.05f;
// The outline of cloak mode 2 fades from white to black between these camera distances.
constexpr F32 OutlineWhiteDistance = 4.0f;
constexpr F32 OutlineBlackDistance = 6.0f;

const ColorF White(1.0f, 1.0f, 1.0f, 1.0f);
const ColorF Black(0.0f, 0.0f, 0.0f, 1.0f);
// The music colours of cloak modes 3 and 4: loud, then quiet.
const ColorF MusicColours[2][2] = {
    {ColorF(252 / 255.0f, 72 / 255.0f, 231 / 255.0f, 1.0f),
     ColorF(8 / 255.0f, 32 / 255.0f, 182 / 255.0f, 1.0f)},
    {ColorF(1 / 255.0f, 199 / 255.0f, 2 / 255.0f, 1.0f),
     ColorF(12 / 255.0f, 12 / 255.0f, 20 / 255.0f, 1.0f)},
};
// The marks of the visibility points by result code; other codes white.
const ColorF PointColours[] = {ColorF(0, 1, 0, 1), ColorF(1, 0, 1, 1), ColorF(0, 1, 1, 1),
                               ColorF(1, 0, 0, 1)};

ColorF added(const ColorF& a, const ColorF& b) {
    return ColorF(a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha);
}

ColorF scaled(const ColorF& c, F32 factor) {
    return ColorF(c.red * factor, c.green * factor, c.blue * factor, c.alpha * factor);
}

ColorF clamped(const ColorF& c) {
    return ColorF(std::clamp(c.red, 0.0f, 1.0f), std::clamp(c.green, 0.0f, 1.0f),
                  std::clamp(c.blue, 0.0f, 1.0f), std::clamp(c.alpha, 0.0f, 1.0f));
}

// Minimum inclusive, maximum exclusive on every axis.
bool boxHolds(const Box3F& box, const Point3F& p) {
    return p.x >= box.min.x && p.x < box.max.x && p.y >= box.min.y && p.y < box.max.y &&
           p.z >= box.min.z && p.z < box.max.z;
}

// The levels at which a rising cloak shows: it blinks twice and settles from 0.8 on.
bool inCloakBlink(F32 level) {
    return level < 0.2f || (level >= 0.4f && level < 0.6f) || level >= 0.8f;
}

// Cloak modes 2, 3 and 4 change the toon colours instead of blending a texture in.
bool isToonCloakMode(U32 mode) {
    return mode >= 2 && mode <= 4;
}

F32 sceneFog(SceneRenderPass* pass, const Point3F& position) {
    return pass ? pass->fogAmount((position - pass->camera()).length(),
                                  position.z - pass->camera().z)
                : 0.0f;
}

void prepareFog(SceneRenderPass* pass, F32 fog) {
    TSShapeInstance::prepareFogTexture(fog, pass ? pass->fogColor() : ColorF());
}

// The fill of cloak modes 3 and 4: band 0 of the music against the music's level.
ColorF musicFill(U32 mode) {
    const ColorF& loud = MusicColours[mode - 3][0];
    const ColorF& quiet = MusicColours[mode - 3][1];
    const F32 band = 2.0f * fmodGetSpectrumBand(0);
    const F32 volume = fmodGetEffectiveVolume();
    const F32 level = volume == 0.0f ? 1.0f : volume;
    if (band > 0.8f * level) {
        return loud;
    }
    if (band < 0.4f * level) {
        return quiet;
    }
    const F32 t = (band - 0.4f * level) / (0.4f * level);
    return added(scaled(quiet, 1.0f - t), scaled(loud, t));
}

// The outline of cloak mode 2 by the camera's distance.
ColorF outlineByDistance(F32 distance) {
    if (distance > OutlineBlackDistance) {
        return Black;
    }
    if (distance <= OutlineWhiteDistance) {
        return White;
    }
    const F32 grey = 1.0f - (distance - OutlineWhiteDistance) /
                                (OutlineBlackDistance - OutlineWhiteDistance);
    return ColorF(grey, grey, grey, 1.0f);
}

// The eight fog values of the shape renderer that one draw of the avatar may change.
struct ShapeFog {
    bool on = false;
    S32 mode = 0;
    S32 unit = 0;
    F32 color[3] = {0.0f, 0.0f, 0.0f};
    F32 amount = 0.0f;
    TextureHandle* texture = nullptr;

    static ShapeFog current() {
        ShapeFog fog;
        fog.on = gTSRenderState.fogOn;
        fog.mode = gTSRenderState.fogMode;
        fog.unit = gTSRenderState.fogUnit;
        std::copy(gTSRenderState.fogColor, gTSRenderState.fogColor + 3, fog.color);
        fog.amount = gTSRenderState.fogAmount;
        fog.texture = gTSRenderState.fogTexture;
        return fog;
    }
    void restore() const {
        gTSRenderState.fogOn = on;
        gTSRenderState.fogMode = mode;
        gTSRenderState.fogUnit = unit;
        std::copy(color, color + 3, gTSRenderState.fogColor);
        gTSRenderState.fogAmount = amount;
        gTSRenderState.fogTexture = texture;
    }
};

void drawLine(const Point3F& from, const ColorF& fromColour, const Point3F& to,
              const ColorF& toColour) {
    glColor4f(fromColour.red, fromColour.green, fromColour.blue, fromColour.alpha);
    glVertex3f(from.x, from.y, from.z);
    glColor4f(toColour.red, toColour.green, toColour.blue, toColour.alpha);
    glVertex3f(to.x, to.y, to.z);
}

} // namespace

bool Player::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                               bool modifyBaseState) {
    if (boxHolds(getWorldBox(), pass->camera())) {
        return false;
    }
    return Parent::queueRenderImages(pass, stateKey, startZone, modifyBaseState);
}

bool Player::isMineInFirstPerson() const {
    return isControlledHere() && GameConnection::smFirstPerson != 0;
}

void Player::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    const bool mine = isMineInFirstPerson();
    const bool bodyDrawn = !mine || (mPlayerData->renderFirstPerson && smRenderMyPlayer);
    const F32 distance = pass ? (renderPosition() - pass->camera()).length() : 0.0f;
    const F32 fog = mine || mCloakLevel > 0.0f ? 0.0f : sceneFog(pass, renderPosition());
    glMatrixMode(GL_MODELVIEW);
    if (bodyDrawn && shapeDetailAllowed()) {
        drawBody(pass, distance, fog);
    }
    if (bodyDrawn && mShapeInstance && mCloakLevel == 0.0f && !mMount.object && image &&
        image->isTranslucent &&
        F32(mShapeInstance->currentDetailIndex()) <= smDetailShadowThreshold) {
        drawShadow(distance, fog);
    }
    if (smHighFidelityShowPoints != 0) {
        drawHighFidelityPoints();
    }
    if (!mShapeInstance || smShowBoundingBox) {
        renderBoundingBoxes(pass, image);
    }
    if (TSShapeInstance::smRenderBones) {
        drawRenderAxes();
    }
}

void Player::drawBody(SceneRenderPass* pass, F32 distance, F32 fog) {
    ShapeFog savedFog = ShapeFog::current();
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    const bool decals = TSShapeInstance::decalsEnabled;
    const bool cloaked = applyCloak();
    TSShapeInstance::decalsEnabled = decals && !cloaked;
    if (mCloakLevel == 0.0f && mShapeData->emap) {
        applyEnvironmentMap(pass, mShapeInstance);
    }
    if (applyToonColours(pass, distance)) {
        savedFog = ShapeFog();
    }
    TSRenderState::objectAlpha = mFadeValue;
    prepareFog(pass, fog);
    mShapeInstance->reapplyCurrentDetail();
    mShapeInstance->renderCurrent(nullptr);

    savedFog.restore();
    TSShapeInstance::decalsEnabled = decals;
    TSRenderState::objectAlpha = 1.0f;
    resetInstanceEffects(mShapeInstance);
    mShapeInstance->environmentAmount = 1.0f;
    mShapeInstance->toonOutlineScale = distance;
    if (mCloakLevel != 0.0f) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
}

// Pushes the texture matrix while the cloak level is not 0; whether the instance draws
// cloaked (with its decals off).
bool Player::applyCloak() {
    if (mCloakLevel == 0.0f) {
        mShapeInstance->setFadeAlpha(1.0f);
        return false;
    }
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    F32 alpha = 1.0f;
    const bool shown = mCloaked && inCloakBlink(mCloakLevel) && !isToonCloakMode(mCloakMode);
    if (shown) {
        // The cloak texture scrolls.
        glTranslatef(mCloakScroll[0] / 127.0f, mCloakScroll[1] / 126.0f, 0.0f);
        if (mCloakMode <= 1) {
            alpha = (1.0f - mCloakLevel) * CloakAlphaRange +
                    (mCloakMode == 0 ? CloakModeZeroFloor : CloakFloor);
            const TextureHandle& texture = mCloakTextures[mCloakMode];
            if (!texture.isNull()) {
                mShapeInstance->setOverrideTexture(texture);
            }
        }
    }
    mShapeInstance->setFadeAlpha(alpha);
    glMatrixMode(GL_MODELVIEW);
    return shown;
}

// The toon fill and outline of this draw; true when cloak mode 2 clears the fog values kept
// for after it.
bool Player::applyToonColours(SceneRenderPass* pass, F32 distance) {
    const ShapeBaseData& data = *mShapeData;
    const bool cloaking = mCloakLevel != 0.0f;
    if ((!isToonCloakMode(mCloakMode) && cloaking) || !data.toonShaded ||
        !gGLCapabilities.cubeMapSupported) {
        return false;
    }
    ColorF fill = toonFill();
    ColorF outline = data.toonColors[ShapeBaseData::ToonOutl0];
    bool clearsFog = false;
    if (cloaking && mCloakMode >= 3) {
        fill = getHighlighted() != 0 ? data.toonColors[ShapeBaseData::ToonFillH]
                                     : musicFill(mCloakMode);
    } else if (cloaking && mCloaked && inCloakBlink(mCloakLevel)) {
        outline = outlineByDistance(distance);
        fill = Black;
        clearsFog = true;
    }
    mShapeInstance->setToonFillColor(fill.red, fill.green, fill.blue, fill.alpha);
    mShapeInstance->setToonEdgeColor(outline.red, outline.green, outline.blue, outline.alpha);
    mShapeInstance->setToonTexture(mToonLightMap, pass ? pass->cameraToWorld() : Matrix44F());
    mShapeInstance->setToonShading(true, data.toonStyle, data.todiDadoWidth,
                                   std::min(distance, data.toonMaxThicknessDist));
    return clearsFog;
}

// Highlighted, away, plain white, or the scene's lighting at the avatar with the datablock's
// fill, averaged with the lights that reach it.
ColorF Player::toonFill() {
    const ShapeBaseData& data = *mShapeData;
    if (getHighlighted() != 0) {
        return data.toonColors[ShapeBaseData::ToonFillH];
    }
    if (mSocial.away) {
        return mPlayerData->toonColorFillAFK;
    }
    if (!data.toonUseAmbient) {
        return White;
    }
    ColorF sample;
    ColorF fill = sampleSceneLighting(sample)
                      ? added(sample, data.toonColors[ShapeBaseData::ToonFill])
                      : White;
    fill = scaled(fill, 0.5f);
    ColorF lit(0.0f, 0.0f, 0.0f, 1.0f);
    const U32 count = sumReachingLights(lit);
    return count ? clamped(scaled(added(fill, scaled(lit, 1.0f / F32(1 + count))), 0.5f)) : fill;
}

// Adds the colour of each point and static light that reaches the render box, weighted by
// its attenuation at the box's centre; how many did.
U32 Player::sumReachingLights(ColorF& sum) {
    SceneGraph* graph = getSceneGraph() ? getSceneGraph() : gClientSceneGraph;
    LightManager* manager = graph ? graph->getLightManager() : nullptr;
    if (!manager) {
        return 0;
    }
    const Box3F& box = getRenderWorldBox();
    const Point3F centre = box.center();
    ::Vector<LightDescription*> lights;
    manager->scoreAndSelect(centre, box.extents().length() * 0.5f, lights, ~0u);
    U32 count = 0;
    for (LightDescription* light : lights) {
        if (light->type != LightDescription::Point &&
            light->type != LightDescription::KVStaticPoint &&
            light->type != LightDescription::KVStaticSpot) {
            continue;
        }
        const F32 attenuation = kvLightingModel::attenuationOf(*light, centre);
        sum = added(sum, scaled(light->color, attenuation));
        ++count;
    }
    return count;
}

// The mounted images: left out of the own first-person view when asked, cloaked with the
// avatar when their datablock allows.
void Player::prepareDetail(SceneRenderPass* pass, SceneRenderImage* image) {
    const bool mine = isMineInFirstPerson();
    if (mine && !smRenderMyItems) {
        return;
    }
    const U32 slot = static_cast<ShapeImageRenderImage*>(image)->index;
    MountedImage& mounted = mMountedImages[slot];
    const F32 fog = mine ? 0.0f : sceneFog(pass, renderPosition());
    if (!mounted.dataBlock || !imageDetailAllowed(slot)) {
        return;
    }
    Matrix44F transform;
    getRenderImageTransform(slot, &transform);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(transform);
    const bool cloaked = mCloakLevel != 0.0f;
    mounted.shapeInstance->setFadeAlpha(mounted.dataBlock->cloakable && cloaked
                                            ? (1.0f - mCloakLevel) * CloakAlphaRange + CloakFloor
                                            : 1.0f);
    if (!cloaked && mounted.dataBlock->emap) {
        applyEnvironmentMap(pass, mounted.shapeInstance);
    }
    prepareFog(pass, fog);
    mounted.shapeInstance->reapplyCurrentDetail();
    mounted.shapeInstance->renderCurrent(nullptr);
    resetInstanceEffects(mounted.shapeInstance);
    mounted.shapeInstance->environmentAmount = 1.0f;
    glPopMatrix();
}

// Lines from the first visibility point to the others and from the latched camera, and a
// mark at each point coloured by what its rays met, seen through everything.
void Player::drawHighFidelityPoints() {
    if (mHighFidelityPointCount == 0) {
        return;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    const ColorF blue(0.0f, 0.0f, 1.0f, 1.0f);
    const ColorF yellowGreen(0.6f, 1.0f, 0.2f, 1.0f);
    for (U32 i = 0; i < mHighFidelityPointCount; ++i) {
        drawLine(mHighFidelityPoints[0], blue, mHighFidelityPoints[i], yellowGreen);
        if (mHighFidelityCameraLatched) {
            drawLine(mHighFidelityCamera, White, mHighFidelityPoints[i], White);
        }
    }
    glEnd();
    glDisable(GL_DEPTH_TEST);
    const Point3F half(PointMarkHalfSize, PointMarkHalfSize, PointMarkHalfSize);
    for (U32 i = 0; i < mHighFidelityPointCount; ++i) {
        const U8 code = mHighFidelityCodes[i];
        const ColorF& colour = code < 4 ? PointColours[code] : White;
        glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
        drawWireBox(half, mHighFidelityPoints[i]);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// The render transform's axes at the render position, in red, green and blue.
void Player::drawRenderAxes() {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const Matrix44F& transform = getRenderTransform();
    Point3F origin;
    transform.getColumn(3, origin);
    glBegin(GL_LINES);
    for (U32 axis = 0; axis < 3; ++axis) {
        Point3F direction;
        transform.getColumn(axis, direction);
        const ColorF colour(axis == 0, axis == 1, axis == 2, 1.0f);
        drawLine(origin, colour, origin + direction * BoneAxisLength, colour);
    }
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
