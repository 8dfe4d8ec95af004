// Fuzz target: texts arriving from the wardrobe scripts (sku lists, pair lists, player ids,
// masks, names) as the arguments of the catalogue manager's and the roles' script calls.
// The first byte picks the call; the rest, split at line ends, gives its arguments.
// Seeds: one input per call with ordinary lists.
#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/roles.h"
#include "game/skuItem.h"
#include "game/skuManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Call {
    const char* name;
    // Script arguments only; the name and a method's extra slot in argv are not counted.
    U32 arguments;
    bool global; // a global function, else a manager method
};

// The position in this table is the first byte of an input, so inserting or reordering entries
// changes which call existing inputs reach, and the literal index in the last seed.
const Call Calls[] = {
    {"overlaySkus", 2, false},         {"getSkuDrwrs", 1, false},
    {"filterSkusType", 2, false},      {"filterSkusDrwr", 2, false},
    {"filterSkusGender", 2, false},    {"filterSkusRoles", 3, false},
    {"filterSkusBrand", 2, false},     {"skusHaveBrands", 2, false},
    {"filterSkusForBody", 1, false},   {"filterSkusForClothing", 1, false},
    {"filterSkusBornWith", 2, false},  {"filterSkusRespekt", 3, false},
    {"filterSkusNonZeroManufactured", 1, false},
    {"filterSkusWearable", 2, false},  {"filterSkusAuthor", 2, false},
    {"filterPlayersWithSku", 2, false}, {"filterPlayersWithAllSkus", 2, false},
    {"filterPlayersWithAnySkus", 2, false}, {"sortSkusBySkuOrder", 1, false},
    {"skuListHasDrawer", 2, false},    {"getSkusGender", 2, false},
    {"findByTexture", 1, false},       {"isBodySku", 1, false},
    {"isWearable", 1, false},          {"findBySku", 1, false},
    {"rolesGetStrings", 1, true},      {"rolesPermissionCheck", 2, true},
    {"rolesPermissionGet", 1, true},   {"roleGet", 1, true},
};
constexpr U32 CallCount = sizeof(Calls) / sizeof(Calls[0]);

// The roles and a small catalogue, made once.
SkuManager* catalogue() {
    // The initializer runs on the first call only, so all inputs share one manager and its items.
    static SkuManager* manager = [] {
        FuzzSandbox::start();
        Roles::addBuiltinPermissions();
        SkuManager::create();
        SkuManager* made = SkuManager::instance();
        // Two drawers differ only in case. The loop gives the items sku numbers 10, 20, 30 and 40
        // and role masks 0, 0x1000, 0x2000 and 0x3000, which the seed lists and the mask seed pick
        // up.
        const char* drawers[] = {"hair", "tops", "Tops", "shoes"};
        for (S32 i = 0; i < 4; ++i) {
            SkuItem* item = new SkuItem;
            item->mSkuNumber = 10 * (i + 1);
            item->mDrwrName = internString(drawers[i]);
            item->mRolesMask = U32(i) << 12;
            item->addToSim();
            made->addObject(static_cast<SimObject*>(item));
            item->setTextureNames("a b");
        }
        made->addBodyDrawer(internString("hair"));
        made->addOutfitDrawer(internString("tops"));
        return made;
    }();
    return manager;
}

// The reverse of the splitting in the fuzz entry: the call's index as one byte, then the arguments
// joined by line ends, with none before the first.
std::string input(U32 call, const std::vector<std::string>& arguments) {
    std::string text(1, char(call));
    for (U32 i = 0; i < arguments.size(); ++i) {
        text += (i ? "\n" : "") + arguments[i];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SkuManager* manager = catalogue();
    if (size == 0 || !manager) {
        return 0;
    }
    // The remainder lets any byte pick a call: with 29 entries, byte 30 picks entry 1.
    const Call& call = Calls[data[0] % CallCount];
    // Sized up front, so a short input leaves the remaining arguments as empty strings and the
    // call still gets its full count.
    std::vector<std::string> pieces(call.arguments);
    U32 piece = 0;
    for (size_t at = 1; at < size; ++at) {
        // Once the last argument is reached, line ends become part of it: for two arguments,
        // "a\nb\nc" gives "a" and "b\nc".
        if (data[at] == '\n' && piece + 1 < call.arguments) {
            ++piece;
        } else if (data[at] != '\0') {
            // Zero bytes are dropped because the arguments are passed as C strings, which would
            // end there.
            pieces[piece] += char(data[at]);
        }
    }
    std::vector<const char*> argv = {call.name};
    if (!call.global) {
        // A method call has one more slot between its name and its arguments, so overlaySkus gets
        // four entries where a global call with two arguments gets three.
        argv.push_back("");
    }
    for (const std::string& argument : pieces) {
        // These pointers refer into pieces, which must not change until the call is done.
        argv.push_back(argument.c_str());
    }
    if (call.global) {
        Con::callFunction(S32(argv.size()), argv.data());
    } else {
        Con::execute(manager, S32(argv.size()), argv.data());
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    for (U32 i = 0; i < CallCount; ++i) {
        // The first list mixes skus of the catalogue with a double space, a negative number and
        // one too large for 32 bits; the second ends in a word. The resize keeps only as many as
        // the call takes.
        std::vector<std::string> arguments = {"10 20  30 -5 99999999999 40", "20 10 x", "1"};
        arguments.resize(Calls[i].arguments);
        seeds.add(std::string(Calls[i].name) + ".txt", input(i, arguments));
    }
    // Entry 26 is rolesPermissionCheck, counted from 0.
    seeds.add("rolesMask.txt", input(26, {"seeRoles", "0x1000"}));
}
