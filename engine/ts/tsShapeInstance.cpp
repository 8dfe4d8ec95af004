// TSShapeInstance: set-up and destruction, the owners' setters and node accessors, the
// installed material list, and the shape settings with the shape layer's start-up and
// shutdown calls.
#include "ts/tsShapeInstance.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "math/mScalar.h"
#include "platform/platformString.h"
#include "ts/tsAnimThread.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <algorithm>
#include <cmath>

// The shape settings start with these defaults; registerPreferences hands their addresses to the
// console, so they must stay statics that outlive the binding.
bool TSShapeInstance::smFogTexture = false;
F32 TSShapeInstance::smDetailAdjust = 1.0f;
S32 TSShapeInstance::smSkipLoadDLs = 0;
S32 TSShapeInstance::smSkipRenderDLs = 0;
bool TSShapeInstance::smSkipFirstFog = false;
F32 TSShapeInstance::smScreenError = 5.0f;
bool TSShapeInstance::smShadowDown = true;
bool TSShapeInstance::smRenderBones = false;
S32 TSShapeInstance::smHighlightBone = -1;
bool TSShapeInstance::smHighlightChildBones = true;
bool TSShapeInstance::smBodyMod = false;
ColorF TSShapeInstance::smToonColorOffsetFill(0.0f, 0.0f, 0.0f, 0.0f);
ColorF TSShapeInstance::smToonColorOffsetEdge(0.0f, 0.0f, 0.0f, 0.0f);
S32 TSShapeInstance::smToonLODMode = 2;

namespace {

// setFadeAlpha treats an alpha from here upwards as opaque and leaves the fade off.
constexpr F32 FadeAlphaOpaque = 0.99f;
// checkCollisionNames looks for details named "Collision-1" up to "Collision-16".
constexpr U32 CollisionDetailNames = 16;

// The order must follow the SpecialNode enum, because initSpecialNodes uses one index for both:
// entry 3 here fills specialNodes[RightFingerNode].
const char* const SpecialNodeNames[TSShapeInstance::SpecialNodeCount] = {
    "Bip01 R Hand", "Bip01 L Hand", "Bip01 R Forearm", "Bip01 R Finger0", "Bip01 Pelvis",
    "eye",          "cam",
};

// Only the beginning counts, in any letter case, so "col_wall" and "LOSCol-2" pass while "Box"
// does not.
bool isCollisionMeshName(const char* name) {
    return stringCompareNoCaseN(name, "Col", 3) == 0 ||
           stringCompareNoCaseN(name, "LOSCol", 6) == 0;
}

} // namespace

void TSShapeInstance::registerPreferences() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::registerPreferences");
    Con::bindNativeVariable("$pref::TS::fogTexture", TypeBool, &smFogTexture);
    Con::bindNativeVariable("$pref::TS::detailAdjust", TypeF32, &smDetailAdjust);
    Con::bindNativeVariable("$pref::TS::skipLoadDLs", TypeS32, &smSkipLoadDLs);
    Con::bindNativeVariable("$pref::TS::skipRenderDLs", TypeS32, &smSkipRenderDLs);
    Con::bindNativeVariable("$pref::TS::skipFirstFog", TypeBool, &smSkipFirstFog);
    Con::bindNativeVariable("$pref::TS::screenError", TypeF32, &smScreenError);
    // This setting lives in TSMesh, not in the instance class.
    Con::bindNativeVariable("$pref::TS::UseTriangles", TypeBool, &TSMesh::smUseTriangles);
    Con::bindNativeVariable("$pref::TS::ShadowDown", TypeBool, &smShadowDown);
    Con::bindNativeVariable("$DevPref::TS::renderBones", TypeBool, &smRenderBones);
    Con::bindNativeVariable("$pref::TS::highlightBone", TypeS32, &smHighlightBone);
    Con::bindNativeVariable("$pref::TS::highlightChildBones", TypeBool, &smHighlightChildBones);
    Con::bindNativeVariable("$pref::TS::bodyMod", TypeBool, &smBodyMod);
    Con::bindNativeVariable("$pref::TS::ToonColorOffsetFill", TypeColorF, &smToonColorOffsetFill);
    Con::bindNativeVariable("$pref::TS::ToonColorOffsetEdge", TypeColorF, &smToonColorOffsetEdge);
    // This is a drawing switch rather than a preference: it is turned on here and bound to no
    // console variable.
    decalsEnabled = true;
}

