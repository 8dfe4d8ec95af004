// ShapePart: breaking a shape instance into parts, and each part's bounds, detail choice,
// polygon counts and drawing.
#include "ts/tsShapePart.h"

#include "math/mRandom.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeGLState.h"

namespace {

// Compared strictly in addObject: an object at exactly 0.01 still joins its part, one below it is
// left out together with its decals.
constexpr F32 TsShapePartHiddenVisibility = 0.01f;
// The starting box is inside out, its minimum at +1e31 and its maximum at -1e31, so that the first
// mesh box grown into it sets both corners.
constexpr F32 EmptyBoxExtent = 1e31f;

// The breaking draws come from a generator of their own, so that destroyed shapes do not
// disturb the sequences of the game's other random choices.
MRandomR250& breakRandom() {
    static MRandomR250 generator;
    return generator;
}

// Scales the raw draw by two to the power of -31: a raw value of 1073741824 gives 0.5.
F32 drawProbability() {
    return F32(breakRandom().nextRaw()) * (1.0f / 2147483648.0f);
}

// The walk of breakShape over one subshape's node tree.
struct BreakWalk {
    TSShapeInstance* instance;
    Vector<ShapePart*>& parts;

    // The part enters the list before it has any objects, so a node without visible objects can
    // leave an empty one there until breakShape sweeps the new entries.
    ShapePart* newPart() {
        ShapePart* part = new ShapePart(instance);
        parts.pushBack(part);
        return part;
    }

    // Decides the fate of one node, then hands the outcome to its children: current is the part
    // they may join, null at a root and below a shattered node. The two probability pointers stand
    // at this node's level, and depth counts the levels left including this one.
    void visit(S32 node, ShapePart* current, const F32* shatter, const F32* breakProbs, S32 depth) {
        const TSShape& shape = *instance->getShape();
        const F32 ps = shatter ? *shatter : 1.0f;
        const F32 pb = breakProbs ? *breakProbs : 1.0f;
        const F32* childShatter = shatter;
        const F32* childBreak = breakProbs;
        S32 childDepth = depth;
        // The pointers advance together and stop on the last level, which then serves all deeper
        // nodes. With depth 2 the root uses entry 0, its children entry 1, and its grandchildren
        // entry 1 again. When just one of the arrays is given, nothing advances.
        if (depth > 1 && shatter && breakProbs) {
            ++childShatter;
            ++childBreak;
            --childDepth;
        } else if (breakProbs && !shatter) {
            childBreak = nullptr;
        }
        const S32 firstObject = shape.nodes[U32(node)].firstObject;
        // Without shatter probabilities the test succeeds before any number is drawn.
        if (!shatter || drawProbability() < ps) {
            for (S32 o = firstObject; o >= 0; o = shape.objects[U32(o)].nextSibling) {
                newPart()->addObject(o);
            }
            // The objects are now spread over several parts, so there is no single part for the
            // children to join.
            visitChildren(node, nullptr, childShatter, childBreak, childDepth);
            return;
        }
        // The draw comes before the test of current, so a node without a parent part uses up a
        // random number too; swapping the tests would change the later draws. With a break
        // probability of 0.25, a draw of 0.25 or more joins. Without break probabilities the node
        // starts its own part.
        const bool joins = breakProbs && drawProbability() >= pb && current;
        // A node without objects still gets a part here, since its children may join it and fill
        // it.
        ShapePart* part = joins ? current : newPart();
        for (S32 o = firstObject; o >= 0; o = shape.objects[U32(o)].nextSibling) {
            part->addObject(o);
        }
        visitChildren(node, part, childShatter, childBreak, childDepth);
    }

    // Siblings receive the same pointers and depth, so they share their level's probabilities; a
    // negative index ends the chain.
    void visitChildren(S32 node, ShapePart* current, const F32* shatter, const F32* breakProbs,
                       S32 depth) {
        const TSShape& shape = *instance->getShape();
        for (S32 child = shape.nodes[U32(node)].firstChild; child >= 0;
             child = shape.nodes[U32(child)].nextSibling) {
            visit(child, current, shatter, breakProbs, depth);
        }
    }
};

} // namespace

// The part keeps a bare pointer and works through the instance in nearly every method, so the
// instance must outlive it.
ShapePart::ShapePart(TSShapeInstance* source) : sourceInstance(source) {
    bounds = Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
}

