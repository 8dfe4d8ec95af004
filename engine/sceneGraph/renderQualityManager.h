// RenderQualityManager: chooses the level of detail every animated shape is drawn at in a
// frame, from the player's render-quality setting and, in automatic mode, the frame rate
// measured once a second and judged every ten samples. The client scene graph brackets each
// frame with beginFrame and endFrame; shapes choose while they queue their images and apply
// the choice when they draw. Detail records are pooled: a steady scene allocates nothing
// per frame.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class RenderQualityManager;
struct DetailRecord;

// What a shape instance, or a separately drawn part of one, gives the manager.
class RenderDetailTarget {
public:
    // A target that goes away first leaves its record without an owner.
    virtual ~RenderDetailTarget();
    // Selects the detail for a distance-like value (larger is coarser); negative when
    // nothing is drawn.
    virtual S32 selectDetailFor(F32 adjustedDistance) = 0;
    virtual F32 currentIntraDetail() const = 0;
    // Makes the detail current for drawing.
    virtual void setCurrentDetail(S32 detail, F32 intraDetail) = 0;
    // The shape resource's smallest visible size goes to 0 so nothing is dropped as small.
    virtual void clearSmallestVisibleSize() {}

private:
    friend class RenderQualityManager;
    DetailRecord* mDetailRecord = nullptr;
};

struct DetailRecord {
    U32 lastFrame = 0;
    RenderDetailTarget* shape = nullptr;
    RenderDetailTarget* part = nullptr;
    S32 detail = -1;
    F32 intraDetail = 0.0f;
    S32 previousDetail = -2; // -2 for a new record
    F32 adjustedDistance = 0.0f;
};

class RenderQualityManager {
public:
    // "$UserPref::Video::renderQualitySetting" values.
    static constexpr S32 QualityLow = 0;
    static constexpr S32 QualityMedium = 1;
    static constexpr S32 QualityHigh = 2;
    static constexpr S32 QualityAutomatic = 3;
    static constexpr U32 SampleIntervalMs = 1000;
    static constexpr U32 SamplesPerStep = 10;

    // What a choice reads of the running program.
    struct Settings {
        S32 qualitySetting = QualityMedium;
        bool windowActive = true;
        F32 lastFrameSeconds = 0.0f;
    };

    typedef U32 (*Clock)();

    explicit RenderQualityManager(Clock clock = nullptr);
    ~RenderQualityManager();
    RenderQualityManager(const RenderQualityManager&) = delete;
    RenderQualityManager& operator=(const RenderQualityManager&) = delete;

    // The one manager (game start) and its deletion (exit).
    static void create();
    static void destroy();
    static RenderQualityManager* instance();
    // The settings now: the preference, the window's activity and the last frame's length
    // (which the main loop reports).
    static Settings currentSettings();
    static void setLastFrameSeconds(F32 seconds);

    void beginFrame();
    void endFrame();
    S32 adjustForFrameRate(RenderDetailTarget* shape, F32 distance, F32 scaleFactor,
                           const Settings& settings);
    S32 choosePartDetail(RenderDetailTarget* part, F32 distance, F32 scaleFactor,
                         const Settings& settings);
    bool applyDetail(RenderDetailTarget* shape);
    bool applyPartDetail(RenderDetailTarget* part);

    S32 qualityLevel() const { return mQualityLevel; }
    U32 frameNumber() const { return mFrameNumber; }
    U32 recordCount() const { return mRecords.size(); }
    U32 freeRecordCount() const { return mFreeRecords.size(); }

    // "$Pref::LOD::" preferences.
    F32 fpsThreshold = 15.0f;
    F32 modLow = 2.0f;
    F32 modMed = 1.5f;
    F32 modHigh = 1.0f;
    F32 lodAdjustment = 1.0f;

private:
    // The factor m of automatic mode, or of the manual setting.
    F32 updateQuality(const Settings& settings);
    void record(RenderDetailTarget* target, bool isPart, S32 detail, F32 adjustedDistance);
    bool apply(RenderDetailTarget* target, bool isPart);

    Clock mClock;
    U32 mFrameNumber = 0;
    bool mInFrame = false;
    U32 mLastSampleTick = 0;
    U32 mSamples = 0;
    F32 mRateSum = 0.0f;
    S32 mQualityLevel = QualityHigh;
    S32 mReportedLevel = -1;
    Vector<DetailRecord*> mRecords;
    Vector<DetailRecord*> mFreeRecords;
};