// ---- Set-up and destruction

TSShapeInstance::TSShapeInstance(ResourceObject* resource, bool loadMaterials) {
    ResourceObject* locked = ResManager::get()->lockAndLoad(resource, false, false);
    shapeResource.assign(locked);
    // A failed lock and a resource that holds something other than a TSShape both end in a null
    // shape, which setUp accepts.
    shape = locked ? dynamic_cast<TSShape*>(locked->instance) : nullptr;
    setUp(loadMaterials);
}

TSShapeInstance::TSShapeInstance(TSShape* inMemoryShape, bool loadMaterials) {
    // shapeResource stays empty here, so the material folder and the names in log messages fall
    // back to empty strings.
    shape = inMemoryShape;
    setUp(loadMaterials);
}

void TSShapeInstance::setUp(bool loadMaterials) {
    // The order of the steps matters. Defaults come first so that an instance without a shape has
    // them too. The material list is installed before the image-file states and detail mapping
    // that read it, initDecals points into the array initObjects fills, and initSpecialNodes
    // changes the nodeExtras copy that initNodes makes.
    initDefaults();
    if (!shape) {
        return; // nothing to show; every operation finds empty arrays
    }
    if (loadMaterials) {
        setMaterialList(shape->materialList.get());
    }
    initNodes();
    initObjects();
    initDecals();
    if (loadMaterials) {
        initIflStates();
        initDetailMapping();
    }
    // One word of dirty bits per subshape, sized and cleared before updateAllDetails asks for the
    // first full update.
    subShapeDirty.setSize(shape->subShapeFirstNode.size());
    for (U32& word : subShapeDirty) {
        word = 0;
    }
    groundThread = nullptr;
    currentDetail = 0;
    updateAllDetails(true);
    initSpecialNodes();
    if (loadMaterials) {
        shape->setupBillboardDetails(this);
    }
    checkCollisionNames();
}

TSShapeInstance::~TSShapeInstance() {
    // The loop ends only because deleteAnimThread takes the thread out of threads. The threads go
    // first, while the shape is still held.
    while (!threads.empty()) {
        deleteAnimThread(threads.last());
    }
    // A list that is not owned belongs to the shape or to whoever installed it and must survive
    // this instance.
    if (ownsMaterialList) {
        delete materialList;
    }
    materialList = nullptr;
    overrideTexture = TextureHandle();
    toonTexture = TextureHandle();
    environmentCubeMap = TextureHandle();
    environmentMap = TextureHandle();
    // The hold on the shape is dropped last, after the threads and textures are gone.
    shapeResource.release();
}

void TSShapeInstance::initDefaults() {
    // Neither specialNodes nor skinName has an initializer in the class, so without this step an
    // instance with no shape would hold undefined values.
    for (S32& node : specialNodes) {
        node = -1;
    }
    skinName[0] = '\0';
}

void TSShapeInstance::initNodes() {
    const U32 count = shape->nodes.size();
    nodeTransforms.setSize(count);
    bodyScales.setSize(count);
    bodyOffsets.setSize(count);
    for (U32 n = 0; n < count; ++n) {
        nodeTransforms[n].initIdentityOrZero(true);
        // A scale of one and an offset of zero leave the node as the shape defines it, until an
        // owner calls the body setters.
        bodyScales[n].set(1.0f, 1.0f, 1.0f);
        bodyOffsets[n].set(0.0f, 0.0f, 0.0f);
    }
    transitionRotations.setSize(count);
    transitionTranslations.setSize(count);
    transitionUniformScales.setSize(count);
    transitionScaleFactors.setSize(count);
    transitionScaleRotations.setSize(count);
    // This is a copy, so initSpecialNodes can change the offsets of this instance without touching
    // the shared shape.
    nodeExtras = shape->nodeExtras;
    initNodeOrder();
}

