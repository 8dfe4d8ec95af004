// DFManager: the in-world advertising engine's binding. It starts and stops the engine,
// runs its zones and its clock, and lists the texture cells bound to engine objects.
// DFBaseCell and DFTextureCell are advert cells bound to one engine object each by name.
#pragma once

#include "core/stringTable.h"
#include "game/net/advertCells.h"
#include "game/net/dfEngine.h"
#include "math/mMatrix.h"

class BitStream;

class DFManager : public AdvertManager {
public:
    // The one manager.
    static DFManager& instance();

    // Starts the engine ("-standalone" at platform start, or script); reports to script.
    void init() override;
    void uninit() override;
    // Advances the engine's clock by the simulation time since the last call.
    void update();

    void setZoneName(const char* name);
    const char* getZoneName() const { return mZoneName ? mZoneName : ""; }
    void startDFZone();
    void endZone();

    DFEngine* getEngine() const { return mEngine; }

    // The view record for advert visibility: while the engine runs, every 3-D view frame
    // leaves its world-to-camera matrix (row by row) and its GL projection (column by
    // column) here. Both are zero until the first frame.
    const F32* viewWorldToCamera() const { return mViewWorldToCamera; }
    const F32* viewProjection() const { return mViewProjection; }

    // Process-wide switches.
    static bool sEnabled;
    static bool sDebugMode;
    static bool sShowDefaults;

private:
    static void noteView(const Matrix44F& worldToCamera, const F64* projection);

    DFEngine* mEngine = nullptr;
    U32 mLastUpdate = 0; // simulation ms
    bool mHasLastUpdate = false; // a time of 0 is a time like any other
    StringTableEntry mZoneName = nullptr;
    F32 mViewWorldToCamera[16] = {};
    F32 mViewProjection[16] = {};
};

class DFBaseCell : public AdvertBaseCell {
public:
    static constexpr U32 MaxNameChars = 255;

    ~DFBaseCell() override;

    // The object name, as the ghosts hear it.
    void pack(BitStream* stream) override;
    void unpack(BitStream* stream) override;
    bool DFInit() override;
    void DFUninit() override;
    bool isReady() override;

    // ---- Operations added by engine cells, in their fixed order ----
    virtual void setObjectName(const char* name);
    // Forgets the engine object, the name and the link.
    virtual void reset();
    virtual void writeDebugInfo(char* buffer, U32 size);

    const char* getObjectName() const { return mObjectName; }
    const char* getLinkURL() const { return mLinkURL; }
    bool showsDefault() const { return mDefault; }
    DFEngineObject* getEngineObject() const { return mObject; }

protected:
    DFEngineObject* mObject = nullptr;
    StringTableEntry mObjectName = gInternedEmpty;
    StringTableEntry mLinkURL = gInternedEmpty;
    bool mDefault = false;
};

class DFTextureCell : public DFBaseCell, public AdvertTextureCell {
public:
    // The base binding, then only picture-file textures are taken; the cell joins the
    // manager's list.
    bool DFInit() override;
    // Loads the engine's current picture file as the cell's texture.
    bool reload() override;
};
