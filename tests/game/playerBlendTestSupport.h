// For the bone-blend tests: avatars on a shape with the female genre's "fhnod" (1.5 s) and
// only the neutral genre's "fnsmile" (0.5 s), script calls on them and a slot configuration.
#pragma once

#include "playerTestSupport.h"

#include <string>
#include <utility>

class PlayerBlendSlotTest : public PlayerTest {
protected:
    // A server avatar, or a client-side one, female and of the "h" genre.
    Player* makeBlendPlayer(bool ghost = false) {
        if (!mBlendData) {
            ShapeFiles::ShapeDescription shape = avatarShape();
            for (const auto& [name, seconds] : {std::pair{"fhnod", 1.5f}, {"fnsmile", 0.5f}}) {
                TSShape::Sequence sequence = ShapeFiles::sequence(ShapeFiles::addName(shape, name));
                sequence.duration = seconds;
                shape.sequences.push_back(sequence);
            }
            ShapeTestFiles::writeShape(mWorking, "shapes/blend.dts", shape);
            mBlendData = new PlayerData;
            mBlendData->shapeFile = internString("shapes/blend.dts");
            EXPECT_TRUE(mBlendData->assignDataBlockId() && mBlendData->addToSim());
            mObjects.emplace_back(mBlendData);
            char error[256] = {};
            EXPECT_TRUE(mBlendData->preloadResources(true, error, sizeof(error))) << error;
        }
        Player* player = ghost ? makeClientPlayer() : makeServerPlayer();
        EXPECT_TRUE(player->setDataBlock(mBlendData));
        EXPECT_EQ(player->genderLetter(), 'f');
        EXPECT_EQ(player->genreLetter(), 'h');
        player->clearDirtyBits(~0u);
        return player;
    }
    // Slot, base name, flavour, defaultPosition, attackTime 0.1, decayTime 0.9, attackRate 2,
    // decayRate 3, isReplacement, holdPosition 0.75.
    static std::string configure(S32 slot, const char* base, const char* flavor = "1",
                                 const char* defaultPosition = "0.25",
                                 const char* replacement = "0") {
        return "configBoneBlendAnimation(" + std::to_string(slot) + ", \"" + base + "\", " +
               flavor + ", " + defaultPosition + ", 0.1, 0.9, 2, 3, " + replacement + ", 0.75)";
    }
    PlayerData* mBlendData = nullptr;
};