void TSShapeInstance::initNodeOrder() {
    // Depth of every node: walk up to the first node of known depth, then fill the walk
    // back in (parents are acyclic, checked on load), so each node is walked once.
    const U32 count = shape->nodes.size();
    Vector<S32> depth;
    depth.setSize(count);
    for (S32& d : depth) {
        d = -1;
    }
    Vector<S32> walk;
    for (U32 n = 0; n < count; ++n) {
        walk.clear();
        S32 node = S32(n);
        while (node >= 0 && depth[U32(node)] < 0) {
            walk.pushBack(node);
            node = shape->nodes[U32(node)].parentIndex;
        }
        // The walk stopped at a node of known depth or above a root, where -1 makes the root's
        // depth 0. If node 0 has parent 2, node 2 has parent 1 and node 1 is a root, the walk is
        // 0, 2, 1; read backwards it gives node 1 depth 0, node 2 depth 1 and node 0 depth 2.
        S32 d = node >= 0 ? depth[U32(node)] : -1;
        for (U32 i = walk.size(); i-- > 0;) {
            depth[U32(walk[i])] = ++d;
        }
    }
    // Per subshape, its nodes by depth, in index order within a depth.
    mNodeOrder.setSize(shape->subShapeFirstNode.size());
    for (U32 s = 0; s < mNodeOrder.size(); ++s) {
        const S32 first = shape->subShapeFirstNode[s];
        Vector<S32>& order = mNodeOrder[s];
        order.setSize(U32(shape->subShapeNumNodes[s]));
        for (U32 i = 0; i < order.size(); ++i) {
            order[i] = first + S32(i);
        }
        // A parent is one level shallower than its child, so sorting by depth puts it first even
        // when its index is higher. The nodes of the example above come out as 1, 2, 0. The stable
        // sort is what keeps index order within a depth.
        std::stable_sort(order.begin(), order.end(),
                         [&depth](S32 a, S32 b) { return depth[U32(a)] < depth[U32(b)]; });
    }
}

void TSShapeInstance::initObjects() {
    meshObjects.setSize(shape->objects.size());
    for (U32 i = 0; i < meshObjects.size(); ++i) {
        const TSShape::Object& object = shape->objects[i];
        MeshObjectInstance& instance = meshObjects[i];
        instance = MeshObjectInstance();
        // The instance keeps pointers into the shape's object and mesh arrays, so neither array
        // may be reallocated while an instance uses it.
        instance.record = &object;
        instance.node = object.nodeIndex;
        // This points at the shape's mesh slots, not at the meshes, so a slot that tieDecalMeshes
        // clears later reads as null here too. An object without meshes gets null and its start
        // index is not used.
        instance.meshes =
            object.numMeshes > 0 ? &shape->meshes[U32(object.startMeshIndex)] : nullptr;
    }
}

void TSShapeInstance::initDecals() {
    decalObjects.setSize(shape->decals.size());
    for (U32 i = 0; i < decalObjects.size(); ++i) {
        const TSShape::Decal& decal = shape->decals[i];
        DecalObjectInstance& instance = decalObjects[i];
        instance = DecalObjectInstance();
        instance.record = &decal;
        // The pointer leads into meshObjects, which must therefore not be resized once the decals
        // are set up.
        instance.target = &meshObjects[U32(decal.objectIndex)];
        instance.node = instance.target->node;
        // The starting decal frame comes from the shape's stored state for the decal with the same
        // index.
        instance.frame = shape->decalStates[i];
        instance.meshes = decal.numMeshes > 0 ? &shape->meshes[U32(decal.startMeshIndex)] : nullptr;
        tieDecalMeshes(instance);
    }
}

