// spkPathData: a 3-D path declared in script: its points (three numbers each, with an
// optional roll per point), its timing (delay, lifetime, time offset, multiplier), how it
// goes on after its end, and a few placement options for its users. The server turns the
// texts into arrays at registration; clients receive the arrays.
//
// Stream: u32 point count, the points (three f32 each); u32 roll count (the point count or
// 0), the rolls (f32); the loop name (string of at most 255); delay, lifetime, timeOffset,
// mult (f32); reverse (1 bit); offset (three f32); echo, concentric (1 bit each).
#pragma once

#include "game/gameBaseData.h"
#include "math/mPoint.h"

#include <vector>

class spkPathData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkPathData, GameBaseData);

    enum LoopType : S32 { LoopConstant = 0, LoopCycle = 1, LoopOscillate = 2 };

    spkPathData() = default;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    static void registerFields();

    U32 getPointCount() const { return U32(mPoints.size()); }
    const Point3F* getPoints() const { return mPoints.empty() ? nullptr : mPoints.data(); }
    // One per point, or none.
    const std::vector<F32>& getRolls() const { return mRolls; }
    S32 getLoopType() const { return mLoopType; }

    StringTableEntry pointsString = nullptr;
    StringTableEntry rollString = nullptr;
    StringTableEntry loopString = nullptr;
    F32 mult = 1.0f;
    F32 delay = 0.0f;
    F32 lifetime = 0.0f;
    F32 timeOffset = 0.0f;
    bool reverse = false;
    Point3F offset = Point3F(0.0f, 0.0f, 0.0f);
    bool echo = false;
    bool concentric = false;
    // Parsed from the texts at onAdd, or received.
    std::vector<Point3F> mPoints;
    std::vector<F32> mRolls;

private:
    // The points from the points text; false (with the warning) when it gives none.
    bool parsePoints();
    bool parseRolls();
    // The loop name's type; an unknown name leaves constant.
    void resolveLoopType();

    S32 mLoopType = LoopConstant;
};

DECLARE_DATABLOCK_PTR_TYPE(spkPathData);

// The object of that name, path or id when it is a spkPathData; null otherwise.
bool findPathData(const char* name, spkPathData*& out);
// The object as a spkPathData, or null when it is none (or null).
spkPathData* asPathData(SimObject* object);
