// DecalManager: the one client-side keeper of every live decal (explosion marks,
// footprints, projected and dropped decals). It ages and fades them and draws them all in
// one translucent render image. Records come in blocks of 256 and are recycled through a
// free list; the live list keeps pointers and is sorted by datablock when it changed, so
// that textures are bound once per run.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

#include <memory>

class DecalData;

class DecalManager : public SceneObject {
public:
    static constexpr U32 BlockSize = 256;
    // Decals are lifted this far off their surface.
    static constexpr F32 Lift = 0.008f;

    struct Decal {
        DecalData* dataBlock = nullptr;
        Point3F corners[4];
        const SceneObject* owner = nullptr;
        U32 creationTimeMs = 0;
        F32 alpha = 1.0f;
        Decal* nextFree = nullptr;
    };

    // The client's manager (game start) joins the client scene graph; destroy undoes it.
    static void create();
    static void destroy();
    static DecalManager* instance();

    DecalManager();
    ~DecalManager() override;

    // An explosion mark, square to the normal.
    void addDecal(const Point3F& point, const Point3F& normal, DecalData* data);
    // An oriented decal: footprints and script. Nothing when direction and normal are
    // (nearly) parallel.
    void placeDecal(const Point3F& point, const Point3F& direction, const Point3F& normal,
                    const Point3F& scale, DecalData* data);
    void addOwnedDecal(const Point3F& point, const Point3F& direction, const Point3F& normal,
                       const Point3F& scale, DecalData* data, const SceneObject* owner);
    void removeOwnedDecals(const SceneObject* owner);
    void removeDecalsOf(const DecalData* data);

    // Frees the decals whose lifetime has passed and fades those in their last quarter.
    void ageDecals(U32 nowMs);
    // Draws every live decal with the current matrices.
    void drawDecals();

    U32 liveCount() const { return U32(mLive.size()); }
    const Decal& liveAt(U32 index) const { return *mLive[index]; }

    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

private:
    enum class Recycle { ClosestToExpiry, First };
    // A fresh record at the end of the live list, or null while decals are off.
    Decal* newDecal(DecalData* data, Recycle recycle);
    void freeDecal(U32 index);
    bool orientedCorners(Decal* decal, const Point3F& point, const Point3F& direction,
                         const Point3F& normal, const Point3F& scale);

    Vector<std::unique_ptr<Decal[]>> mBlocks;
    Decal* mFree = nullptr;
    Vector<Decal*> mLive;
    bool mListChanged = false;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