void TSShapeInstance::tieDecalMeshes(DecalObjectInstance& instance) {
    for (S32 j = 0; j < instance.record->numMeshes; ++j) {
        // This is a reference to the shared slot, so clearing it below drops the mesh for every
        // instance of the shape. A later instance finds null there and passes over it.
        TSMesh*& slot = shape->meshes[U32(instance.record->startMeshIndex + j)];
        if (!slot || slot->getMeshType() != TSMesh::DecalMeshType) {
            continue;
        }
        // A decal mesh without a target mesh at its detail, or naming vertices the target
        // does not have, is dropped from the shape.
        auto* decalMesh = static_cast<TSDecalMeshRecord*>(slot);
        if (!decalMesh->attachTarget(instance.target->meshAt(j))) {
            // A target without a mesh at this detail drops the decal mesh silently; the error is
            // kept for a target mesh that exists but does not fit.
            if (instance.target->meshAt(j)) {
                Con::logError("TSShapeInstance: decal mesh %d names vertices its target lacks",
                              instance.record->startMeshIndex + j);
            }
            // Only the destructor runs and the storage is not freed here; the slot is then cleared
            // so that nobody reaches the dead mesh.
            decalMesh->~TSDecalMeshRecord();
            slot = nullptr;
        }
    }
}

void TSShapeInstance::initIflStates() {
    iflStates.setSize(shape->iflMaterials.size());
    for (U32 i = 0; i < iflStates.size(); ++i) {
        // These point into the shape's list, so this step follows setMaterialList, where the
        // image-file lists of the shape's own material list are set up.
        iflStates[i].material = &shape->iflMaterials[i];
        iflStates[i].frame = -1;
    }
}

void TSShapeInstance::initDetailMapping() {
    // -1 stands for no detail with a detail map, and it remains the answer when there is no
    // material list.
    maxDetailMappedDetail = -1;
    if (!materialList) {
        return;
    }
    const U32 materialCount = materialList->size();
    for (U32 d = 0; d < shape->details.size(); ++d) {
        const TSShape::Detail& detail = shape->details[d];
        if (detail.subShapeNum < 0) {
            continue;
        }
        const S32 first = shape->subShapeFirstObject[U32(detail.subShapeNum)];
        const S32 end = first + shape->subShapeNumObjects[U32(detail.subShapeNum)];
        for (S32 o = first; o < end; ++o) {
            TSMesh* mesh = meshObjects[U32(o)].meshAt(detail.objectDetailNum);
            if (!mesh) {
                continue;
            }
            for (const MeshPrimitive& primitive : mesh->primitives) {
                // The index shares its word with flag bits, so it is masked out before it is
                // compared with the list size or used as a subscript.
                const U32 material = primitive.matIndex & MeshPrimitive::MaterialMask;
                if ((primitive.matIndex & MeshPrimitive::NoMaterial) || material >= materialCount) {
                    continue;
                }
                const S32 map = materialList->detailMaps[material];
                // A map counts only when its index lies inside the list and its texture handle is
                // filled, which is why the list has to be loaded before this runs.
                if (map >= 0 && U32(map) < materialCount &&
                    !materialList->handles[U32(map)].isNull()) {
                    // The flag is set on the shared mesh, so other instances of the shape see it
                    // as well.
                    mesh->meshType |= TSMesh::HasDetailTexture;
                    // Details are visited in rising order, so the last match wins: when details 0
                    // and 2 have detail maps, the result is 2.
                    maxDetailMappedDetail = S32(d);
                }
            }
        }
    }
}

