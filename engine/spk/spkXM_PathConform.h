// The path-conform modifier: moves an effect along the sum of its path datablocks' curves,
// in the effect's own axes, and can turn it to face along the first path (with that path's
// roll).
//
// Stream, after the parent's: path count (32 bits), each path datablock's id (32 bits),
// pathMult, pathTimeOffset (f32), orientToPath (byte).
#pragma once

#include "spk/spkCurve.h"
#include "spk/spkPathCurve.h"
#include "spk/spkXM_Base.h"

#include <vector>

class spkPathData;

class spkXM_PathConformData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_PathConformData, spkXM_WeightedBaseData);
    static void registerFields();
    // Finds the named paths (server); the text is not sent, so a client keeps its ids.
    bool onAdd() override;
    // Looks the ids up again as path datablocks.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    const std::vector<spkPathData*>& paths() const { return mPaths; }

    StringTableEntry pathsString = nullptr;
    F32 pathMult = 1.0f;
    F32 pathTimeOffset = 0.0f;
    bool orientToPath = false;
    // The paths' ids, found at onAdd or received, which preload looks up.
    std::vector<SimObjectId> mPathIds;

private:
    std::vector<spkPathData*> mPaths;
};

class spkXM_PathConform : public spkXM_WeightedBase {
public:
    spkXM_PathConform(spkEffectWrapper* wrapper, spkXM_PathConformData* data)
        : spkXM_WeightedBase(wrapper, data), mBlock(data) {}
    // Builds one curve per path over the wrapper's lifetime and fade-out.
    void start(F32 startTime) override;
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    struct Track {
        spkPathCurve curve;
        F32 multiplier = 1.0f;
        F32 timeOffset = 0.0f;
        bool hasRoll = false;
        spkCurve roll; // degrees at each point's time
    };

    spkXM_PathConformData* mBlock;
    std::vector<Track> mTracks;
};
