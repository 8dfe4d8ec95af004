// DecalManager: adding, recycling, ageing and drawing decals, and the script functions that
// place and drop them.
#include "game/decalManager.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "game/decalData.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keeps one manager in this pointer, which every entry point reaches through instance. The adding
// methods all take a record from newDecal, which recycles a live one at the limit, and then fill
// in its four corners. Each render pass calls queueRenderImages, which queues a single image and
// ages the decals; renderImage later draws whatever is live by then. The live list is shared by
// all of these steps, so an index into it holds only until the next removal. The script functions
// at the end parse their text arguments and go through placeDecal.
DecalManager* gManager = nullptr;

constexpr F32 Reach = 10000000.0f;
// GL names the entry table's types leave out.
constexpr GLenum PolygonOffsetFill = 0x8037;
constexpr GLenum AlphaTest = 0x0BC0;
constexpr GLenum Greater = 0x0204;
// Only terrain and interiors catch a dropped decal; the ray passes through anything else.
constexpr U32 DropMask = TerrainObjectType | InteriorObjectType;

Point3F cross(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

Point3F normalised(Point3F v) {
    v.normalize();
    return v;
}

// Multiplies along the world axes, not the decal's own: side (0, 1, 0) with scale (2, 3, 1)
// becomes (0, 3, 0).
Point3F scaled(const Point3F& v, const Point3F& scale) {
    return Point3F(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

// The corners run round the quad in the order the texture coordinates in drawDecals expect. Side
// and up are half extents, so a sizeX of 1 gives a quad 2 units wide.
void setCorners(DecalManager::Decal* decal, const Point3F& centre, const Point3F& side,
                const Point3F& up) {
    decal->corners[0] = centre + side + up;
    decal->corners[1] = centre + side - up;
    decal->corners[2] = centre - side - up;
    decal->corners[3] = centre - side + up;
}

// The normal is normalised first so that the lift stays the same whatever length the caller
// passes.
Point3F liftedCentre(const Point3F& point, const Point3F& normal) {
    return point + normalised(normal) * DecalManager::Lift;
}

} // namespace

// A second call keeps the existing manager. The scene graph is joined only here, so it has to
// exist by now for the decals to be drawn.
void DecalManager::create() {
    if (gManager) {
        return;
    }
    gManager = new DecalManager;
    if (gClientSceneGraph) {
        gClientSceneGraph->attachObject(gManager);
    }
}

// The manager leaves its graph before it is deleted, so that the graph keeps no pointer to it.
// Without a manager nothing happens.
void DecalManager::destroy() {
    if (gManager && gManager->getSceneGraph()) {
        gManager->getSceneGraph()->detachObject(gManager);
    }
    delete gManager;
    gManager = nullptr;
}

// Null before create and after destroy, so callers test it.
DecalManager* DecalManager::instance() {
    return gManager;
}

DecalManager::DecalManager() {
    setNetFlags(IsGhost);
    setTypeMask(DecalManagerObjectType);
    // The decals may lie anywhere, so the box spans the whole world and the manager is not culled
    // by its bounds.
    setObjBox(Box3F(Point3F(-Reach, -Reach, -Reach), Point3F(Reach, Reach, Reach)));
    recomputeWorldBox();
    recomputeRenderWorldBox();
}

DecalManager::~DecalManager() = default;

// ---- Adding -------------------------------------------------------------------------------

DecalManager::Decal* DecalManager::newDecal(DecalData* data, Recycle recycle) {
    // A limit of zero or less stops new decals but leaves the live ones to age out.
    const S32 limit = DecalData::smMaxNumDecals;
    if (!data || limit <= 0) {
        return nullptr;
    }
    if (mLive.size() >= U32(limit)) {
        // Recycle::First keeps index 0, which costs no search. The other mode compares expiry
        // times: created at 1000 with a life of 5000 ends at 6000, so one created at 3000 with
        // 2000 goes first.
        U32 victim = 0;
        if (recycle == Recycle::ClosestToExpiry) {
            for (U32 i = 1; i < mLive.size(); ++i) {
                const Decal& a = *mLive[i];
                const Decal& b = *mLive[victim];
                if (a.creationTimeMs + U32(a.dataBlock->lifeSpan) <
                    b.creationTimeMs + U32(b.dataBlock->lifeSpan)) {
                    victim = i;
                }
            }
        }
        // The freed record becomes the head of the free list, and the code below takes it straight
        // back.
        freeDecal(victim);
    }
    // Growing the vector moves the block pointers, not the records, so the addresses held in the
    // live list stay valid. Blocks are kept until the manager is destroyed.
    if (!mFree) {
        std::unique_ptr<Decal[]> block(new Decal[BlockSize]);
        for (U32 i = 0; i < BlockSize; ++i) {
            block[i].nextFree = i + 1 < BlockSize ? &block[i + 1] : nullptr;
        }
        mFree = &block[0];
        mBlocks.pushBack(std::move(block));
    }
    Decal* decal = mFree;
    // Must be read before the record is reset, which clears nextFree and would lose the rest of
    // the free list.
    mFree = decal->nextFree;
    *decal = Decal();
    decal->dataBlock = data;
    decal->creationTimeMs = Sim::currentTime();
    mLive.pushBack(decal);
    mListChanged = true;
    return decal;
}

// Indices above the erased one shift down, which is why the loops that call this run from the end.
// The record itself stays in its block for reuse.
void DecalManager::freeDecal(U32 index) {
    Decal* decal = mLive[index];
    mLive.eraseAt(index);
    decal->nextFree = mFree;
    mFree = decal;
}

void DecalManager::addDecal(const Point3F& point, const Point3F& normal, DecalData* data) {
    Decal* decal = newDecal(data, Recycle::ClosestToExpiry);
    if (!decal) {
        return;
    }
    // The helper axis must not be parallel to the normal, or the cross product vanishes. A floor
    // normal (0, 0, 1) exceeds 0.9 and uses the Y axis, giving a side along X; a wall uses the Z
    // axis.
    const Point3F side = normalised(std::fabs(normal.z) <= 0.9f
                                        ? cross(normal, Point3F(0.0f, 0.0f, 1.0f))
                                        : cross(normal, Point3F(0.0f, 1.0f, 0.0f)));
    const Point3F up = normalised(cross(normal, side));
    setCorners(decal, liftedCentre(point, normal), side * data->sizeX, up * data->sizeY);
}

bool DecalManager::orientedCorners(Decal* decal, const Point3F& point, const Point3F& direction,
                                   const Point3F& normal, const Point3F& scale) {
    // Across is perpendicular to both vectors, and normal x across is the direction flattened into
    // the surface. With direction (1, 0, 0) and normal (0, 0, 1), up points along X and side along
    // Y.
    const Point3F across = cross(direction, normal);
    const Point3F side = scaled(normalised(across), scale) * decal->dataBlock->sizeX;
    const Point3F up = scaled(normalised(cross(normal, across)), scale) * decal->dataBlock->sizeY;
    setCorners(decal, liftedCentre(point, normal), side, up);
    return true;
}

void DecalManager::placeDecal(const Point3F& point, const Point3F& direction,
                              const Point3F& normal, const Point3F& scale, DecalData* data) {
    // Tested before a record is taken, so that a refused decal does not push out a live one. For
    // unit vectors 0.98 is an angle of about 11.5 degrees.
    if (mDot(direction, normal) >= 0.98f) {
        return;
    }
    if (Decal* decal = newDecal(data, Recycle::First)) {
        orientedCorners(decal, point, direction, normal, scale);
    }
}

void DecalManager::addOwnedDecal(const Point3F& point, const Point3F& direction,
                                 const Point3F& normal, const Point3F& scale, DecalData* data,
                                 const SceneObject* owner) {
    if (mDot(direction, normal) >= 0.98f) {
        return;
    }
    if (Decal* decal = newDecal(data, Recycle::ClosestToExpiry)) {
        // The owner is only compared in removeOwnedDecals, never dereferenced.
        decal->owner = owner;
        orientedCorners(decal, point, direction, normal, scale);
    }
}

// A null owner matches every decal placed without one.
void DecalManager::removeOwnedDecals(const SceneObject* owner) {
    for (U32 i = U32(mLive.size()); i-- > 0;) {
        if (mLive[i]->owner == owner) {
            freeDecal(i);
        }
    }
}

// Decals hold a plain pointer that ageing, sorting and drawing dereference, so this has to run
// before the datablock goes away.
void DecalManager::removeDecalsOf(const DecalData* data) {
    for (U32 i = U32(mLive.size()); i-- > 0;) {
        if (mLive[i]->dataBlock == data) {
            freeDecal(i);
        }
    }
}

// ---- Ageing and drawing -------------------------------------------------------------------

void DecalManager::ageDecals(U32 nowMs) {
    for (U32 i = U32(mLive.size()); i-- > 0;) {
        Decal& decal = *mLive[i];
        // Unsigned subtraction still gives the right age when the millisecond clock wraps round.
        const U32 age = nowMs - decal.creationTimeMs;
        const U32 life = U32(decal.dataBlock->lifeSpan);
        if (age > life) {
            freeDecal(i);
        } else if (age > life * 3 / 4) {
            // Falls from 1 to 0 over the last quarter: with a life of 4000 the fade starts after
            // 3000, and at age 3500 alpha is 1 - 500 / 1000 = 0.5.
            decal.alpha = 1.0f - F32(age - life * 3 / 4) / F32(life / 4);
        } else {
            decal.alpha = 1.0f;
        }
    }
    if (mListChanged) {
        // Grouping by datablock id saves texture binds. The stable sort keeps decals of one
        // datablock in their order, so overlapping ones do not swap places.
        std::stable_sort(mLive.begin(), mLive.end(), [](const Decal* a, const Decal* b) {
            return a->dataBlock->getId() < b->dataBlock->getId();
        });
        mListChanged = false;
    }
}

bool DecalManager::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The same pass and state key can ask more than once; only the first request queues an image.
    // While decals are switched off they are not aged here either.
    if (!DecalData::smDecalsOn || (mLastRenderPass == pass && mLastRenderKey == stateKey)) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!mLive.empty()) {
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::BeginSort;
        pass->queueImage(image);
    }
    // Ageing after queueing is harmless, because the image holds no decals: drawDecals reads the
    // live list when it runs.
    ageDecals(Sim::currentTime());
    return false;
}