void TSShapeInstance::initSpecialNodes() {
    for (U32 i = 0; i < SpecialNodeCount; ++i) {
        // A name is first turned into a name index and that into a node index; a negative result
        // means that the shape lacks the node.
        specialNodes[i] = shape->indexOfNode(shape->indexOfName(internString(SpecialNodeNames[i])));
    }
    // The aim offsets of the right arm's nodes.
    const struct {
        S32 node;
        F32 angle;
    } offsets[] = {{specialNodes[RightForearmNode], -Math::Pi / 2.0f},
                   {specialNodes[RightHandNode], -Math::Pi}};
    for (const auto& offset : offsets) {
        // Shapes without these arm nodes are left as they are. Otherwise the offset becomes a turn
        // about the x axis, a quarter turn for the forearm and a half turn for the hand, in this
        // instance's nodeExtras only.
        if (offset.node >= 0) {
            nodeExtras[U32(offset.node)].offsetRotation.setFromAngleAxis(
                AngleAxis4F(Point3F(1.0f, 0.0f, 0.0f), offset.angle));
        }
    }
}

void TSShapeInstance::checkCollisionNames() const {
    // The path and name serve the log message alone, and empty strings replace them for a shape
    // without a resource. The whole check only reports; it changes nothing and does not stop the
    // set-up.
    const ResourceObject* entry = shapeResource.getEntry();
    const char* folder = entry && entry->path ? entry->path : "";
    const char* fileName = entry && entry->name ? entry->name : "";
    for (U32 n = 1; n <= CollisionDetailNames; ++n) {
        char name[32];
        formatBuffer(name, sizeof(name), "Collision-%d", S32(n));
        const S32 d = shape->indexOfDetail(shape->indexOfName(internString(name)));
        // Shapes need not have all sixteen details, and a detail without a subshape has no objects
        // to look at.
        if (d < 0 || shape->details[U32(d)].subShapeNum < 0) {
            continue;
        }
        const TSShape::Detail& detail = shape->details[U32(d)];
        const S32 first = shape->subShapeFirstObject[U32(detail.subShapeNum)];
        const S32 end = first + shape->subShapeNumObjects[U32(detail.subShapeNum)];
        for (S32 o = first; o < end; ++o) {
            const MeshObjectInstance& object = meshObjects[U32(o)];
            const char* objectName = shape->names[U32(object.record->nameIndex)];
            // Objects without a mesh at this detail take no part in it and may have any name. An
            // object "Box" with a mesh in "Collision-1" is reported, "Col1" is not.
            if (object.meshAt(detail.objectDetailNum) && !isCollisionMeshName(objectName)) {
                Con::logError("%s/%s - Collision mesh names should start with Col or LOSCol, "
                              "encountered '%s' in detail level %d",
                              folder, fileName, objectName, d);
            }
        }
    }
}

// ---- Installed material list

void TSShapeInstance::setMaterialList(TSMaterialList* list) {
    // The instance's own copy is deleted before the new list is stored, so the new list must be a
    // different one. The new list counts as not owned.
    if (ownsMaterialList) {
        delete materialList;
    }
    ownsMaterialList = false;
    materialList = list;
    if (!list) {
        return;
    }
    const ResourceObject* entry = shapeResource.getEntry();
    const char* folder = entry && entry->path ? entry->path : "";
    // The image-file lists belong to the shape's own list, so another list skips this step. It
    // comes before loadAll so that the materials it brings in are loaded as well.
    if (list == shape->materialList.get()) {
        shape->initIflMaterials(folder);
    }
    list->textureKind = KindMesh;
    list->clamp = false;
    list->loadAll(folder);
    // One extra texture unit serves the environment only when every surface material is
    // its own reflectance map.
    constexpr U32 NotASurface = TSMaterialList::AuxiliaryMap | TSMaterialList::NeverEnvMap;
    for (U32 i = 0; i < list->size(); ++i) {
        // Material 3 passes when reflectanceMaps[3] is 3; any other value there rules out the
        // single unit. Auxiliary maps and materials that never reflect are not asked, and one
        // failing surface settles the matter.
        if (!(list->getFlags(i) & NotASurface) && list->reflectanceMaps[i] != S32(i)) {
            singleUnitEnvironment = false;
            break;
        }
    }
}

