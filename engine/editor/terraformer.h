// Terraformer: the script object that builds terrain heightfields procedurally in numbered
// registers. Script calls generate noise into a register, reshape it with filters, erosion
// and blends, derive 0..1 masks from it, and write it into the terrain, into pictures or
// raw height files, or into a preview control.
//
// Files: terraformer.cpp (registers, settings, generators), terraformerFilters.cpp
// (filters, erosion, blends, masks), terraformerOutput.cpp (terrain, files, camera,
// previews), terraformerMethods.cpp (script methods).
#pragma once

#include "console/simObject.h"
#include "editor/heightfield.h"
#include "editor/terraformNoise.h"
#include "math/mRandom.h"

#include <memory>
#include <vector>

class FilterCurve;
class GBitmap;

class Terraformer : public SimObject {
public:
    DECLARE_CONOBJECT(Terraformer, SimObject);

    // Registers are held to this size, so a script cannot ask for an enormous grid.
    static constexpr S32 MaxBlockSize = 4096;
    static constexpr U32 MinRegisterSize = 4;
    static constexpr U32 ScratchCount = 4;

    Terraformer();
    ~Terraformer() override;

    // ---- Settings ----
    void setTerrainInfo(S32 blockSize, F32 tileSize, F32 baseHeight, F32 heightRange,
                        F32 waterLevel);
    void setShift(F32 x, F32 y) {
        mShiftX = x;
        mShiftY = y;
    }
    S32 blockSize() const { return mBlockSize; }
    U32 registerSize() const { return mSize; }
    S32 wrapMask() const { return mWrapMask; }
    // A seed from the accumulated simulation time.
    static S32 generateSeed();

    // The register of that number, made (zeroed) on first use or when the register size
    // changed since it was made.
    Heightfield* getRegister(S32 number);
    Heightfield* getScratch(U32 number);
    void clearRegister(S32 number);

    // ---- Generators ----
    // detail: "Very Low" .. "Very High", 1..5 octaves; any other text 3.
    static S32 octavesForDetail(const char* detail);
    void fBm(S32 r, S32 interval, F32 roughness, S32 octaves, S32 seed);
    void rigidMultiFractal(S32 r, S32 interval, F32 roughness, S32 octaves, S32 seed);
    void sinus(S32 r, const FilterCurve& curve, S32 seed);
    void canyon(S32 r, F32 frequency, F32 factor, S32 seed);

    // ---- Filters (terraformerFilters.cpp) ----
    void scale(S32 src, S32 dst, F32 newMin, F32 newMax);
    enum class SmoothKind { All, Water, Ridges };
    void smooth(S32 src, S32 dst, F32 factor, S32 iterations, SmoothKind kind);
    void filter(S32 src, S32 dst, const FilterCurve& curve);
    void blend(S32 a, S32 b, S32 dst, F32 factor, const char* operation);
    void turbulence(S32 src, S32 dst, F32 factor, F32 radius);
    void erodeHydraulic(S32 src, S32 dst, S32 iterations);
    void erodeThermal(S32 src, S32 dst, F32 slope, F32 materialLoss, S32 iterations);
    // Masks end in 0..1; with a mask register they are multiplied by it cell by cell.
    void maskFBm(S32 dst, S32 interval, F32 roughness, S32 seed, const FilterCurve& curve,
                 bool useMask, S32 mask);
    void maskHeight(S32 src, S32 dst, const FilterCurve& curve, bool useMask, S32 mask);
    void maskSlope(S32 src, S32 dst, const FilterCurve& curve, bool useMask, S32 mask);
    void maskWater(S32 src, S32 dst, bool useMask, S32 mask);
    void mergeMasks(const char* registers, S32 dst);
    // Register numbers separated by blanks, each read as a number and truncated.
    static std::vector<S32> registerList(const char* text);

    // ---- Output (terraformerOutput.cpp) ----
    // Writes the register into the heights of "Terrain"; false without it.
    bool setTerrain(S32 r);
    void terrainData(S32 r);
    void terrainFile(S32 r, const char* name);
    bool setMaterials(const char* registers, const char* materials);
    bool saveGreyscale(S32 r, const char* fileName);
    bool loadGreyscale(S32 r, const char* fileName);
    // The register from a picture's first three bytes a pixel, bottom row first; false,
    // with the register unchanged, for a picture smaller than the register or not RGB.
    bool readGreyscale(S32 r, const GBitmap& image);
    void saveHeightField(S32 r, const char* fileName);
    // The camera (the control object of the local client's server-side connection).
    bool getCameraPosition(Point3F& position) const;
    void setCameraPosition(F32 x, F32 y, F32 z);
    // Shows the register in the named GuiTerrPreviewCtrl; shaded picks the water/land colours.
    void preview(const char* controlName, S32 r, bool shaded);

    // Pictures of a register, N x N RGB with the top row showing register row N - 1.
    GBitmap* greyscaleBitmap(S32 r);
    GBitmap* shadedBitmap(S32 r);

private:
    // The cells of the source's range rescaled to lo..hi into the destination; a flat source
    // gives lo everywhere.
    void scaleInto(const Heightfield& src, Heightfield& dst, F32 lo, F32 hi);
    void applyMask(Heightfield& dst, bool useMask, S32 mask);
    // fBm into a register with the octave count already held to 1..5.
    void fractalSum(Heightfield& r, S32 interval, F32 roughness, S32 octaves);
    void writeTestImage(const std::vector<Heightfield*>& registers,
                        const std::vector<const char*>& names);

    S32 mBlockSize = 256;
    U32 mSize = 256;
    S32 mWrapMask = 255;
    F32 mTileSize = 8.0f;
    F32 mBaseHeight = 100.0f;
    F32 mHeightRange = 300.0f;
    F32 mWaterLevel = 0.0f;
    F32 mShiftX = 0.0f;
    F32 mShiftY = 0.0f;
    std::vector<std::unique_ptr<Heightfield>> mRegisters;
    std::vector<std::unique_ptr<Heightfield>> mScratch;
    MRandomR250 mRandom{0};
    TerraformNoise mNoise;
};
