// WaterBlock: fields, adding and removing, placing on the surface's grid, the under-water
// and ray queries, and finding the terrain under the block.
#include "terrain/waterBlock.h"

#include "audio/audioEnvironment.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/shaderManager.h"
#include "platform/glCapabilities.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

IMPLEMENT_CO_NETOBJECT(WaterBlock);

// Bound to console variables in registerGlobals(). updateSurface() copies this one into the
// surface's settings, so a change reaches a block the next time that runs; smDynamicReflections is
// read at each query.
bool WaterBlock::smRenderSpecular = true;
bool WaterBlock::smDynamicReflections = true;
bool WaterBlock::smCameraInLiquid = false;
S32 WaterBlock::smCameraLiquidType = 0;
// Shared by all blocks: bindTextures() overwrites an entry with the texture of the block that
// bound last, and onRemove() empties both.
TextureHandle WaterBlock::smSubmergeTextures[2];

namespace {

// World x and y into the surface's terrain-relative coordinates.
constexpr F32 HalfTile = 1024.0f;
// Without removeWetEdges the block is found everywhere around it.
constexpr F32 WideExtent = 10000.0f;

const EnumTable::Value LiquidTypeValues[] = {
    {WaterBlock::Water, "Water"},
    {WaterBlock::OceanWater, "OceanWater"},
    {WaterBlock::RiverWater, "RiverWater"},
    {WaterBlock::StagnantWater, "StagnantWater"},
    {WaterBlock::Lava, "Lava"},
    {WaterBlock::HotLava, "HotLava"},
    {WaterBlock::CrustyLava, "CrustyLava"},
    {WaterBlock::Quicksand, "Quicksand"},
};
// The count is written by hand and must follow the list above when a type is added.
const EnumTable LiquidTypeTable = {8, LiquidTypeValues};

} // namespace

void WaterBlock::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("pref::Water::RenderSpecular", TypeBool, &smRenderSpecular);
    Con::bindNativeVariable("pref::Water::DynamicReflections", TypeBool, &smDynamicReflections);
}