// ---- Owners' setters

void TSShapeInstance::setOverrideTexture(const TextureHandle& texture) {
    overrideTexture = texture;
    // The switch is separate from the handle, so the override is on whatever handle was passed;
    // clearOverrideTexture resets both.
    overrideTextureOn = true;
}

void TSShapeInstance::clearOverrideTexture() {
    overrideTexture = TextureHandle();
    overrideTextureOn = false;
}

void TSShapeInstance::setToonFillColor(F32 red, F32 green, F32 blue, F32 alpha) {
    toonFillColor = ColorF(red, green, blue, alpha);
}

void TSShapeInstance::setToonEdgeColor(F32 red, F32 green, F32 blue, F32 alpha) {
    toonEdgeColor = ColorF(red, green, blue, alpha);
}

void TSShapeInstance::setToonTexture(const TextureHandle& texture, const Matrix44F& textureMatrix) {
    // Texture and matrix are stored together, so a new texture cannot be left with the matrix of
    // the previous one.
    toonTexture = texture;
    toonTextureMatrix = textureMatrix;
}

void TSShapeInstance::setEnvironmentCubeMap(const TextureHandle& texture,
                                            const Matrix44F& textureMatrix) {
    environmentCubeMap = texture;
    cubeMapMatrix = textureMatrix;
}

void TSShapeInstance::setToonShading(bool enabled, S32 mode, S32 outlineWidth, F32 outlineScale) {
    toonEnabled = enabled;
    toonOutlineWidth = outlineWidth;
    toonOutlineScale = outlineScale;
    // Modes 4 and 5 are still accepted but log a warning on each call, then fall into the same
    // range as mode 3 below.
    if (mode == 4 || mode == 5) {
        Con::logWarning("Using this old toon shade method no longer supported, using mode for "
                        "TOON_SHADE_SHELL_INK instead");
    }
    // The mode is independent of toonEnabled: enabling with mode 2 leaves toonEnabled true and
    // toonMode at ToonNone.
    toonMode = mode >= 3 && mode <= 5 ? ToonShellInk : ToonNone;
}

void TSShapeInstance::setFadeAlpha(F32 alpha) {
    fadeAlpha = alpha;
    // The alpha is kept as given and only the switch depends on the limit: 0.995 is stored with
    // the fade off, 0.5 turns it on.
    alphaFadeOn = alpha < FadeAlphaOpaque;
}

// ---- Node accessors

bool TSShapeInstance::setNodeBodyScale(S32 node, const Point3F& scale) {
    // An instance without a shape has empty arrays, so every node is refused there. A scale near
    // zero is refused as well, and the old scale stays in place.
    if (node < 0 || node >= S32(bodyScales.size()) || scale.isNearlyZero()) {
        return false;
    }
    bodyScales[U32(node)] = scale;
    return true;
}

bool TSShapeInstance::setNodeBodyOffset(S32 node, const Point3F& offset) {
    // Unlike a scale, an offset of zero is allowed, because it is the neutral value set by
    // initNodes.
    if (node < 0 || node >= S32(bodyOffsets.size())) {
        return false;
    }
    bodyOffsets[U32(node)] = offset;
    return true;
}

Point3F TSShapeInstance::nodeBodyScale(S32 node) const {
    // A node outside the array gives a default-built point instead of reading past the end.
    return node >= 0 && node < S32(bodyScales.size()) ? bodyScales[U32(node)] : Point3F();
}

Point3F TSShapeInstance::nodeBodyOffset(S32 node) const {
    return node >= 0 && node < S32(bodyOffsets.size()) ? bodyOffsets[U32(node)] : Point3F();
}

