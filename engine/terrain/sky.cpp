// Sky: fields, adding and removing, the material list, fog handed to the scene graph, the
// cloud set-up and the wind.
#include "terrain/sky.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "math/mathTypes.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <cstring>
#include <string>

// Sets up the sky and passes its state on to the scene graph and the cloud layers. onAdd counts
// the fog volumes first; a client then loads the material list and sets up the clouds, while a
// server publishes the wind. applyFog turns the colour fields into bytes and hands colour,
// distances and volumes to the graph, and setupClouds ends by calling it. The wind and the three
// preferences live in file-level variables shared by every sky in the process.
IMPLEMENT_CO_NETOBJECT(Sky);

namespace {

constexpr F32 HugeExtent = 1e9f;
constexpr U32 FirstCloudEntry = 7;

// Written by setWindVelocity of server and client objects alike, so where both run in one process
// the last call decides the value.
Point3F gCurrentWind;

bool gCloudsOn = true;
S32 gNumCloudLayers = 3;
bool gSkyOn = true;

// A colour channel as the byte the sky draws with: x 255 rounded up, low 8 bits kept (the
// colours are given on 0..255 as often as on 0..1).
U8 fogChannelByte(F32 channel) {
    // The result wraps instead of clamping: 0.5 gives 127.5, rounded up to 128, and 128.0 gives
    // 32640, whose low byte is also 128. The S64 step leaves room for products far above a byte
    // before the mask is applied.
    return U8(S64(std::ceil(channel * 255.0f)) & 0xFF);
}

} // namespace

Sky::Sky() {
    setNetFlags(Ghostable | ScopeAlways);
    addTypeMask(EnvironmentObjectType);
    for (FogVolume& volume : mFogVolumes) {
        // -1 marks the slot as unused, and countFogVolumes stops at it.
        volume.visibleDistance = -1.0f;
        volume.color = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
    }
}

Sky::~Sky() = default;

void Sky::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Media");
    declareScalarField("materialList", TypeFilename, Offset(mMaterialListName, Sky));
    endFieldGroup("Media");
    beginFieldGroup("Clouds");
    declareField("cloudText", TypeString, Offset(mCloudText, Sky), CloudLayerCount);
    declareField("cloudHeightPer", TypeF32, Offset(mCloudHeightPer, Sky), CloudLayerCount);
    // The three speeds are separate scalar fields over elements 0 to 2 of one array, unlike
    // cloudText and cloudHeightPer, which are declared as arrays. A change of CloudLayerCount
    // therefore needs a matching change here.
    declareScalarField("cloudSpeed1", TypeF32, Offset(mCloudSpeed[0], Sky));
    declareScalarField("cloudSpeed2", TypeF32, Offset(mCloudSpeed[1], Sky));
    declareScalarField("cloudSpeed3", TypeF32, Offset(mCloudSpeed[2], Sky));
    endFieldGroup("Clouds");
    beginFieldGroup("Visibility");
    declareScalarField("visibleDistance", TypeF32, Offset(mVisibleDistance, Sky));
    endFieldGroup("Visibility");
    beginFieldGroup("Fog");
    declareScalarField("fogDistance", TypeF32, Offset(mFogDistance, Sky));
    declareScalarField("fogColor", TypeColorF, Offset(mFogColor, Sky));
    // Each fogStorm flag belongs to the fog volume of the same index, although the two are kept in
    // separate arrays.
    declareScalarField("fogStorm1", TypeBool, Offset(mStormFog[0].fogStorm, Sky));
    declareScalarField("fogStorm2", TypeBool, Offset(mStormFog[1].fogStorm, Sky));
    declareScalarField("fogStorm3", TypeBool, Offset(mStormFog[2].fogStorm, Sky));
    // A volume field covers the visible distance and both heights of its record.
    declareScalarField("fogVolume1", TypePoint3F, Offset(mFogVolumes[0].visibleDistance, Sky));
    declareScalarField("fogVolume2", TypePoint3F, Offset(mFogVolumes[1].visibleDistance, Sky));
    declareScalarField("fogVolume3", TypePoint3F, Offset(mFogVolumes[2].visibleDistance, Sky));
    declareScalarField("fogVolumeColor1", TypeColorF, Offset(mFogVolumes[0].color, Sky));
    declareScalarField("fogVolumeColor2", TypeColorF, Offset(mFogVolumes[1].color, Sky));
    declareScalarField("fogVolumeColor3", TypeColorF, Offset(mFogVolumes[2].color, Sky));
    endFieldGroup("Fog");
    beginFieldGroup("Wind");
    declareScalarField("windVelocity", TypePoint3F, Offset(mWindVelocity, Sky));
    declareScalarField("windEffectPrecipitation", TypeBool, Offset(mWindEffectPrecipitation, Sky));
    endFieldGroup("Wind");
    beginFieldGroup("Misc");
    declareScalarField("SkySolidColor", TypeColorF, Offset(mSolidFillColor, Sky));
    declareScalarField("useSkyTextures", TypeBool, Offset(mUseSkyTextures, Sky));
    declareScalarField("renderBottomTexture", TypeBool, Offset(mRenderBottomTexture, Sky));
    declareScalarField("noRenderBans", TypeBool, Offset(mNoRenderBans, Sky));
    endFieldGroup("Misc");
}