// The quoted names are what the fields are known by outside this class, and several differ from
// their members, such as TessSurface or envMapIntensity. Renaming one would stop existing data
// from setting it.
void WaterBlock::registerFields() {
    Parent::registerFields();
    typedef WaterBlock W;
    beginFieldGroup("Debugging");
    declareScalarField("UseDepthMask", TypeBool, Offset(mUseDepthMask, W));
    endFieldGroup("Debugging");
    beginFieldGroup("Media");
    declareScalarField("surfaceTexture", TypeFilename, Offset(mSurfaceName, W));
    declareScalarField("ShoreTexture", TypeFilename, Offset(mShoreName, W));
    declareScalarField("envMapOverTexture", TypeFilename, Offset(mEnvMapOverName, W));
    declareScalarField("envMapUnderTexture", TypeFilename, Offset(mEnvMapUnderName, W));
    // An array field of two names; bindTextures() loops over the same two.
    declareField("submergeTexture", TypeFilename, Offset(mSubmergeName, W), 2);
    declareScalarField("specularMaskTex", TypeFilename, Offset(mSpecMaskName, W));
    declareScalarField("NormalMapTexture", TypeFilename, Offset(mNormalMapName, W));
    declareScalarField("WaterDynamicFXShader", TypeFilename, Offset(mDynamicShaderName, W));
    declareScalarField("WaterStaticFXShader", TypeFilename, Offset(mStaticShaderName, W));
    declareScalarField("StaticReflectionCubeMap", TypeFilename, Offset(mCubeMapName, W));
    endFieldGroup("Media");
    beginFieldGroup("Fluid");
    declareField("liquidType", TypeEnum, Offset(mLiquidType, W), 1, &LiquidTypeTable);
    declareScalarField("density", TypeF32, Offset(mDensity, W));
    declareScalarField("viscosity", TypeF32, Offset(mViscosity, W));
    endFieldGroup("Fluid");
    beginFieldGroup("Surface");
    declareScalarField("waveMagnitude", TypeF32, Offset(mWaveMagnitude, W));
    declareScalarField("surfaceOpacity", TypeF32, Offset(mSurfaceOpacity, W));
    declareScalarField("envMapIntensity", TypeF32, Offset(mEnvMapIntensity, W));
    declareScalarField("TessSurface", TypeF32, Offset(mTessSurface, W));
    declareScalarField("TessShore", TypeF32, Offset(mTessShore, W));
    declareScalarField("SurfaceParallax", TypeF32, Offset(mSurfaceParallax, W));
    endFieldGroup("Surface");
    beginFieldGroup("Movement");
    declareScalarField("FlowAngle", TypeF32, Offset(mFlowAngle, W));
    declareScalarField("FlowRate", TypeF32, Offset(mFlowRate, W));
    declareScalarField("DistortGridScale", TypeF32, Offset(mDistortGridScale, W));
    declareScalarField("DistortMag", TypeF32, Offset(mDistortMag, W));
    declareScalarField("DistortTime", TypeF32, Offset(mDistortTime, W));
    endFieldGroup("Movement");
    beginFieldGroup("Depth Fx");
    declareScalarField("ShoreDepth", TypeF32, Offset(mShoreDepth, W));
    declareScalarField("DepthGradient", TypeF32, Offset(mDepthGradient, W));
    declareScalarField("MinAlpha", TypeF32, Offset(mMinAlpha, W));
    declareScalarField("MaxAlpha", TypeF32, Offset(mMaxAlpha, W));
    endFieldGroup("Depth Fx");
    beginFieldGroup("Misc");
    declareScalarField("audioEnvironment", TypeAudioEnvironmentPtr, Offset(mAudioEnvironment, W));
    declareScalarField("removeWetEdges", TypeBool, Offset(mRemoveWetEdges, W));
    declareScalarField("specularColor", TypeColorF, Offset(mSpecularColor, W));
    declareScalarField("specularPower", TypeF32, Offset(mSpecularPower, W));
    endFieldGroup("Misc");
    beginFieldGroup("ShaderParams");
    declareScalarField("deepColor", TypeColorF, Offset(mDeepColor, W));
    declareScalarField("shallowColor", TypeColorF, Offset(mShallowColor, W));
    declareScalarField("reflectionColor", TypeColorF, Offset(mReflectionColor, W));
    declareScalarField("reflectionAmount", TypeF32, Offset(mReflectionAmount, W));
    declareScalarField("waterAmount", TypeF32, Offset(mWaterAmount, W));
    declareScalarField("fresnelBias", TypeF32, Offset(mFresnelBias, W));
    declareScalarField("fresnelPower", TypeF32, Offset(mFresnelPower, W));
    endFieldGroup("ShaderParams");
}

WaterBlock::WaterBlock() {
    setNetFlags(Ghostable | ScopeAlways);
    setTypeMask(WaterObjectType);
    // With a unit box the scale is directly the block's size in world units, and the surface lies
    // at z = 1 in object space. getSurfaceHeight() and testRay() both build on this.
    setObjBox(Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f)));
    mSurface.setFogCallback(
        [this](F32 distance, F32 height) { return fogAtDistance(distance, height); });
}

WaterBlock::~WaterBlock() = default;

// ---- Adding and removing ----------------------------------------------------------------

bool WaterBlock::onAdd() {
    if (isServerObject()) {
        // Runs before the parent's onAdd(), so a server object already has its fitted position and
        // scale when it is registered.
        updateSurface();
    }
    if (!Parent::onAdd()) {
        return false;
    }
    if (!mRemoveWetEdges) {
        // Only x and y are widened. z stays 0 to 1, so the top of the box still marks the surface.
        setObjBox(
            Box3F(Point3F(-WideExtent, -WideExtent, 0.0f), Point3F(WideExtent, WideExtent, 1.0f)));
    }
    if (isGhost()) {
        if (!bindTextures() || !createDepthMaps()) {
            return false;
        }
        loadEffect(mDynamicShaderName, mDynamicEffect);
        if (mStaticEffect.getEntry()) {
            loadEffect(mStaticShaderName, mStaticEffect);
        }
        // Hands over the handles as they are now, so it has to come after the loading above.
        handSurfaceTextures();
    }
    // The world box must match the new object box before the block enters the world, where
    // searches go by that box.
    recomputeWorldBox();
    addToWorld();
    return true;
}

void WaterBlock::onRemove() {
    smSubmergeTextures[0] = TextureHandle();
    smSubmergeTextures[1] = TextureHandle();
    removeFromWorld();
    Parent::onRemove();
}

