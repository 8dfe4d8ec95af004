// The Terraformer's registers, noise, generators, filters, erosion and masks, driven through
// its script methods where the script's argument forms matter.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "editor/heightfield.h"
#include "editor/terraformNoise.h"
#include "editor/terraformer.h"

#include <cmath>
#include <set>
#include <string>

namespace {

class TerraformerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        eval("new Terraformer(TF);");
        mTf = dynamic_cast<Terraformer*>(Sim::lookupObject("TF"));
        ASSERT_NE(mTf, nullptr);
    }
    void TearDown() override {
        eval("TF.delete();");
        GuiTest::TearDown();
    }
    // Register r filled from f(x, y).
    template <class F> void fill(S32 r, F f) {
        Heightfield& field = *mTf->getRegister(r);
        for (U32 y = 0; y < field.size(); ++y) {
            for (U32 x = 0; x < field.size(); ++x) {
                field.at(x, y) = f(x, y);
            }
        }
    }
    F32 cell(S32 r, U32 x, U32 y) { return mTf->getRegister(r)->at(x, y); }
    bool same(S32 a, S32 b) {
        const Heightfield& first = *mTf->getRegister(a);
        const Heightfield& second = *mTf->getRegister(b);
        for (U32 i = 0; i < first.cellCount(); ++i) {
            if (first.at(i) != second.at(i)) {
                return false;
            }
        }
        return true;
    }
    F32 total(S32 r) {
        double sum = 0;
        const Heightfield& field = *mTf->getRegister(r);
        for (U32 i = 0; i < field.cellCount(); ++i) {
            sum += field.at(i);
        }
        return F32(sum);
    }

    Terraformer* mTf = nullptr;
};

} // namespace