void Sky::registerGlobals() {
    Parent::registerGlobals();
    // The console is given the addresses of these variables, so they must live as long as the
    // process; the accessors below read the current value at each call.
    Con::bindNativeVariable("pref::CloudsOn", TypeBool, &gCloudsOn);
    Con::bindNativeVariable("pref::NumCloudLayers", TypeS32, &gNumCloudLayers);
    Con::bindNativeVariable("pref::SkyOn", TypeBool, &gSkyOn);
}

bool Sky::cloudsOn() {
    return gCloudsOn;
}

S32 Sky::numCloudLayersPref() {
    return gNumCloudLayers;
}

bool Sky::skyOn() {
    return gSkyOn;
}

// ---- Adding and removing ----------------------------------------------------------------

void Sky::countFogVolumes() {
    // Only the unbroken run of used volumes from slot 0 counts. Distances of 100, -1 and 50 give a
    // count of 1, and the third volume is ignored.
    mNumFogVolumes = 0;
    while (mNumFogVolumes < MaxFogVolumes) {
        const F32 distance = mFogVolumes[mNumFogVolumes].visibleDistance;
        if (distance == -1.0f || distance == 0.0f) {
            break;
        }
        ++mNumFogVolumes;
    }
}

bool Sky::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The box is practically unbounded, so the sky's extent covers any place in the mission. It
    // has to be set before the world box is computed from it.
    setObjBox(Box3F(Point3F(-HugeExtent, -HugeExtent, -HugeExtent),
                    Point3F(HugeExtent, HugeExtent, HugeExtent)));
    recomputeWorldBox();
    countFogVolumes();
    for (U32 i = 0; i < mNumFogVolumes; ++i) {
        // A volume reserved for storm fog starts absent and the others start at full strength.
        // This needs the count made just above.
        mFogVolumes[i].percentage = mStormFog[i].fogStorm ? 0.0f : 1.0f;
    }
    if (isServerObject()) {
        setWindVelocity(mWindVelocity);
        setObjectName("Sky");
    } else {
        // A client sky without a readable material list is not added at all.
        if (!loadMaterialList()) {
            return false;
        }
        setupClouds();
    }
    addToWorld();
    // applyFog does nothing while there is no scene graph, so the call inside setupClouds cannot
    // be relied on before addToWorld. On a server this is the only call made here.
    applyFog();
    return true;
}

void Sky::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

void Sky::inspectPostApply() {
    countFogVolumes();
    // Both bits are needed: the init block carries colours, volumes and cloud fields, but the
    // visible and fog distances travel only under VisibilityMask.
    markDirty(InitMask | VisibilityMask);
}

TextureHandle Sky::environmentMap() const {
    // The entry after the six faces is index 6, so the list needs at least seven entries;
    // otherwise an empty handle is returned.
    if (mMaterialList && mMaterialList->size() > FaceCount) {
        return mMaterialList->handles[FaceCount];
    }
    return TextureHandle();
}

// ---- The material list --------------------------------------------------------------------

bool Sky::loadMaterialList() {
    // The textures are looked up from the list's own directory: "a/b/sky.dml" gives "a/b".
    std::string base = mMaterialListName ? mMaterialListName : "";
    const size_t slash = base.rfind('/');
    if (slash != std::string::npos) {
        base.erase(slash);
    }
    // Cleared before anything can fail, so a failed load leaves no cloud layers to draw. The face
    // textures and the previous list stay as they were.
    mNumCloudLayers = 0;
    ResManager* manager = ResManager::get();
    // A member new to the world has the list from the world's server, below "dc/cache"; a list
    // found nowhere is recorded so that the server is asked for it.
    Stream* stream = manager && mMaterialListName
                         ? manager->openFileWithCacheFallback(mMaterialListName)
                         : nullptr;
    if (!stream) {
        Con::logWarning("Sky: cannot open the material list %s",
                        mMaterialListName ? mMaterialListName : "");
        return false;
    }
    std::unique_ptr<MaterialList> list(new MaterialList);
    list->textureKind = KindSky;
    list->clamp = false;
    const bool read = list->readFrom(*stream);
    // Closed before the result is tested, so that the failure path does not leave the stream open.
    manager->closeFile(stream);
    if (!read || !list->loadAll(base.c_str())) {
        Con::logWarning("Sky: cannot read the material list %s", mMaterialListName);
        return false;
    }
    for (U32 face = 0; face < FaceCount && face < list->size(); ++face) {
        mSkyTextures[face] = list->handles[face];
        // Clamping keeps a face's border texels from blending with the opposite edge, which would
        // show as seams along the box.
        mSkyTextures[face].setClamp(true);
    }
    // Entries from index 7 on are cloud textures, three at most. A list of nine entries gives two
    // layers.
    for (U32 layer = 0; layer < CloudLayerCount && FirstCloudEntry + layer < list->size();
         ++layer) {
        TextureHandle& texture = list->handles[FirstCloudEntry + layer];
        // Cloud textures must repeat, because their coordinates drift with the wind.
        texture.setClamp(false);
        mCloudLayers[layer].setTexture(texture);
        ++mNumCloudLayers;
    }
    // The member takes over the list only now, so every earlier return frees the new list and
    // keeps the old one.
    mMaterialList = std::move(list);
    return true;
}

