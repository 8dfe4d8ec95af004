// The recorded-GL fixture of the interior pass tests: strips of surfaces on one floor plane,
// readied for drawing, with draw calls, glBegin and texture-unit switches recorded into
// gCalls; the GL tables, capabilities and preferences are restored after each test.
#pragma once

#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern std::vector<std::string> gCalls;

// One zone (the outside) on the floor plane z = 0 holding surfaces of the given winding
// counts, all strips along x on that plane.
std::unique_ptr<Interior> floorStrips(const std::vector<U32>& counts);

class InteriorRenderPassTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The strips, readied for drawing.
    Interior& level(const std::vector<U32>& counts);
    // Prepares the level from above the floor and draws it.
    static void draw(Interior& level, const Vector<ColorI>& colors = Vector<ColorI>(),
                     MaterialList* materials = nullptr, S32 instanceLightMapHandle = 0);
    static std::vector<std::string> draws();

    GLEntryTable mSavedEntries;
    GLCapabilities mSavedCapabilities;
    InteriorPreferences mSavedPreferences;
    std::vector<std::unique_ptr<Interior>> mLevels;
};
