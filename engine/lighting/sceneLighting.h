// SceneLighting: the mission lighting pass. It gathers the mission's lights and the
// interiors and terrains to light, reads the lighting cache file when it still matches, and
// otherwise lights the objects in small steps driven by simulation events, saves the cache,
// calls the script callback and deletes itself. The per-object work is done by proxies
// (ObjectProxy); the interior and terrain libraries supply theirs through Environment,
// since they sit above this one.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "math/mColor.h"
#include "platform/types.h"
#include "sim/sceneObject.h"

#include <memory>
#include <vector>

class GBitmap;
class SimGroup;
class Stream;
struct LightDescription;

class SceneLighting : public SimObject {
public:
    DECLARE_CONOBJECT(SceneLighting, SimObject);

    // Mode flags of lightScene.
    enum Mode : U32 {
        ForceAlways = 1,   // relight; neither load the cache nor test that it can be written
        ForceWritable = 2, // relight without loading the cache
        LoadOnly = 4,      // load the cache, never relight
    };
    // A relight asked for by the interior light maps once textures are back.
    static constexpr U32 RelightAfterResurrect = LoadOnly;

    // The in-memory form of the lighting cache file: a mission chunk, then one chunk per
    // lit object in lighting order. Integers are 32-bit little-endian.
    class PersistInfo {
    public:
        static constexpr U32 FileVersion = 17;
        // The terrain light map's side, in texels.
        static constexpr U32 TerrainLightMapSize = 512;

        class PersistChunk {
        public:
            enum Type : U32 {
                MissionChunkType = 0,
                InteriorChunkType = 1,
                TerrainChunkType = 2,
            };
            explicit PersistChunk(U32 type) : chunkType(type) {}
            virtual ~PersistChunk() = default;
            // The crc only; the kinds call it first, then handle their body.
            virtual bool read(Stream& stream);
            virtual bool write(Stream& stream);

            U32 chunkType;
            U32 crc = 0;
        };

        class MissionChunk : public PersistChunk {
        public:
            MissionChunk() : PersistChunk(MissionChunkType) {}
        };

        // Lit light maps (as differences from the interior's base maps) and vertex colours.
        class InteriorChunk : public PersistChunk {
        public:
            InteriorChunk();
            ~InteriorChunk() override;
            bool read(Stream& stream) override;
            bool write(Stream& stream) override;

            // A lit light map as stored: per byte (lit - base) modulo 256, 24-bit RGB, the
            // base map's size. Null when the two maps differ in form.
            static GBitmap* makeDifferenceMap(const GBitmap& lit, const GBitmap& base);
            // The reverse: base plus difference, per byte modulo 256, into lit (which has
            // the base map's form); false when the forms differ.
            static bool applyDifferenceMap(const GBitmap& difference, const GBitmap& base,
                                           GBitmap& lit);

            Vector<U32> mapsPerLevel; // stored light maps of each detail level
            Vector<U32> mapIndex;     // per stored map, its index in its level
            // Per stored map, its picture (24-bit RGB difference from the base map).
            std::vector<std::unique_ptr<GBitmap>> maps;
            bool hasAlarm = false;
            Vector<U32> colorsPerLevel;  // vertex colours of each detail level
            Vector<ColorI> normalColors; // level after level
            Vector<ColorI> alarmColors;  // level after level, only with hasAlarm

        private:
            bool readLightMaps(Stream& stream, U32 sectionEnd);
            bool readColorBlock(Stream& stream, U32 deflatedSize);
            bool readColors(Stream& stream);
            bool writeColorBlock(Stream& stream) const;
        };

        // The terrain's 512 x 512 16-bit light map (bit 0 set, red bits 1-5, green 6-10,
        // blue 11-15).
        class TerrainChunk : public PersistChunk {
        public:
            TerrainChunk();
            bool read(Stream& stream) override;
            bool write(Stream& stream) override;

            std::unique_ptr<U16[]> lightMap; // TerrainLightMapSize squared texels
        };

        bool read(Stream& stream);
        bool write(Stream& stream);

        std::vector<std::unique_ptr<PersistChunk>> chunks;
    };

    // The per-object worker of the pass. The virtual operations keep this order.
    class ObjectProxy {
    public:
        explicit ObjectProxy(SceneObject* object);
        virtual ~ObjectProxy();
        ObjectProxy(const ObjectProxy&) = delete;
        ObjectProxy& operator=(const ObjectProxy&) = delete;

        virtual bool loadResources() { return true; }
        // Prepares buffers before the first light.
        virtual void init() {}
        // Whether the object takes part in this light.
        virtual bool prepareLight(LightDescription* light) { return false; }
        // Adds the light's contribution.
        virtual void light(LightDescription* light) {}
        virtual void finishLight(bool lastLight) {}
        // The validation word of the object's resource; 0 when it cannot be computed.
        virtual U32 resourceCRC() { return 0; }
        // Take (load) or give (save) the chunk's crc, then apply or fill the body of an
        // interior or terrain chunk through the environment.
        virtual bool loadFromChunk(PersistInfo::PersistChunk* chunk);
        virtual bool saveToChunk(PersistInfo::PersistChunk* chunk);

        // Null once the object is deleted.
        SceneObject* getObject() const { return mObject.getObject(); }

        SimObjectPtr<SceneObject> mObject;
        U32 mChunkCRC = 0; // the validation word
    };

    // The proxies of interiors and terrain blocks, defined with those objects.
    class InteriorProxy;
    class TerrainProxy;