// Walks the subshape's trees, then sweeps and measures what the walk appended. Entries already in
// the list stay as they are, and a null instance or a subshape out of range adds nothing.
void ShapePart::breakShape(TSShapeInstance* instance, S32 subShape, Vector<ShapePart*>& parts,
                           const F32* shatter, const F32* breakProbs, S32 depth) {
    const TSShape* shape = instance ? instance->getShape() : nullptr;
    if (!shape || subShape < 0 || U32(subShape) >= shape->subShapeFirstNode.size()) {
        return;
    }
    const U32 firstNew = parts.size();
    BreakWalk walk{instance, parts};
    // Every root of the subshape, so that no tree of it is left out of the pieces.
    const S32 first = shape->subShapeFirstNode[U32(subShape)];
    const S32 end = first + shape->subShapeNumNodes[U32(subShape)];
    for (S32 node = first; node < end && U32(node) < shape->nodes.size(); ++node) {
        // Other nodes of the range are reached through their parents; starting a walk at them as
        // well would put their objects into two parts.
        if (node >= 0 && shape->nodes[U32(node)].parentIndex < 0) {
            walk.visit(node, nullptr, shatter, breakProbs, depth);
        }
    }
    // Closes the gaps in place, with kept at or behind i. If the list held two parts and the walk
    // added entries 2, 3 and 4 with 3 empty, entry 4 moves to slot 3 and the size becomes 4.
    U32 kept = firstNew;
    for (U32 i = firstNew; i < parts.size(); ++i) {
        ShapePart* part = parts[i];
        if (part->meshObjects.empty()) {
            delete part;
            continue;
        }
        part->computeBounds();
        parts[kept++] = part;
    }
    parts.setSize(kept);
}

void ShapePart::addObject(S32 objectIndex) {
    const TSShape& shape = *sourceInstance->getShape();
    TSShapeInstance::MeshObjectInstance& object = sourceInstance->meshObjects[U32(objectIndex)];
    if (object.visibility < TsShapePartHiddenVisibility) {
        return;
    }
    // Stores the address of the instance's own element, so the instance's object list must not be
    // reallocated while parts exist. The same holds for the decals below.
    meshObjects.pushBack(&object);
    for (S32 d = shape.objects[U32(objectIndex)].firstDecal; d >= 0;
         d = shape.decals[U32(d)].nextSibling) {
        if (shape.decals[U32(d)].objectIndex >= 0) {
            decalObjects.pushBack(&sourceInstance->decalObjects[U32(d)]);
        }
    }
}

// The node transforms are read between beginRender and endRender, so the two calls must stay
// around the loop.
void ShapePart::computeBounds() {
    sourceInstance->beginRender(0, 0.0f, nullptr);
    const Vector<Matrix44F>& transforms = sourceInstance->nodeTransforms;
    bool any = false;
    Box3F all(Point3F(EmptyBoxExtent, EmptyBoxExtent, EmptyBoxExtent),
              Point3F(-EmptyBoxExtent, -EmptyBoxExtent, -EmptyBoxExtent));
    for (TSShapeInstance::MeshObjectInstance* object : meshObjects) {
        TSMesh* mesh = object->meshAt(0);
        // An object without a first-detail mesh adds nothing to where the part lies.
        if (!mesh) {
            continue;
        }
        Matrix44F transform;
        if (object->node >= 0 && U32(object->node) < transforms.size()) {
            transform = transforms[U32(object->node)];
        }
        Box3F box;
        mesh->computeBounds(transform, box, object->frame, nullptr, nullptr);
        all.growToIncludeBox(box);
        any = true;
    }
    sourceInstance->endRender();
    // With no mesh found the inside-out starting box must not escape, so the part gets a point at
    // the origin.
    bounds = any ? all : Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    center = bounds.center();
    // Half the box's diagonal: a box from 0 to 2 on each axis has its centre at 1, 1, 1 and a
    // radius of about 1.73.
    radius = (bounds.max - center).length();
}

// The choice is made on the source instance and read back from it, so parts of one instance each
// copy the result before another part asks.
S32 ShapePart::selectDetail(F32 distance) {
    sourceInstance->chooseDetailForDistance(distance);
    currentDetail = sourceInstance->currentDetailIndex();
    intraDetail = sourceInstance->currentDetailFraction();
    return currentDetail;
}