// ---- Fog ----------------------------------------------------------------------------------

void Sky::applyFog() {
    SceneGraph* graph = getSceneGraph();
    if (!graph) {
        return;
    }
    const bool force16 = Con::getVariableBool("$pref::OpenGL::force16BitTexture", false);
    mFogColorBytes[0] = fogChannelByte(mFogColor.red);
    mFogColorBytes[1] = fogChannelByte(mFogColor.green);
    mFogColorBytes[2] = fogChannelByte(mFogColor.blue);
    mFogColorBytes[3] = 255;
    ColorF handed = mFogColor;
    if (force16) {
        for (U32 i = 0; i < 3; ++i) {
            // Reduces the channel to 4 bits and spreads it over the byte again: 128 becomes 8 * 17
            // = 136, and 255 stays 255. The graph is then given this same reduced colour, so both
            // hold the same value.
            mFogColorBytes[i] = U8((mFogColorBytes[i] >> 4) * 17);
        }
        handed = ColorF(mFogColorBytes[0] / 255.0f, mFogColorBytes[1] / 255.0f,
                        mFogColorBytes[2] / 255.0f, 1.0f);
    }
    graph->setFogColor(handed);
    // These channels are truncated, not rounded up as the fog channels are: 0.5 gives 127 here and
    // 128 there.
    mSolidColorBytes[0] = U8(S32(mSolidFillColor.red * 255.0f));
    mSolidColorBytes[1] = U8(S32(mSolidFillColor.green * 255.0f));
    mSolidColorBytes[2] = U8(S32(mSolidFillColor.blue * 255.0f));
    mSolidColorBytes[3] = 255;
    graph->setFogDistance(mFogDistance);
    graph->setVisibleDistance(mVisibleDistance);
    graph->setFogVolumes(mNumFogVolumes, mFogVolumes);
    // Records the preference values in force when this fog was applied.
    mForce16BitApplied = force16;
    mPalettedApplied = Con::getVariableBool("$pref::OpenGL::forcePalettedTexture", false);
}

void Sky::handFogVolumes() {
    // Hands over the volumes alone, leaving the graph's colour and distances untouched.
    if (SceneGraph* graph = getSceneGraph()) {
        graph->setFogVolumes(mNumFogVolumes, mFogVolumes);
    }
}

// ---- Clouds -------------------------------------------------------------------------------

void Sky::setupClouds() {
    computeSkyBox();
    Point2F wind(mWindVelocity.x, mWindVelocity.y);
    // Only the horizontal direction of the wind matters to the clouds, not its strength. A wind of
    // (3, 4) has length 5 and becomes (0.6, 0.8), so a cloud speed of 0.0001 gives (0.00006,
    // 0.00008). With no horizontal wind the division is skipped and the layers get zero speed.
    const F32 length = std::sqrt(wind.x * wind.x + wind.y * wind.y);
    if (length > 0.0f) {
        wind = Point2F(wind.x / length, wind.y / length);
    }
    // All three layers are prepared, whether or not the material list gave them a texture.
    for (U32 i = 0; i < CloudLayerCount; ++i) {
        mCloudLayers[i].setHeights(mCloudHeightPer[i], mCloudHeightPer[i] - 0.05f, 0.05f);
        mCloudLayers[i].setSpeed(mCloudSpeed[i] * wind.x, mCloudSpeed[i] * wind.y);
        mCloudLayers[i].setPoints();
    }
    applyFog();
}

void Sky::startStormClouds() {
    // A storm makes hidden clouds visible again. The caller must have set the storm state and both
    // speeds already, since they are passed on below.
    mCloudsVisible = true;
    // The shared count is set at every draw; a ghost that has not drawn yet needs it now
    // for an outgoing storm to start at its top layer.
    CloudLayer::storm().layerCount = mNumCloudLayers;
    CloudLayer::startStorm(mStormCloudsState);
    for (U32 i = 0; i < mNumCloudLayers; ++i) {
        mCloudLayers[i].computeStorm(mStormSpeed, mFadeSpeed);
    }
}

// ---- Wind ---------------------------------------------------------------------------------

const Point3F& Sky::currentWindVelocity() {
    return gCurrentWind;
}

void Sky::setWindVelocity(const Point3F& velocity) {
    mWindVelocity = velocity;
    gCurrentWind = velocity;
    // Only the server marks the wind for sending; a ghost storing a received wind has nothing to
    // send back.
    if (isServerObject()) {
        markDirty(WindMask);
    }
}
