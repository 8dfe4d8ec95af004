// What every datablock class sends to clients stays bit for bit what peers already read:
// each class packed with its defaults and with a value set through script in every field
// text can set, and the bits a client reads back and would pack again, against the bytes
// recorded in fixtures/dataBlockWire.txt.
#include "dataBlockFixture.h"
#include "dataBlockProbes.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "content/shapeFiles.h"
#include "core/resManager.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

namespace {

const char* const WireHeader =
    "The bits each datablock class packs: \"defaults\" as declared with no fields, \"set\"\n"
    "with the probe values in every field, then what a client reads of the set block and\n"
    "packs again. Each line is the bit count and the bytes in hex.";

// Each class is declared alone, so that its datablocks take the same ids every run.
std::string packedSection(AbstractClassRep* rep) {
    std::string section;
    const char* className = rep->className();
    // Names of their own, since a name's namespace keeps the class it first linked to.
    const std::string defaultsName = std::string(className) + "Defaults";
    const std::string setName = std::string(className) + "Set";
    SimDataBlock::deleteAllDataBlocks();
    Con::evaluateScript(declarationScript(className, defaultsName.c_str(), "").c_str(), false,
                        nullptr);
    auto* defaults = dynamic_cast<SimDataBlock*>(Sim::lookupObject(defaultsName.c_str()));
    section += "defaults " + (defaults ? packedText(defaults) : std::string("not declared"));
    section += "\n";
    SimDataBlock::deleteAllDataBlocks();
    Con::evaluateScript(probeScript(rep, setName.c_str()).c_str(), false, nullptr);
    auto* set = dynamic_cast<SimDataBlock*>(Sim::lookupObject(setName.c_str()));
    if (!set) {
        return section + "set not declared\n";
    }
    section += "set " + packedText(set) + "\n";
    section += receivedText(set) + "\n";
    SimDataBlock::deleteAllDataBlocks();
    return section;
}

} // namespace

TEST(DataBlockWire, EveryClassPacksTheRecordedBytes) {
    WorkingFolder working;
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    working.folder().write(WireShapeFile, ShapeFiles::buildShapeFile(ShapeFiles::cubeShape()));
    ResManager::get()->addFile(WireShapeFile);
    FixtureSections now;
    for (AbstractClassRep* rep : dataBlockClasses()) {
        now[rep->className()] = packedSection(rep);
    }
    ResManager::destroy();
    ASSERT_GT(now.size(), 50u) << "the program lacks datablock classes";
    checkAgainstFixture("dataBlockWire.txt", WireHeader, now);
}