StringTableEntry TSShapeInstance::nodeName(S32 node) const {
    if (!shape || node < 0 || node >= S32(shape->nodes.size())) {
        return internString("");
    }
    const StringTableEntry name = shape->names[U32(shape->nodes[U32(node)].nameIndex)];
    // A node whose name entry is null answers like a node out of range, with the interned empty
    // string.
    return name ? name : internString("");
}

bool TSShapeInstance::collectChildNodes(S32 node, Vector<S32>& out, bool recursive) const {
    // A childless node also answers false, and out is then untouched. Otherwise the nodes are
    // appended behind whatever out already holds.
    if (!shape || node < 0 || node >= S32(shape->nodes.size()) ||
        shape->nodes[U32(node)].firstChild < 0) {
        return false;
    }
    // Depth first without recursion: the stack holds the next sibling to visit per level.
    Vector<S32> pending;
    pending.pushBack(shape->nodes[U32(node)].firstChild);
    while (!pending.empty()) {
        const S32 child = pending.last();
        pending.popBack();
        // A -1 marks the end of a sibling list or a node without children.
        if (child < 0) {
            continue;
        }
        out.pushBack(child);
        // The sibling is pushed before the child, so the child is popped first and a whole branch
        // is listed before the next sibling. If the node has children 1 and 4, and 1 has children
        // 2 and 3, the recursive result is 1, 2, 3, 4 and the plain one is 1, 4.
        pending.pushBack(shape->nodes[U32(child)].nextSibling);
        if (recursive) {
            pending.pushBack(shape->nodes[U32(child)].firstChild);
        }
    }
    return true;
}

// ---- Mesh object queries

TSMesh* TSShapeInstance::MeshObjectInstance::meshAt(S32 objectDetail) const {
    // objectDetail is a detail's objectDetailNum, not its place in the shape's detail list.
    // Objects may have fewer meshes than others, so an index past the end is an ordinary case.
    if (!meshes || objectDetail < 0 || objectDetail >= record->numMeshes) {
        return nullptr;
    }
    return meshes[objectDetail];
}

bool TSShapeInstance::MeshObjectInstance::emitPolys(S32 objectDetail, AbstractPolyList* polyList,
                                                    U32& surfaceKeyCounter) {
    TSMesh* mesh = visibility > 0.01f ? meshAt(objectDetail) : nullptr;
    // The key counter is passed on by reference, so one counter can run through the meshes of
    // several objects.
    return mesh && mesh->emitPolys(frame, polyList, surfaceKeyCounter);
}

bool TSShapeInstance::MeshObjectInstance::collectFeatureVerts(S32 objectDetail,
                                                              const Matrix44F& transform,
                                                              const Point3F& scale,
                                                              ConvexFeatureSet* features) {
    TSMesh* mesh = visibility > 0.01f ? meshAt(objectDetail) : nullptr;
    if (!mesh) {
        return false;
    }
    mesh->collectFeatureVerts(frame, transform, scale, features);
    // True says that a visible mesh was asked, not that it added any features.
    return true;
}

void TSShapeInstance::MeshObjectInstance::extremeVertex(S32 objectDetail, const Point3F& direction,
                                                        F32& bestDot, Point3F& outPoint) {
    TSMesh* mesh = visibility > 0.01f ? meshAt(objectDetail) : nullptr;
    // Without a mesh, bestDot and outPoint keep their values, so a caller can carry its best
    // result from object to object.
    if (mesh) {
        mesh->extremeVertex(frame, direction, bestDot, outPoint);
    }
}

bool TSShapeInstance::MeshObjectInstance::rayTest(S32 objectDetail, const Point3F& start,
                                                  const Point3F& end, RayHitInfo* hitInfo) {
    TSMesh* mesh = visibility > 0.01f ? meshAt(objectDetail) : nullptr;
    // The segment goes to the mesh untransformed, so the caller must already have brought both
    // ends into the mesh's space.
    return mesh && mesh->rayTest(frame, start, end, hitInfo);
}