    // What the libraries above this one supply; unset entries do nothing (or, for the
    // factories, light nothing of that kind).
    struct Environment {
        // Proxies for an interior instance (type bit 0x8) and a terrain block (0x4).
        ObjectProxy* (*createInteriorProxy)(SceneObject* object) = nullptr;
        ObjectProxy* (*createTerrainProxy)(SceneObject* object) = nullptr;
        // The connection to the server when it is a game connection: its group and the
        // mission CRC the server sent. False without one.
        bool (*gameConnection)(SimGroup** group, U32* missionCRC) = nullptr;
        // Repaints the canvas so the progress shows.
        void (*repaintCanvas)() = nullptr;
        // The bodies of interior and terrain chunks: filled from the object when saving,
        // applied to it when loading. Without them such a chunk neither saves nor loads.
        bool (*saveInteriorChunk)(SceneObject* object, PersistInfo::InteriorChunk& chunk) = nullptr;
        bool (*loadInteriorChunk)(SceneObject* object, PersistInfo::InteriorChunk& chunk) = nullptr;
        bool (*saveTerrainChunk)(SceneObject* object, PersistInfo::TerrainChunk& chunk) = nullptr;
        bool (*loadTerrainChunk)(SceneObject* object, PersistInfo::TerrainChunk& chunk) = nullptr;
        // The interior light-map manager's part.
        void (*purgeGLTextures)() = nullptr;
        void (*clearLitLightMaps)(SceneObject* interior) = nullptr;
        void (*destroyTextures)() = nullptr;
        void (*downloadGLTextures)() = nullptr;
        void (*destroyBitmaps)() = nullptr;
    };
    static Environment& environment();

    // Counters of the add-on's light-map code, reset at the start of its stage and logged
    // at its end.
    struct Statistics {
        S32 interiorLexelCount = 0;
        F32 interiorLexelTime = 0.0f;
        S32 interiorObjectCount = 0;
        S32 interiorObjectIncludedCount = 0;
        S32 interiorObjectIlluminationCount = 0;
        S32 interiorSurfaceIncludedCount = 0;
        S32 interiorSurfaceIlluminationCount = 0;
        S32 interiorSurfaceIlluminatedCount = 0;
        S32 interiorOccluderCount = 0;
        S32 terrainLexelCount = 0;
        F32 terrainLexelTime = 0.0f;
    };
    static Statistics smStatistics;

    SceneLighting();
    ~SceneLighting() override;

    // Starts a lighting pass that calls the script function callback (empty or null: no
    // call) when done. True while the pass runs; false when the cache was loaded or the
    // pass did not start.
    static bool lightScene(const char* callback, U32 flags);
    // True while a lighting pass is under way; the 3-D views draw nothing meanwhile.
    static bool isLighting() { return smLighting != nullptr; }
    // The running pass, null when none; the proxies read its current objects.
    static SceneLighting* running() { return smLighting; }

    // The cache: saves the proxies' results to the path, or applies a matching file.
    bool persist(const char* path);
    bool loadCacheFile(const char* path);

    // The states of a step (kvSceneLightingProcessEvent).
    enum Step : U32 {
        StepFinish = 1,
        StepAddOnStart = 2,
        StepAddOnObject = 3,
        StepAddOnObjectDone = 4,
        StepAddOnLights = 5,
        StepStart = 0,
        StepStockStart = 6,
        StepStockLight = 7,
        StepStockLightDone = 8,
        StepStockObject = 9,
    };
    // The add-on's stage lights one object for at most this long per step.
    static constexpr U32 AddOnStepBudgetMs = 500;
    // Runs one step and posts the next one.
    void processStep(U32 state, S32 lightIndex, S32 objectIndex);

    // The cache path for "$Client::MissionFile"; false when it does not fit.
    static bool buildLightingFileName(char* out, U32 size);
    // 17 exclusive-or the mission CRC taken at the last start (all bits until the first).
    static U32 missionChunkCRC();
    // "$pref::Interior::VertexLighting" when the running (or last) pass was created.
    static bool vertexLightingAtStart() { return smVertexLightingAtStart; }
    static F32 lightingProgress() { return smLightingProgress; }

    // The lit objects in lighting order (owned).
    std::vector<ObjectProxy*> mProxies;
    // The proxies taking part in the current light or in the add-on stage.
    Vector<ObjectProxy*> mCurrentObjects;
    Vector<LightDescription*> mLights;
    U32 mPassStart = 0;   // ms ticks
    U32 mObjectStart = 0; // ms ticks
    char mLightingFile[1024] = {};

private:
    // Gathers lights and objects, tries the cache and posts the first step; false when
    // the pass is complete already or cannot run.
    bool light(U32 flags);
    bool gatherProxies();
    void postStep(U32 state, S32 lightIndex, S32 objectIndex);
    void stepStockLight(S32 lightIndex);
    void stepStockObject(S32 lightIndex, S32 objectIndex);
    void stepAddOnStart();
    void stepAddOnObject(S32 objectIndex);
    void stepAddOnLights(S32 lightIndex, S32 objectIndex);
    void stepAddOnObjectDone(S32 objectIndex);
    // Whether the cache file can be created, leaving a file that exists as it is.
    static bool canWriteCacheFile(const char* path);
    // The mission chunk, then a chunk per proxy filled by it.
    bool fillPersistInfo(PersistInfo& info);
    void setProgress(U32 done, U32 total, F32 base);
    void logObjectLine(const char* indent, U32 index, U32 count, ObjectProxy* proxy);
    void logStatistics();
    // The end of a pass, lit or not: the light-map textures, then the callback.
    void completeLighting();
    void finishLighting();
    void endPass();

    static SceneLighting* smLighting;
    static char smCallback[256];
    static U32 smMissionCRC;
    static bool smVertexLightingAtStart;
    static F32 smLightingProgress;
    static bool smVariablesBound;
};
