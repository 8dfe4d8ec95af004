// A datablock made with "new" takes an ordinary object id (4099 and up), is never sent to
// clients, and so travels as no reference: a block naming one packs exactly as a block
// naming none, where the id's low bits used to name some other datablock on the client.
#include "dataBlockProbes.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simDatablock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string packedNamed(const std::string& name) {
    auto* block = dynamic_cast<SimDataBlock*>(Sim::lookupObject(name.c_str()));
    return block ? packedText(block) : "not declared";
}

} // namespace

TEST(DataBlockReference, ADatablockMadeWithNewTravelsAsNone) {
    struct Case {
        const char* className;
        const char* field;
        const char* referencedClass;
    };
    const Case cases[] = {
        {"ExplosionData", "soundProfile", "AudioProfile"},
        {"ExplosionData", "debris", "DebrisData"},
        {"PrecipitationData", "soundProfile", "AudioProfile"},
        {"LightningData", "strikeSound", "AudioProfile"},
        {"SplashData", "explosion", "ExplosionData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.field);
        SimDataBlock::deleteAllDataBlocks();
        const std::string made = std::string("NewMade") + c.referencedClass;
        Con::evaluateScript(("new " + std::string(c.referencedClass) + "(" + made + ");").c_str(),
                            false, nullptr);
        SimObject* madeBlock = Sim::lookupObject(made.c_str());
        ASSERT_NE(madeBlock, nullptr);
        EXPECT_GT(madeBlock->getId(), SimDataBlock::LastId);
        const std::string naming = std::string(c.className) + "NamingNew";
        const std::string plain = std::string(c.className) + "NamingNone";
        Con::evaluateScript(
            (declarationScript(c.className, naming,
                               std::string("    ") + c.field + " = " + made + ";\n") +
             declarationScript(c.className, plain, ""))
                .c_str(),
            false, nullptr);
        EXPECT_NE(packedNamed(naming), "not declared");
        EXPECT_EQ(packedNamed(naming), packedNamed(plain));
        if (madeBlock = Sim::lookupObject(made.c_str()); madeBlock) {
            madeBlock->deleteSelf();
        }
    }
    SimDataBlock::deleteAllDataBlocks();
}