// After an edit the new field values have to reach the clients, which marking the block dirty
// brings about.
void WaterBlock::inspectPostApply() {
    mEdited = true;
    recomputeWorldBox();
    markDirty(UpdateMask);
}

bool WaterBlock::bindTextures() {
    // An empty name resets the handle, so clearing a field and binding again drops the earlier
    // texture.
    auto bind = [](TextureHandle& handle, StringTableEntry name, TextureKind kind) {
        if (name && name[0]) {
            handle.set(name, kind);
        } else {
            handle = TextureHandle();
        }
    };
    bind(mSurfaceTexture, mSurfaceName, KindMesh);
    bind(mSpecMaskTexture, mSpecMaskName, KindMesh);
    bind(mEnvMapOverTexture, mEnvMapOverName, KindMesh);
    bind(mEnvMapUnderTexture, mEnvMapUnderName, KindMesh);
    bind(mShoreTexture, mShoreName, KindMesh);
    bind(mNormalMapTexture, mNormalMapName, KindMesh);
    // Without cube map support the name is ignored and the handle keeps its value.
    if (gGLCapabilities.cubeMapSupported && mCubeMapName && mCubeMapName[0]) {
        mCubeMapTexture.set(mCubeMapName, KindCubeMap);
    }
    // A ghost of a server object of this process may go on without its submerge textures;
    // a client of a remote server refuses the block.
    const bool localServer = serverObject() != nullptr;
    for (U32 i = 0; i < 2; ++i) {
        // An unset name is no failure; only a name that was given and could not be loaded can
        // refuse the block.
        if (!mSubmergeName[i] || !mSubmergeName[i][0]) {
            continue;
        }
        mSubmergeTextures[i].set(mSubmergeName[i], KindMesh);
        smSubmergeTextures[i] = mSubmergeTextures[i];
        if (mSubmergeTextures[i].isNull() && !localServer) {
            Con::logWarning("WaterBlock: cannot load the submerge texture %s", mSubmergeName[i]);
            return false;
        }
    }
    return true;
}

// Releasing first means that every early return leaves the handle empty. The handle stays filled
// only when the resource is a shader effect for which SetValidTechnique() succeeds.
void WaterBlock::loadEffect(StringTableEntry name, ResourceHandle& handle) {
    handle.release();
    ResManager* resources = ResManager::get();
    if (!name || !name[0] || !resources || !ShaderManager::shadersEnabled()) {
        return;
    }
    ResourceObject* entry = resources->acquire(name, false, false);
    if (!entry) {
        return;
    }
    handle.assign(entry);
    // The name may lead to a resource of another kind, in which case the cast gives null and the
    // handle is released again.
    auto* effect = dynamic_cast<ShaderManager::ShaderEffect*>(entry->instance);
    if (!effect || !effect->SetValidTechnique()) {
        handle.release();
    }
}

// Null when the resource held is not a shader effect, so callers must test the result.
ShaderManager::ShaderEffect* WaterBlock::dynamicEffect() const {
    return dynamic_cast<ShaderManager::ShaderEffect*>(mDynamicEffect.getInstance());
}

ShaderManager::ShaderEffect* WaterBlock::staticEffect() const {
    return dynamic_cast<ShaderManager::ShaderEffect*>(mStaticEffect.getInstance());
}

void WaterBlock::handSurfaceTextures() {
    // Indexed by the surface's own constants, so the order of the lines below does not matter. A
    // texture that was not loaded goes over as a null handle.
    TextureHandle textures[FluidSurface::TextureCount];
    textures[FluidSurface::SurfaceTexture] = mSurfaceTexture;
    textures[FluidSurface::EnvMapOverTexture] = mEnvMapOverTexture;
    textures[FluidSurface::EnvMapUnderTexture] = mEnvMapUnderTexture;
    textures[FluidSurface::ShoreTexture] = mShoreTexture;
    textures[FluidSurface::DepthMapA] = mDepthTextures[0];
    textures[FluidSurface::DepthMapB] = mDepthTextures[1];
    textures[FluidSurface::SpecularMaskTexture] = mSpecMaskTexture;
    textures[FluidSurface::NormalMapTexture] = mNormalMapTexture;
    textures[FluidSurface::ReflectionCubeMap] = mCubeMapTexture;
    mSurface.setTextures(textures);
}