void DecalManager::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    drawDecals();
    // The pop must act on the projection stack, whatever matrix mode the drawing left current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void DecalManager::drawDecals() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Fragments with an alpha of 0.1 or less are dropped, so a fading decal disappears shortly
    // before its life ends.
    glEnable(AlphaTest);
    glAlphaFunc(Greater, 0.1f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The offset pulls the quads towards the viewer in depth, on top of their lift, against
    // flicker with the surface. Depth writes are off so that overlapping decals blend instead of
    // hiding each other.
    glEnable(PolygonOffsetFill);
    glPolygonOffset(-1.0f, -1.0f);
    glDepthMask(GL_FALSE);
    const DecalData* bound = nullptr;
    bool additive = false;
    for (const Decal* decal : mLive) {
        const DecalData* data = decal->dataBlock;
        if (data != bound) {
            glBindTexture(GL_TEXTURE_2D, data->texture.isNull() ? 0 : data->texture.glName());
            bound = data;
        }
        // The blend function is touched only when the mode changes; additive mirrors what GL
        // currently has.
        if (data->selfIlluminated != additive) {
            additive = data->selfIlluminated;
            glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        glColor4f(1.0f, 1.0f, 1.0f, decal->alpha);
        static const F32 TexCoords[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
        glBegin(GL_QUADS);
        for (U32 i = 0; i < 4; ++i) {
            glTexCoord2f(TexCoords[i][0], TexCoords[i][1]);
            glVertex3f(decal->corners[i].x, decal->corners[i].y, decal->corners[i].z);
        }
        glEnd();
    }
    glDisable(PolygonOffsetFill);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(AlphaTest);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// ---- Script functions ---------------------------------------------------------------------

namespace {

struct DecalArguments {
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F direction{1.0f, 0.0f, 0.0f};
    Point3F normal{0.0f, 0.0f, 1.0f};
    Point3F scale{1.0f, 1.0f, 1.0f};
    DecalData* data = nullptr;
};

// Parsing stops at the first thing that is no number and leaves the other components at their
// defaults: "5 6" for the normal gives (5, 6, 1).
void parseVector(const char* text, Point3F& out) {
    std::sscanf(text, "%f %f %f", &out.x, &out.y, &out.z);
}

// argv[0] is the function's name, so the arguments start at 1; the callers' fixed count of 6
// guarantees argv[5].
DecalArguments parseDecalArguments(const char** argv) {
    DecalArguments arguments;
    parseVector(argv[1], arguments.position);
    parseVector(argv[2], arguments.direction);
    parseVector(argv[3], arguments.normal);
    parseVector(argv[4], arguments.scale);
    arguments.data = asDecalData(Sim::lookupObject(argv[5]));
    return arguments;
}

} // namespace

ConsoleFunction(_kvCreateDecal, void, 6, 6, "(position, direction, normal, scale, dataBlock)") {
    const DecalArguments a = parseDecalArguments(argv);
    DecalManager* manager = DecalManager::instance();
    if (a.data && manager) {
        manager->placeDecal(a.position, a.direction, a.normal, a.scale, a.data);
    }
}

ConsoleFunction(_kvDropDecal, void, 6, 6, "(position, direction, normal, scale, dataBlock)") {
    const DecalArguments a = parseDecalArguments(argv);
    DecalManager* manager = DecalManager::instance();
    if (!a.data || !manager) {
        return;
    }
    RayHitInfo hit;
    hit.clearForCast();
    // Looks up to 100 units straight down: from a height of 50 the ray ends at -50. The surface
    // hit supplies both the point and the normal.
    const Point3F end = a.position - Point3F(0.0f, 0.0f, 100.0f);
    if (!Container::clientContainer().rayCast(a.position, end, DropMask, &hit)) {
        Con::logError("Error in _kvDropDecal: no drop object found.");
        return;
    }
    manager->placeDecal(hit.point, a.direction, hit.normal, a.scale, a.data);
}