TEST(Heightfield, NeighbourhoodsWrapAroundEveryEdge) {
    Heightfield field(0, 4);
    for (U32 i = 0; i < field.cellCount(); ++i) {
        field.at(i) = F32(i);
    }
    struct Case {
        U32 x, y;
        F32 expected[9];
    };
    const Case cases[] = {
        {0, 0, {15, 12, 13, 3, 0, 1, 7, 4, 5}},
        {3, 3, {10, 11, 8, 14, 15, 12, 2, 3, 0}},
        {1, 2, {4, 5, 6, 8, 9, 10, 12, 13, 14}},
        {3, 0, {14, 15, 12, 2, 3, 0, 6, 7, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        F32 block[Heightfield::NeighbourCount];
        field.block(c.x + c.y * 4, block);
        for (U32 k = 0; k < Heightfield::NeighbourCount; ++k) {
            EXPECT_EQ(block[k], c.expected[k]) << "neighbour " << k;
        }
    }
}

TEST(TerraformNoise, SeedingBuildsRepeatedTablesOnceForEachSeed) {
    TerraformNoise noise;
    // A first seed of 0 still builds the tables.
    noise.setSeed(0);
    std::set<S32> values;
    for (U32 i = 0; i < TerraformNoise::TableSize; ++i) {
        values.insert(noise.permutation(i));
        const Point2F& g = noise.gradient(i);
        EXPECT_NEAR(g.x * g.x + g.y * g.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(values.size(), TerraformNoise::TableSize);
    EXPECT_EQ(*values.begin(), 0);
    EXPECT_EQ(*values.rbegin(), 255);
    for (U32 i = 0; i < TerraformNoise::TableSize + 2; ++i) {
        EXPECT_EQ(noise.permutation(256 + i), noise.permutation(i));
        EXPECT_EQ(noise.gradient(256 + i).x, noise.gradient(i).x);
    }
    const S32 first = noise.permutation(7);
    noise.setSeed(0);
    EXPECT_EQ(noise.permutation(7), first);
    noise.setSeed(12345);
    bool changed = false;
    for (U32 i = 0; i < TerraformNoise::TableSize; ++i) {
        changed |= noise.permutation(i) != S32(i) && noise.permutation(i) != first;
    }
    EXPECT_TRUE(changed);
}

TEST(TerraformNoise, VanishesOnTheLatticeAndTilesOverItsPeriod) {
    TerraformNoise noise;
    noise.setSeed(99);
    for (S32 period : {1, 4, 16, 128}) {
        SCOPED_TRACE(period);
        for (F32 x : {0.25f, 1.5f, 3.75f}) {
            for (F32 y : {0.5f, 2.125f}) {
                EXPECT_FLOAT_EQ(noise.noise(x, y, period),
                                noise.noise(x + F32(period), y + F32(period), period));
            }
        }
        EXPECT_EQ(noise.noise(2.0f, 3.0f, period), 0.0f);
    }
    // Turbulence adds absolute values: never negative, and not flat.
    F32 lowest = 1e9f, highest = -1e9f;
    for (F32 t = 0.01f; t < 1.0f; t += 0.0137f) {
        const F32 value = noise.turbulence(t, 1.0f - t);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_GT(highest, lowest);
}

TEST_F(TerraformerTest, BlockSizesRoundUpToRegisterSizes) {
    struct Case {
        const char* size;
        U32 registerSize;
        S32 wrapMask;
    };
    const Case cases[] = {{"200", 256, 199}, {"256", 256, 255}, {"257", 512, 256},
                          {"64", 64, 63}, {"0", 4, 0}, {"100000", 4096, 4095}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        eval(std::string("TF.setTerrainInfo(") + c.size + ", 8, 100, 300, 0);");
        EXPECT_EQ(mTf->registerSize(), c.registerSize);
        EXPECT_EQ(mTf->wrapMask(), c.wrapMask);
    }
    // A register made at another size is made again, zeroed, at the current one.
    eval("TF.setTerrainInfo(64, 8, 100, 300, 0);");
    fill(1, [](U32, U32) { return 5.0f; });
    eval("TF.setTerrainInfo(128, 8, 100, 300, 0);");
    EXPECT_EQ(mTf->getRegister(1)->size(), 128u);
    EXPECT_EQ(total(1), 0.0f);
    EXPECT_GE(evalInt("return TF.generateSeed();"), 0);
}

TEST_F(TerraformerTest, FractalIntervalsAndDetailWordsAreHeldToTheirRanges) {
    eval("TF.setTerrainInfo(64, 8, 100, 300, 0);");
    struct Case {
        const char* script;
        S32 interval;
        S32 octaves;
    };
    const Case cases[] = {
        {"TF.fBm(1, 0, 0.5, \"Normal\", 7);", 1, 3},
        {"TF.fBm(1, 300, 0.5, \"Normal\", 7);", 128, 3},
        {"TF.fBm(1, 16, 0.5, \"very high\", 7);", 16, 5},
        {"TF.fBm(1, 16, 0.5, \"VERY LOW\", 7);", 16, 1},
        {"TF.fBm(1, 16, 0.5, \"bumpy\", 7);", 16, 3},
        {"TF.rigidMultiFractal(1, 16, 0.3, \"High\", 7);", 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        eval(c.script);
        if (std::string(c.script).find("rigid") != std::string::npos) {
            mTf->rigidMultiFractal(2, c.interval, 0.3f, c.octaves, 7);
        } else {
            mTf->fBm(2, c.interval, 0.5f, c.octaves, 7);
        }
        EXPECT_TRUE(same(1, 2));
    }
    // More octaves add detail: the registers differ.
    mTf->fBm(3, 16, 0.5f, 1, 7);
    mTf->fBm(4, 16, 0.5f, 5, 7);
    EXPECT_FALSE(same(3, 4));
}

TEST_F(TerraformerTest, OneOctaveOfRidgesStaysInItsRange) {
    eval("TF.setTerrainInfo(64, 8, 100, 300, 0); TF.rigidMultiFractal(3, 8, 0.5, \"Very Low\", 3);");
    F32 minimum, maximum;
    mTf->getRegister(3)->minMax(minimum, maximum);
    EXPECT_GE(minimum, -0.5f);
    EXPECT_LE(maximum, 0.05f + 1e-6f);
    EXPECT_LT(minimum, maximum);
}

TEST_F(TerraformerTest, GeneratorsFillTheWholeRegisterAndTile) {
    eval("TF.setTerrainInfo(64, 8, 100, 300, 0);");
    for (const char* script :
         {"TF.sinus(1, \"1 0.5 0.25\", 11);", "TF.canyon(1, 2, 0.5, 11);",
          "TF.fBm(1, 8, 0.7, \"High\", 11);"}) {
        SCOPED_TRACE(script);
        eval("TF.clearRegister(1);");
        eval(script);
        F32 minimum, maximum;
        mTf->getRegister(1)->minMax(minimum, maximum);
        EXPECT_LT(minimum, maximum);
        EXPECT_TRUE(std::isfinite(minimum) && std::isfinite(maximum));
    }
    // fBm over a whole period tiles: cell x = 0 continues cell x = N - 1 smoothly, so the
    // jump across the seam is like a jump inside.
    mTf->fBm(1, 4, 0.5f, 1, 5);
    const F32 seam = std::fabs(cell(1, 63, 10) - cell(1, 0, 10));
    const F32 inside = std::fabs(cell(1, 31, 10) - cell(1, 32, 10));
    EXPECT_LT(seam, 0.2f);
    EXPECT_LT(inside, 0.2f);
    // canyon ignores what the register held.
    fill(2, [](U32, U32) { return 9.0f; });
    mTf->canyon(2, 2, 0.5f, 11);
    eval("TF.canyon(1, 2, 0.5, 11);");
    EXPECT_TRUE(same(1, 2));
}

TEST_F(TerraformerTest, SmoothingSpreadsASpikeByItsFactor) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    struct Case {
        const char* method;
        const char* factor;
        const char* iterations;
        F32 spike, edge, corner;
    };
    const Case cases[] = {
        {"smooth", "1", "1", 0, 2, 1},
        {"smooth", "5", "1", 0, 2, 1},    // held to 1
        {"smooth", "0", "3", 12, 0, 0},   // nothing changes
        {"smooth", "1", "0", 12, 0, 0},   // a copy
        {"smooth", "0.5", "1", 6, 1, 0.5f},
        {"smoothRidges", "1", "1", 0, 2, 1},  // the spike and its ring are ridges
        {"smoothWater", "1", "1", 12, 2, 1},  // water level 0: only the floor is smoothed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.factor + " " + c.iterations);
        fill(1, [](U32 x, U32 y) { return x == 5 && y == 5 ? 12.0f : 0.0f; });
        eval(std::string("TF.") + c.method + "(1, 2, " + c.factor + ", " + c.iterations + ");");
        EXPECT_FLOAT_EQ(cell(2, 5, 5), c.spike);
        EXPECT_FLOAT_EQ(cell(2, 4, 5), c.edge);
        EXPECT_FLOAT_EQ(cell(2, 5, 6), c.edge);
        EXPECT_FLOAT_EQ(cell(2, 4, 4), c.corner);
        EXPECT_FLOAT_EQ(cell(2, 6, 6), c.corner);
        EXPECT_FLOAT_EQ(cell(2, 9, 9), 0.0f);
        EXPECT_FLOAT_EQ(cell(1, 5, 5), 12.0f) << "the source is left alone";
    }
    // In place across the wrapped corner: the spike at (0, 0) reaches (15, 15).
    fill(1, [](U32 x, U32 y) { return x == 0 && y == 0 ? 12.0f : 0.0f; });
    eval("TF.smooth(1, 1, 1, 1);");
    EXPECT_FLOAT_EQ(cell(1, 15, 15), 1.0f);
    EXPECT_FLOAT_EQ(cell(1, 0, 15), 2.0f);
}

TEST_F(TerraformerTest, ScalingAndCurvesMapTheSourceRange) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    fill(1, [](U32 x, U32) { return F32(x); });
    eval("TF.scale(1, 2, -1, 1);");
    EXPECT_FLOAT_EQ(cell(2, 0, 3), -1.0f);
    EXPECT_FLOAT_EQ(cell(2, 15, 3), 1.0f);
    EXPECT_NEAR(cell(2, 5, 3), -1.0f + 2.0f * 5.0f / 15.0f, 1e-6f);
    // A flat register stays flat at the new minimum instead of becoming undefined.
    fill(3, [](U32, U32) { return 4.0f; });
    eval("TF.scale(3, 4, 2, 9); TF.filter(3, 5, \"0 1\"); TF.blend(3, 3, 6, 0.5, \"add\");");
    for (S32 r : {4, 5, 6}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(std::isfinite(cell(r, 7, 7)));
    }
    EXPECT_FLOAT_EQ(cell(4, 7, 7), 2.0f);
    // The curve's value times the source maximum plus its minimum.
    fill(1, [](U32 x, U32) { return 10.0f + F32(x); });
    eval("TF.filter(1, 2, \"1 0\");");
    EXPECT_FLOAT_EQ(cell(2, 0, 0), 1.0f * 25.0f + 10.0f);
    EXPECT_FLOAT_EQ(cell(2, 15, 0), 0.0f * 25.0f + 10.0f);
}

TEST_F(TerraformerTest, BlendsWeighTheirSourcesAndPickTheOperation) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    // A in 0..15 by column, B in 0..15 by row; both become 0..N x their weight.
    fill(1, [](U32 x, U32) { return F32(x); });
    fill(2, [](U32, U32 y) { return F32(y); });
    const F32 l = 16.0f / 15.0f * 0.25f * 3.0f;  // column 3 of A
    const F32 m = 16.0f / 15.0f * 0.75f * 12.0f; // row 12 of B
    struct Case {
        const char* operation;
        F32 expected;
    };
    const Case cases[] = {{"add", l + m},      {"foo", l + m},         {"Subtract", l - m},
                          {"MAX", std::max(l, m)}, {"MIN", std::min(l, m)}, {"multiply", l * m}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        eval(std::string("TF.blend(1, 2, 3, 0.25, \"") + c.operation + "\");");
        EXPECT_NEAR(cell(3, 3, 12), c.expected, 1e-4f);
    }
}

TEST_F(TerraformerTest, TurbulenceMovesCellsWithinTheRegister) {
    eval("TF.setTerrainInfo(32, 8, 100, 300, 0);");
    fill(1, [](U32 x, U32 y) { return F32(x + 32 * y); });
    eval("TF.turbulence(1, 2, 0, 5); TF.turbulence(1, 3, 1, 0);");
    EXPECT_TRUE(same(1, 2));
    EXPECT_TRUE(same(1, 3));
    mTf->getRegister(4)->copyFrom(*mTf->getRegister(1));
    eval("TF.turbulence(1, 2, 1, 3); TF.turbulence(4, 4, 1, 3);");
    EXPECT_FALSE(same(1, 2));
    // Working in place gives what a separate destination gets.
    EXPECT_TRUE(same(2, 4));
    // Every value taken is a source value within the radius.
    for (U32 i = 0; i < 32 * 32; ++i) {
        const S32 value = S32(mTf->getRegister(2)->at(i));
        const S32 dx = std::abs(value % 32 - S32(i % 32));
        const S32 dy = std::abs(value / 32 - S32(i / 32));
        EXPECT_TRUE(std::min(dx, 32 - dx) <= 3 && std::min(dy, 32 - dy) <= 3) << i;
    }
}

TEST_F(TerraformerTest, HydraulicErosionMovesMaterialDownTheDiagonals) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    // A spike halfway up the range (the maximum sits at (1, 1)) on a flat floor.
    fill(1, [](U32 x, U32 y) { return x == 8 && y == 8 ? 5.0f : x == 1 && y == 1 ? 10.0f : 0.0f; });
    eval("TF.erodeHydraulic(1, 2, 0, \"0 1\");");
    EXPECT_TRUE(same(1, 2));
    eval("TF.erodeHydraulic(1, 2, 1, \"0 1\");");
    EXPECT_NEAR(total(2), total(1), 1e-4f);
    // It sends drop x (1 - half) x 0.1 to the first lower diagonal of the row below, which
    // wins over the row above; the maximum keeps everything.
    EXPECT_FLOAT_EQ(cell(2, 8, 8), 4.75f);
    EXPECT_FLOAT_EQ(cell(2, 7, 9), 0.25f);
    EXPECT_EQ(cell(2, 9, 9), 0.0f);
    EXPECT_EQ(cell(2, 7, 7) + cell(2, 9, 7), 0.0f);
    EXPECT_EQ(cell(2, 1, 1), 10.0f);
    EXPECT_EQ(cell(2, 8, 9), 0.0f) << "edge neighbours receive nothing";
}

TEST_F(TerraformerTest, ThermalErosionMovesOnlySlopesAboveTheTalus) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    fill(1, [](U32 x, U32 y) { return x == 8 && y == 8 ? 1.0f : 0.0f; });
    // Slope 89 over 8-metre squares and a 300-metre range: the talus is 1.5 ranges.
    eval("TF.erodeThermal(1, 2, 89, 0, 5);");
    EXPECT_TRUE(same(1, 2));
    eval("TF.erodeThermal(1, 2, 0, 0, 0);");
    EXPECT_TRUE(same(1, 2));
    // A flat slope moves a tenth of each excess to the four diagonals; nothing is lost
    // without material loss, and all of the moved share is lost at 100.
    eval("TF.erodeThermal(1, 2, 0, 0, 1); TF.erodeThermal(1, 3, 0, 100, 1);");
    EXPECT_FLOAT_EQ(cell(2, 8, 8), 0.6f);
    EXPECT_FLOAT_EQ(cell(2, 7, 7), 0.1f);
    EXPECT_FLOAT_EQ(cell(2, 8, 7), 0.0f);
    EXPECT_NEAR(total(2), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cell(3, 9, 9), 0.0f);
    EXPECT_NEAR(total(3), 0.6f, 1e-5f);
}

TEST_F(TerraformerTest, MasksEndInTheUnitRange) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0.25);");
    fill(1, [](U32 x, U32) { return F32(x) * 10.0f; });
    fill(9, [](U32, U32 y) { return y < 8 ? 1.0f : 0.0f; });
    eval("TF.maskWater(1, 2, 0, 0); TF.maskHeight(1, 3, \"0 1\", 1, 9);");
    EXPECT_EQ(cell(2, 3, 0), 1.0f);  // 3 / 15 is under a quarter
    EXPECT_EQ(cell(2, 4, 0), 0.0f);
    EXPECT_NEAR(cell(3, 5, 2), 5.0f / 15.0f, 1e-5f);
    EXPECT_EQ(cell(3, 5, 12), 0.0f) << "masked out";
    // Slopes: a flat register samples the curve at 0, a steep ramp near 1.
    fill(4, [](U32, U32) { return 3.0f; });
    eval("TF.maskSlope(4, 5, \"0.25 1\", 0, 0);");
    EXPECT_FLOAT_EQ(cell(5, 6, 6), 0.25f);
    eval("TF.maskSlope(1, 6, \"0 1\", 0, 0);");
    // One column step is 20 m of 300 over 15 steps... against 8-metre squares.
    const F32 s = std::atan2(10.0f * 300.0f / 150.0f, 8.0f) * 2.0f / 3.14159265f;
    EXPECT_NEAR(cell(6, 6, 6), std::pow(s, 1.5f), 1e-3f);
    eval("TF.maskFBm(7, 4, 0.5, 3, \"0 1\", 0, 0);");
    F32 minimum, maximum;
    mTf->getRegister(7)->minMax(minimum, maximum);
    EXPECT_NEAR(minimum, 0.0f, 1e-5f);
    EXPECT_NEAR(maximum, 1.0f, 1e-5f);
}

TEST_F(TerraformerTest, MergedMasksAreTheProductOfTheirRegisters) {
    eval("TF.setTerrainInfo(16, 8, 100, 300, 0);");
    fill(1, [](U32, U32) { return 0.5f; });
    fill(2, [](U32 x, U32) { return F32(x) / 15.0f; });
    fill(3, [](U32, U32) { return 7.0f; });
    struct Case {
        const char* list;
        F32 expected;
    };
    const Case cases[] = {{"", 0.0f}, {"2", 1.0f}, {"1 2", 0.5f}, {" 1  2.9 1 ", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        eval(std::string("TF.mergeMasks(\"") + c.list + "\", 3);");
        EXPECT_FLOAT_EQ(cell(3, 15, 4), c.expected);
    }
}
