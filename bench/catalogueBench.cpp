// The catalogue's hot questions: a permission check per built-in permission, and each sku
// filter run over a list of all 65,536 items of a full catalogue.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "game/roles.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "support/objectModelStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const char* const PermissionNames[] = {"spk", "seeRoles", "flood", "userStats", "TestSuites"};

// The object model (unless another benchmark started it), the roles and a catalogue of
// 65,536 items over eight drawers, types, genders and brands; with the list of their numbers.
const std::string& fullCatalogue() {
    static const std::string list = [] {
        if (!Sim::idDictionary()) {
            startObjectModel();
        }
        Roles::addBuiltinPermissions();
        SkuManager::create();
        SkuManager* manager = SkuManager::instance();
        const char* words[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
        std::string skus;
        for (S32 sku = 0; sku < S32(SkuManager::MaxMembers); ++sku) {
            SkuItem* item = new SkuItem;
            item->mSkuNumber = sku * 2;
            item->mDrwrName = internString(words[sku % 8]);
            item->mSkuType = internString(words[(sku / 8) % 8]);
            item->mGender = internString(sku % 3 ? "f" : "n");
            item->mBrand = internString(words[(sku / 64) % 8]);
            item->mRolesMask = U32(sku % 5) << 12;
            item->mRspk = sku % 10;
            manager->addObject(static_cast<SimObject*>(item));
            skus += (sku ? " " : "") + std::to_string(sku * 2);
        }
        manager->addWearableSkuType(internString("a"));
        return skus;
    }();
    return list;
}

void BM_PermissionCheck(benchmark::State& state) {
    fullCatalogue();
    U32 mask = 0;
    for (auto _ : state) {
        for (const char* name : PermissionNames) {
            benchmark::DoNotOptimize(Roles::permissionCheck(name, mask));
        }
        mask = (mask + 0x1000) & 0x1F000;
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PermissionCheck);

struct FilterCall {
    const char* method;
    const char* argument; // the second argument, or null
    const char* third;
};

const FilterCall Filters[] = {
    {"filterSkusType", "a", nullptr},        {"filterSkusDrwr", "b", nullptr},
    {"filterSkusGender", "f", nullptr},      {"filterSkusRoles", "4096", "1"},
    {"filterSkusBrand", "c", nullptr},       {"filterSkusBornWith", "0", nullptr},
    {"filterSkusRespekt", "5", "2 4 6"},     {"filterSkusNonZeroManufactured", nullptr, nullptr},
    {"filterSkusWearable", "1", nullptr},    {"filterSkusAuthor", "x", nullptr},
    {"sortSkusBySkuOrder", nullptr, nullptr}, {"getSkuDrwrs", nullptr, nullptr},
};

// One filter call over the whole list, through the script method as scripts call it.
void BM_SkuFilter(benchmark::State& state) {
    const std::string& list = fullCatalogue();
    const FilterCall& filter = Filters[state.range(0)];
    state.SetLabel(filter.method);
    std::vector<const char*> argv = {filter.method, "", list.c_str()};
    if (filter.argument) {
        argv.push_back(filter.argument);
    }
    if (filter.third) {
        argv.push_back(filter.third);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Con::execute(SkuManager::instance(), S32(argv.size()), argv.data()));
    }
    state.SetItemsProcessed(state.iterations() * S64(SkuManager::MaxMembers));
}
BENCHMARK(BM_SkuFilter)->DenseRange(0, sizeof(Filters) / sizeof(Filters[0]) - 1);

} // namespace