// ---- Placing ------------------------------------------------------------------------------

void WaterBlock::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    // updateSurface() moves the block itself. The flag keeps such a move from starting another
    // updateSurface(), which would otherwise recurse.
    if (!mPlacing) {
        updateSurface();
    }
}

void WaterBlock::setScale(const Point3F& scale) {
    // If the parent's setScale() comes back through setTransform(), the flag holds off a placement
    // with a half-applied change. The single call at the end then sees the final scale.
    mPlacing = true;
    Parent::setScale(scale);
    mPlacing = false;
    updateSurface();
}

void WaterBlock::updateSurface() {
    // A terrain deleted since it was found leaves no heights behind.
    if (!mTerrain && mSurface.hasTerrainHeights()) {
        mSurface.setTerrainHeights(nullptr);
    }
    Point3F position;
    getTransform().getColumn(3, position);
    const Point3F scale = getScale();
    // The surface counts from the terrain tile's corner, the world from its centre: a world x of
    // -1000 becomes 24. The same 1024 is taken off again when the position is written back.
    F32 x = position.x + HalfTile;
    F32 y = position.y + HalfTile;
    F32 width = scale.x;
    F32 height = scale.y;
    FluidSurface::Settings settings;
    // The surface is the top of the block, so z position and z scale add up: a block at 50 with
    // scale 20 has its water at 70.
    settings.surfaceHeight = position.z + scale.z;
    settings.waveMagnitude = mWaveMagnitude;
    settings.surfaceOpacity = mSurfaceOpacity;
    settings.reflectionIntensity = mEnvMapIntensity;
    settings.removeWetEdges = mRemoveWetEdges;
    settings.depthMask = mUseDepthMask;
    settings.surfaceRepeats = mTessSurface;
    settings.shoreRepeats = mTessShore;
    settings.parallax = mSurfaceParallax;
    settings.flowAngle = mFlowAngle;
    settings.flowRate = mFlowRate;
    settings.distortionScale = mDistortGridScale;
    settings.distortionMagnitude = mDistortMag;
    settings.distortionTime = mDistortTime;
    settings.specularColor = mSpecularColor;
    settings.specularPower = mSpecularPower;
    settings.specularOn = smRenderSpecular;
    // x, y, width and height are used again after this call, so any fit to the surface's grid that
    // setup() makes in them becomes the block's own position and size.
    mSurface.setup(x, y, width, height, settings);

    // Both parent calls happen under the flag, so they cannot lead back into this method through
    // setTransform().
    mPlacing = true;
    Parent::setScale(Point3F(width, height, scale.z));
    // Only the translation is written, so a rotation passed to setTransform() is not carried over.
    // isPointUnderwater() and testRay() can therefore work with offset and scale alone.
    Matrix44F placed;
    placed.setColumn(3, Point3F(x - HalfTile, y - HalfTile, position.z));
    Parent::setTransform(placed);
    mPlacing = false;
    recomputeWorldBox();
    // Only the server object announces the change; a ghost is the receiving side.
    if (isServerObject()) {
        markDirty(UpdateMask);
    }
}

// Element (2, 3) is the z translation. The sum must stay the same as settings.surfaceHeight in
// updateSurface().
F32 WaterBlock::getSurfaceHeight() const {
    return getTransform()(2, 3) + getScale().z;
}

// ---- Queries --------------------------------------------------------------------------------

bool WaterBlock::isPointUnderwater(const Point3F& point, bool offsetByHalfTile) const {
    // A point exactly at the surface counts as under water. There is no lower limit here, so depth
    // below the block's base does not matter.
    if (point.z > getSurfaceHeight()) {
        return false;
    }
    // Pass false for a point that is already in the surface's coordinates; a world x of 100 needs
    // the shift to 1124.
    const F32 offset = offsetByHalfTile ? HalfTile : 0.0f;
    return mSurface.isWaterAt(point.x + offset, point.y + offset);
}

namespace {

// Travels through the container's untyped user pointer to checkWater(), which fills in the result.
struct UnderwaterQuery {
    Point3F point;
    WaterBlock* found = nullptr;
};

void checkWater(SceneObject* object, void* user) {
    UnderwaterQuery& query = *static_cast<UnderwaterQuery*>(user);
    WaterBlock* water = dynamic_cast<WaterBlock*>(object);
    // The first block that holds the point wins; later ones are passed over without a test.
    if (!query.found && water && water->isPointUnderwater(query.point)) {
        query.found = water;
    }
}

} // namespace

