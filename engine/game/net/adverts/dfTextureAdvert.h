// DFTextureAdvert: the advert screen whose cell the advertising engine fills, bound to the
// engine object named by its field "DFobjectName". It reports how it is seen each frame it
// is drawn, and is selectable when its advert has a link.
#pragma once

#include "game/net/adverts/advertTextureAdvert.h"
#include "game/net/dfManager.h"

class DFTextureAdvert : public AdvertTextureAdvert {
public:
    DECLARE_CONOBJECT(DFTextureAdvert, AdvertTextureAdvert);

    static constexpr U32 SuppressMask = AdvertTextureAdvert::CellMask << 1; // 0x20
    static constexpr U32 DFCellMask = SuppressMask << 1;                      // 0x40

    DFTextureAdvert();
    static void registerFields();

    bool onAdd() override;
    void onStaticModified(StringTableEntry fieldName) override;
    U32 nextFreeMask() const override { return DFCellMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // No hit while neither the engine nor debug mode runs, nor on a default advert that is
    // hidden.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // The per-frame step before drawing: reloads a changed picture, reports exposure and
    // sets the tint. camera: the camera's transform. False when the quad is not drawn.
    bool prepareDraw(const Matrix44F& camera, const Matrix44F& worldToCamera,
                     const Matrix44F& projection);
    // Tells the engine the member selected the advert.
    void onSelect();

    DFTextureCell& cell() { return mDFCell; }
    const ColorF& tint() const { return mTint; }

private:
    bool hidesDefault() const;
    // Binds the cell again to the name it now carries.
    void rebind();

    DFTextureCell mDFCell;
    StringTableEntry mObjectNameField = gInternedEmpty;
};
