// Avatar animation speed: the action update (end of actions, speed matching) and the idle
// and move-animation choice of 500 registered server avatars on a shape with the move table
// and the twelve idles.
#include "console/consoleObject.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/player.h"
#include "game/playerData.h"
#include "sim/taggedStringTable.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr U32 AvatarCount = 500;


// Builds the bytes of a skeleton shape and adds twenty named sequences: the eight listed here and
// the twelve idles from the loop below.
std::string avatarShapeFile() {
    ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape();
    std::vector<std::string> names = {"root", "back", "side", "fall", "jump", "standjump",
                                      "land", "look"};
    // Three rows of four letters give idl1a to idl1d, idl2a to idl2d and idl3a to idl3d.
    for (char row = '1'; row <= '3'; ++row) {
        for (char letter = 'a'; letter <= 'd'; ++letter) {
            names.push_back(std::string("idl") + row + letter);
        }
    }
    for (const std::string& name : names) {
        // The name is added to the shape first, because the sequence refers to it by what addName
        // returns.
        shape.sequences.push_back(ShapeFiles::sequence(ShapeFiles::addName(shape, name)));
    }
    return ShapeFiles::buildShapeFile(shape);
}

// 500 avatars on one datablock, in a temporary folder for the shape's file.
class Avatars {
public:
    Avatars() {
        startObjectModel();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and not a literal.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "playerbench-XXXXXX").string();
        mRoot = mkdtemp(pattern.data());
        // Kept so the destructor can go back: the working folder belongs to the whole process, and
        // other benchmarks run in it too.
        mPrevious = std::filesystem::current_path();
        // From here on the relative path shapes/avatar.dts means the file in the temporary folder,
        // for the writing below as well as for the resource manager.
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("shapes");
        if (FILE* out = std::fopen("shapes/avatar.dts", "wb")) {
            const std::string bytes = avatarShapeFile();
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        ResManager::create(false);
        // The loader for .dts is registered before the file is added and before preloadResources
        // asks for the shape.
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ResManager::get()->addFile("shapes/avatar.dts");
        mData = new PlayerData;
        mData->shapeFile = internString("shapes/avatar.dts");
        mData->assignDataBlockId();
        mData->addToSim();
        char error[256] = {};
        // A failed preload is only reported on stderr; the setup carries on and the benchmark
        // still runs, so look there first when the figures seem odd.
        if (!mData->preloadResources(true, error, sizeof(error))) {
            std::fprintf(stderr, "playerAnimationBench: %s\n", error);
        }
        for (U32 i = 0; i < AvatarCount; ++i) {
            Player* player = new Player;
            // The datablock is set before the avatar is registered, so it is already there when
            // addToSim runs.
            player->setDataBlock(mData);
            player->addToSim();
            // Even-numbered avatars cycle their idles and odd ones don't, so both settings are
            // measured with 250 avatars each.
            player->setCycleIdles(i % 2 == 0);
            mPlayers.push_back(player);
        }
    }
    // Takes things down against the order of use: avatars before their shared datablock, then the
    // resource manager, and the working folder is restored before the temporary one is removed.
    ~Avatars() {
        for (Player* player : mPlayers) {
            player->deleteSelf();
        }
        mData->deleteSelf();
        ResManager::destroy();
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mRoot);
    }
    const std::vector<Player*>& players() const { return mPlayers; }
    // Finds an action's index in the datablock's list by its exact name; a name that isn't listed
    // gives Player::NoAnimation.
    S32 action(const char* name) const {
        for (U32 i = 0; i < mData->actionCount; ++i) {
            if (std::string(mData->actionList[i].name) == name) {
                return S32(i);
            }
        }
        return Player::NoAnimation;
    }

private:
    std::string mRoot;
    std::filesystem::path mPrevious;
    PlayerData* mData = nullptr;
    std::vector<Player*> mPlayers;
};

void BM_PlayerUpdateActionThread(benchmark::State& state) {
    // Setup and teardown lie outside the timed loop, so building 500 avatars doesn't count towards
    // the result.
    Avatars avatars;
    // Half wait for their action's end; the others end it after the delay and choose an
    // idle every update from then on.
    const S32 wave = avatars.action("wave");
    bool wait = true;
    for (Player* player : avatars.players()) {
        player->setActionThread(wave, true, false, wait, false, true, -1.0f, -1.0f);
        // Alternates the flag from one avatar to the next, giving an even split of 250 and 250.
        wait = !wait;
    }
    for (auto _ : state) {
        for (Player* player : avatars.players()) {
            player->updateActionThread();
        }
    }
    // Reports avatars updated, 500 for each iteration, so the rate reads as avatars per second.
    state.SetItemsProcessed(state.iterations() * S64(avatars.players().size()));
}
BENCHMARK(BM_PlayerUpdateActionThread);

void BM_PlayerPickIdleAnimation(benchmark::State& state) {
    Avatars avatars;
    for (auto _ : state) {
        for (Player* player : avatars.players()) {
            // Calls the choice directly, apart from the action update that
            // BM_PlayerUpdateActionThread measures.
            player->pickIdleAnimation();
        }
    }
    state.SetItemsProcessed(state.iterations() * S64(avatars.players().size()));
}
BENCHMARK(BM_PlayerPickIdleAnimation);

} // namespace