WaterBlock* WaterBlock::findHolding(Container& container, const Point3F& point) {
    UnderwaterQuery query;
    query.point = point;
    // The container searches by box, so the point is given a small extent of 0.01 each way. The
    // box only picks candidates; isPointUnderwater() decides.
    const Point3F reach(0.01f, 0.01f, 0.01f);
    container.visitObjectsInBox(Box3F(point - reach, point + reach), WaterObjectType, checkWater,
                                &query);
    return query.found;
}

bool WaterBlock::anyHoldsPoint(Container& container, const Point3F& point) {
    return findHolding(container, point) != nullptr;
}

bool WaterBlock::dynamicReflectionsActive() {
    return ShaderManager::shadersEnabled() && smDynamicReflections;
}

// The ray is in object space, where the surface is the plane z = 1. info is written only on a hit
// and must not be null then.
bool WaterBlock::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    // Both ends on the same side cannot cross the plane. A level ray is refused as well, which
    // keeps the division below from having a zero divisor. An end exactly on the plane still
    // counts.
    if ((start.z > 1.0f && end.z > 1.0f) || (start.z < 1.0f && end.z < 1.0f) || start.z == end.z) {
        return false;
    }
    // From z = 3 to z = -1 this is (3 - 1) / (3 + 1) = 0.5. A ray coming from below gives two
    // negative terms, so t stays between 0 and 1 there too.
    const F32 t = (start.z - 1.0f) / (start.z - end.z);
    const F32 x = start.x + (end.x - start.x) * t;
    const F32 y = start.y + (end.y - start.y) * t;
    Point3F translation;
    getTransform().getColumn(3, translation);
    const Point3F& scale = getScale();
    // The surface is asked in its own coordinates, so the object-space hit is scaled, moved to the
    // world position and shifted by half a tile. A hit over a spot without water is no hit.
    if (!mSurface.isWaterAt(translation.x + x * scale.x + HalfTile,
                            translation.y + y * scale.y + HalfTile)) {
        return false;
    }
    info->t = t;
    info->object = this;
    // The point stays in object space like the ray, and the normal points up even when the ray
    // comes from below.
    info->point.set(x, y, 1.0f);
    info->normal.set(0.0f, 0.0f, 1.0f);
    info->material = 0;
    return true;
}

// ---- The terrain --------------------------------------------------------------------------

bool WaterBlock::attachToSceneGraph(SceneGraph* graph) {
    const bool attached = Parent::attachToSceneGraph(graph);
    // Runs whatever the parent returned; without a container findTerrain() simply does nothing.
    findTerrain();
    return attached;
}

namespace {
// Each terrain overwrites the one before, so with several in the box the last one visited is used.
void noteTerrain(SceneObject* object, void* user) {
    if (auto* terrain = dynamic_cast<TerrainBlock*>(object)) {
        *static_cast<TerrainBlock**>(user) = terrain;
    }
}
} // namespace

void WaterBlock::findTerrain() {
    Container* container = getContainer();
    // Once a terrain is known the search is over, which makes repeated calls cheap. After a failed
    // search mTerrain is still null, so a later call tries again.
    if (mTerrain || !container) {
        return;
    }
    TerrainBlock* found = nullptr;
    container->visitObjectsInBox(getWorldBox(), TerrainObjectType, noteTerrain, &found);
    // A terrain whose file is not there yet is not remembered, so it can still be found later.
    if (!found || !found->getFile()) {
        return;
    }
    // mTerrain and the surface's heights are set together. updateSurface() relies on this pairing:
    // heights without a terrain tell it that the terrain has gone.
    mTerrain = found;
    mSurface.setTerrainHeights(found->getFile()->heights);
    // The depth maps depend on the terrain's heights and serve drawing, so they are built here,
    // and only for ghosts.
    if (isGhost()) {
        buildDepthMaps();
    }
}

void WaterBlock::toggleWireFrame() {
    mSurface.toggleWireFrame();
    // Logs the state after the switch, so the message names the mode now in force.
    Con::logInfo("%s", mSurface.wireFrame() ? "WaterBlock wire frame ENABLED"
                                            : "WaterBlock wire frame DISABLED");
}
