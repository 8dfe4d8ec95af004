// Packages: the layers put on and taken off by activation and deactivation, the functions
// a call resolves to, and the active package limit.
#include "console/namespace.h"

#include "core/stringTable.h"
#include "console/scriptFunctionCall.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each native function answers the layer it was defined in.
const char* fromBase(SimObject*, S32, const char**) {
    return "base";
}
const char* fromA(SimObject*, S32, const char**) {
    return "A";
}
const char* fromB(SimObject*, S32, const char**) {
    return "B";
}
const char* fromC(SimObject*, S32, const char**) {
    return "C";
}

void define(const char* space, const char* package, const char* function, StringCallback cb) {
    Namespace* target = Namespace::findOrCreate(space ? internString(space) : nullptr,
                                                package ? internString(package) : nullptr);
    target->addStringEntry(internString(function), cb, "", 1, 1);
}

void activate(const char* name) {
    callScriptFunction({"activatePackage", name});
}

void deactivate(const char* name) {
    callScriptFunction({"deactivatePackage", name});
}

// The package stack of these tests: pkgF everywhere, pkgG in the base and B, pkgH in C
// only, and PkgSpace::m in the base and A.
class Packages : public testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        define(nullptr, nullptr, "pkgF", fromBase);
        define(nullptr, "PkgA", "pkgF", fromA);
        define(nullptr, "PkgB", "pkgF", fromB);
        define(nullptr, "PkgC", "pkgF", fromC);
        define(nullptr, nullptr, "pkgG", fromBase);
        define(nullptr, "PkgB", "pkgG", fromB);
        define(nullptr, "PkgC", "pkgH", fromC);
        define("PkgSpace", nullptr, "m", fromBase);
        define("PkgSpace", "PkgA", "m", fromA);
        define(nullptr, "PkgNeverActive", "pkgUnused", fromA);
    }

    void SetUp() override { Namespace::setTablesEnabled(GetParam()); }
    void TearDown() override {
        for (const char* name : {"PkgA", "PkgB", "PkgC"}) {
            deactivate(name);
        }
        Namespace::setTablesEnabled(false);
    }

    // What pkgF, pkgG and pkgH resolve to now; "-" for no function.
    static std::string resolved() {
        std::string text;
        for (const char* name : {"pkgF", "pkgG", "pkgH"}) {
            Namespace::Entry* entry = Namespace::global()->lookupEntry(internString(name));
            const char* argv[] = {name};
            text += entry ? entry->invoke(1, argv, nullptr) : "-";
            text += " ";
        }
        return text;
    }
};

} // namespace

TEST_P(Packages, StackResolvesNewestFirstAndDeactivationTakesLaterLayersOff) {
    struct Step {
        const char* action; // "+" activates, "-" deactivates
        const char* package;
        std::string resolved;
    };
    const Step steps[] = {
        {"+", "PkgA", "A base - "},    // A over the base
        {"+", "PkgB", "B B - "},       // B over A
        {"+", "PkgC", "C B C "},       // pkgH exists only in C
        {"+", "PkgB", "C B C "},       // already active: nothing changes
        {"-", "PkgB", "A base - "},    // takes C off too
        {"-", "PkgC", "A base - "},    // not active: nothing changes
        {"+", "PkgC", "C base C "},    // C straight on A
        {"+", "PkgB", "B B C "},       // B now above C
        {"-", "PkgB", "C base C "},    // only B leaves
        {"-", "PkgA", "base base - "}, // the first layer takes every later one along
        {"+", "PkgC", "C base C "},    // C alone
        {"-", "PkgC", "base base - "}, // and off again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.action) + step.package);
        if (step.action[0] == '+') {
            activate(step.package);
        } else {
            deactivate(step.package);
        }
        EXPECT_EQ(resolved(), step.resolved);
    }
}

TEST_P(Packages, ReplacedFunctionStaysReachableThroughTheParent) {
    activate("PkgA");
    activate("PkgB");
    Namespace::Entry* top = Namespace::global()->lookupEntry(internString("pkgF"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->owner, Namespace::global());
    std::vector<std::string> chain;
    for (Namespace* layer = top->owner; layer; layer = layer->parent()) {
        Namespace::Entry* entry = layer->lookupEntry(internString("pkgF"));
        const char* argv[] = {"pkgF"};
        chain.push_back(entry ? entry->invoke(1, argv, nullptr) : "-");
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"B", "A", "base"}));
}

TEST_P(Packages, PackageSwapsEveryNamespaceItDefines) {
    Namespace* space = Con::namespaceByName("PkgSpace");
    const char* argv[] = {"m"};
    activate("PkgA");
    EXPECT_STREQ(space->lookupEntry(internString("m"))->invoke(1, argv, nullptr), "A");
    EXPECT_EQ(resolved(), "A base - ");
    deactivate("PkgA");
    EXPECT_STREQ(space->lookupEntry(internString("m"))->invoke(1, argv, nullptr), "base");
}

TEST_P(Packages, FunctionDefinedWhileActiveLeavesWithThePackage) {
    StringTableEntry package = internString("PkgA");
    StringTableEntry name = internString("pkgDefinedLate");
    activate("PkgA");
    Namespace::addScriptFunction(package, nullptr, name, nullptr, 0);
    Namespace::Entry* entry = Namespace::global()->lookupEntry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->package, package);
    deactivate("PkgA");
    EXPECT_EQ(Namespace::global()->lookupEntry(name), nullptr);
    activate("PkgA");
    EXPECT_NE(Namespace::global()->lookupEntry(name), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LinearAndTables, Packages, testing::Bool());

TEST(PackageNames, IsPackageAnswersForDefinedPackagesOnly) {
    define(nullptr, "PkgDefinedOnly", "pkgDefinedOnlyF", fromA);
    expectScriptResults({
        {{"isPackage", "PkgDefinedOnly"}, "1"},
        {{"isPackage", "pkgdefinedonly"}, "1"},
        {{"isPackage", "PkgNobodyDefined"}, "0"},
    });
}

TEST(PackageNames, ActivationStopsAtTheLimit) {
    std::vector<std::string> names;
    for (U32 i = 0; i <= Namespace::MaxActivePackages; ++i) {
        names.push_back("PkgLimit" + std::to_string(i));
    }
    for (U32 i = 0; i < Namespace::MaxActivePackages; ++i) {
        activate(names[i].c_str());
    }
    CapturedLog log;
    activate(names.back().c_str());
    EXPECT_EQ(log.containing("ActivatePackage(PkgLimit512) failed - Max package limit "
                             "reached: 512")
                  .size(),
              1u);
    activate(names.front().c_str()); // already active: no message
    EXPECT_EQ(log.lines().size(), 1u);
    deactivate(names.front().c_str());
    CapturedLog after;
    activate(names.back().c_str());
    EXPECT_TRUE(after.lines().empty());
    deactivate(names.back().c_str());
}