S32 ShapePart::objectDetailOf(S32 detail) const {
    const TSShape* shape = sourceInstance->getShape();
    if (detail < 0 || detail >= sourceInstance->detailCount() ||
        shape->details[U32(detail)].subShapeNum < 0) {
        return -1;
    }
    return shape->details[U32(detail)].objectDetailNum;
}

void ShapePart::buildPolyCounts() {
    mPolyCountsBuilt = true;
    const S32 smallest = sourceInstance->getShape()->smallestVisibleDL;
    // One entry is pushed per detail from 0 up, also for details without objects, so that the
    // position in the list is the detail number.
    for (S32 detail = 0; detail <= smallest && detail < sourceInstance->detailCount(); ++detail) {
        const S32 objectDetail = objectDetailOf(detail);
        S32 count = 0;
        for (const TSShapeInstance::MeshObjectInstance* object : meshObjects) {
            if (const TSMesh* mesh = object->meshAt(objectDetail)) {
                count += mesh->triangleCount();
            }
        }
        mPolyCounts.pushBack(count);
    }
}

S32 ShapePart::polyCount(S32 detail) {
    // Counted on the first request and kept: objects added to the part afterwards do not change
    // the counts.
    if (!mPolyCountsBuilt) {
        buildPolyCounts();
    }
    return detail >= 0 && U32(detail) < mPolyCounts.size() ? mPolyCounts[U32(detail)] : 0;
}

void ShapePart::renderMeshes(S32 objectDetail,
                             void (TSShapeInstance::MeshObjectInstance::*pass)(S32,
                                                                               TSMaterialList*)) {
    // Each pass starts with no transform noted as pushed, and popPushedTransform closes it, so
    // that no pass relies on the matrix of the one before.
    gTSRenderState.pushedTransform = nullptr;
    for (TSShapeInstance::MeshObjectInstance* object : meshObjects) {
        (object->*pass)(objectDetail, sourceInstance->materialList);
    }
    TSShapeInstance::popPushedTransform();
}

void ShapePart::renderFog(S32 objectDetail) {
    const bool lightingWasOn = TSShapeInstance::beginMultiPassFog();
    renderMeshes(objectDetail, &TSShapeInstance::MeshObjectInstance::renderFogPass);
    TSShapeInstance::endMultiPassFog(lightingWasOn);
}

void ShapePart::render(S32 detail, const Point3F* scale) {
    const S32 objectDetail = objectDetailOf(detail);
    // Leaves before beginRender, so that no begin is left without its endRender.
    if (objectDetail < 0) {
        return;
    }
    sourceInstance->beginRender(0, intraDetail, scale);
    // Must come before the passes: the mode tests below read what is chosen here from the shared
    // render state.
    sourceInstance->chooseRenderModes(detail, intraDetail);
    TSRenderState& rs = gTSRenderState;
    TSMesh::beginMeshRender();
    renderMeshes(objectDetail, &TSShapeInstance::MeshObjectInstance::render);
    TSMesh::endMeshRender();
    if (rs.detailMode == TSRenderState::DetailMultiPass) {
        TSMesh::beginDetailPass();
        renderMeshes(objectDetail, &TSShapeInstance::MeshObjectInstance::renderDetailPass);
        TSMesh::endDetailPass();
    }
    if (rs.environmentMode == TSRenderState::EnvironmentMultiPass) {
        TSMesh::beginEnvironmentPass();
        renderMeshes(objectDetail, &TSShapeInstance::MeshObjectInstance::renderEnvironmentPass);
        restoreShapeGLState();
    }
    if (!decalObjects.empty()) {
        TSShapeInstance::beginDecalPass();
        rs.pushedTransform = nullptr;
        for (TSShapeInstance::DecalObjectInstance* decal : decalObjects) {
            decal->render(objectDetail, sourceInstance->materialList);
        }
        TSShapeInstance::popPushedTransform();
        TSShapeInstance::endDecalPass();
    }
    // Fog is drawn last so that it also covers what the detail, environment and decal passes
    // added.
    if (rs.fogMode == TSRenderState::FogMultiPass) {
        renderFog(objectDetail);
    }
    sourceInstance->endRender();
}
