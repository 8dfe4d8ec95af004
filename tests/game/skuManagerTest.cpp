// The catalogue manager: admission into the sku table on every adding way, lookups while
// members come and go, the wardrobe lists, overlays, sorts, filters and dumps, and the
// texture owners of the items.
#include "game/skuManager.h"

#include "console/consoleCall.h"
#include "console/scriptObject.h"
#include "console/sim.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/skuItem.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the text after the first "] ", so comparisons need not know what the log puts in front
// of a message. A line without "] " comes back whole.
std::string skuMessage(const CapturedLog::Line& line) {
    const std::size_t end = line.text.find("] ");
    return end == std::string::npos ? line.text : line.text.substr(end + 2);
}

// The messages in logged order, so an EXPECT_EQ against a list checks the order and the count as
// well as the wording. An empty list means nothing was logged.
std::vector<std::string> messages(const CapturedLog& log) {
    std::vector<std::string> texts;
    for (const CapturedLog::Line& line : log.lines()) {
        texts.push_back(skuMessage(line));
    }
    return texts;
}

// The numbers of a space-separated list.
Vector<S32> numbers(const char* text) {
    Vector<S32> values;
    explodeStringToVector(values, text, ' ');
    return values;
}

// Makes a std::vector copy, which gtest can compare and print element by element when a check
// fails.
std::vector<S32> asStd(const Vector<S32>& values) {
    return std::vector<S32>(values.begin(), values.end());
}

// Each test starts with a new, empty manager.
class SkuManagerTest : public testing::Test {
protected:
    void SetUp() override {
        SkuManager::create();
        manager = SkuManager::instance();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null manager.
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { SkuManager::destroyInstance(); }

    // A registered item with the number and fields (script assignments), not yet added.
    SkuItem* makeItem(S32 sku, const std::string& fields = "") {
        // The item is made by a script so that fields go through script assignment. The script
        // returns the new object's id as text, and the lookup below turns that into the pointer.
        // Each entry in fields has to end with its own semicolon.
        const std::string id = run("return new SkuItem() { skuNumber = " + std::to_string(sku) +
                                   "; " + fields + " };");
        return static_cast<SkuItem*>(Sim::lookupObject(id.c_str()));
    }
    // Returns the item whether or not the manager took it in. A test that expects a refusal has to
    // check the group or the member index itself.
    SkuItem* addItem(S32 sku, const std::string& fields = "") {
        SkuItem* item = makeItem(sku, fields);
        manager->addObject(static_cast<SimObject*>(item));
        return item;
    }

    SkuManager* manager = nullptr;
};

// Runs four numbers through three ways of adding, twelve rounds in all. The numbers sit on both
// sides of each limit: 131071 is the largest admitted and 131072 the first too large, while 0 is
// admitted and -1 is not.
TEST_F(SkuManagerTest, AdmitsItemsWithinTheLimitsOnEveryAddingWay) {
    struct Case {
        S32 sku;
        const char* warning; // null when the item is admitted
    };
    const Case cases[] = {
        {131071, nullptr},
        {0, nullptr},
        {131072, "SkuManager::addObject() SKU too large"},
        {-1, "SkuManager::addObject() SKU is negative"},
    };
    enum Way { Plain, Named, WithId };
    // The counter moves on in every round, also in those that do not pass an id, so no two rounds
    // share one and a refused item can be checked against an id it must not have taken.
    SimObjectId nextId = 60000;
    for (Way way : {Plain, Named, WithId}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(way) + ": " + std::to_string(c.sku));
            SkuItem* item = makeItem(c.sku);
            // The script has already registered the item. Taking it out, clearing its id and
            // registering it again gives each way of adding an item with a fresh id, which differs
            // from the one passed in the WithId rounds.
            item->removeFromSim();
            item->setId(0);
            ASSERT_TRUE(item->addToSim());
            CapturedLog log;
            const SimObjectId id = nextId++;
            if (way == Plain) {
                manager->addObject(static_cast<SimObject*>(item));
            } else if (way == Named) {
                manager->addObject(item, "namedItem");
            } else {
                manager->addObject(static_cast<SimObject*>(item), id);
            }
            // The group decides admission here, as addObject's outcome is not read from a return
            // value. The log must agree with it: one warning for a refusal, none for an admission.
            const bool admitted = item->getGroup() == manager;
            EXPECT_EQ(admitted, c.warning == nullptr);
            EXPECT_EQ(messages(log), c.warning ? std::vector<std::string>{c.warning}
                                               : std::vector<std::string>{});
            if (admitted) {
                EXPECT_EQ(manager->findBySkuNumber(c.sku), item);
                // A new member goes to the end. Admitted items are deleted at the end of their
                // round, so the index is 0 each time.
                EXPECT_EQ(item->managerIndex(), S32(manager->size()) - 1);
                EXPECT_EQ(manager->skuNumberAt(item->managerIndex()), c.sku);
                if (way == Named) {
                    EXPECT_STREQ(item->getObjectName(), "namedItem");
                    // The name is taken off before the item goes, as the next admitted item of the
                    // Named way is given the same one.
                    item->setObjectName("");
                }
                if (way == WithId) {
                    EXPECT_EQ(item->getId(), id);
                }
                item->deleteSelf();
            } else {
                // A refusal has to leave the item as it was: no member index, no name from the
                // Named way and no id from the WithId way. The manager does not own it, so the
                // round frees it.
                EXPECT_EQ(item->managerIndex(), -1);
                EXPECT_EQ(item->getObjectName(), nullptr);
                EXPECT_NE(item->getId(), id);
                delete item;
            }
        }
    }
}

TEST_F(SkuManagerTest, RefusesRepeatsAndObjectsThatAreNotItemsAndKeepsTheFirst) {
    SkuItem* first = addItem(10);
    SkuItem* second = makeItem(10);
    CapturedLog log;
    // Adding a member again and adding another item with a number already taken are both ignored
    // without a message, unlike the numbers outside the limits, which are logged.
    manager->addObject(static_cast<SimObject*>(first));
    manager->addObject(static_cast<SimObject*>(second));
    EXPECT_EQ(messages(log), std::vector<std::string>{});
    EXPECT_EQ(manager->size(), 1u);
    EXPECT_EQ(manager->findBySkuNumber(10), first);
    EXPECT_NE(second->getGroup(), manager);
    EXPECT_EQ(second->managerIndex(), -1);
    // The manager never took the second item, so deleting the manager in TearDown would not remove
    // it.
    second->deleteSelf();

    ScriptObject* other = new ScriptObject;
    ASSERT_TRUE(other->addToSim());
    // The text is read before the call because the expected message has to contain the object's
    // description as it was when it was added.
    const std::string otherText = other->debugString();
    manager->addObject(static_cast<SimObject*>(other));
    manager->addObject(static_cast<SimObject*>(nullptr));
    // The same log has been open since the silent repeats above, so exactly two lines also
    // confirms that those added nothing later on.
    const std::vector<CapturedLog::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(skuMessage(lines[0]), "non-SkuItem " + otherText + " added to manager " +
                                        std::to_string(manager->getId()) +
                                        "-SkuManager-SkuManager");
    EXPECT_EQ(skuMessage(lines[1]), "NULL item added to manager " +
                                        std::to_string(manager->getId()) +
                                        "-SkuManager-SkuManager");
    for (const CapturedLog::Line& line : lines) {
        EXPECT_EQ(line.systems, Con::LogSystem::Wardrobe);
    }
    EXPECT_EQ(other->getGroup(), nullptr);
    EXPECT_EQ(manager->size(), 1u);
    other->deleteSelf();
}

// Fills the manager up to MaxMembers with different numbers, so that no item is turned away as a
// repeat, and then offers one more.
TEST_F(SkuManagerTest, HoldsAtMostSixtyFiveThousandFiveHundredAndThirtySixItems) {
    for (S32 sku = 0; sku < S32(SkuManager::MaxMembers); ++sku) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = sku;
        manager->addObject(static_cast<SimObject*>(item));
    }
    ASSERT_EQ(manager->size(), SkuManager::MaxMembers);
    SkuItem* extra = new SkuItem;
    // 100000 is below the limit of 131072 and not in use, so the member count is the only thing
    // that can refuse this item.
    extra->mSkuNumber = 100000;
    CapturedLog log;
    manager->addObject(static_cast<SimObject*>(extra));
    EXPECT_EQ(messages(log), std::vector<std::string>{"SkuManager::addObject() too many SKUs"});
    EXPECT_EQ(extra->getGroup(), nullptr);
    EXPECT_EQ(manager->findBySkuNumber(100000), nullptr);
    delete extra;
}

// Number 0 can be looked up and is listed by getSkus, yet isValidSku denies it even while its item
// is a member. Numbers outside the table, such as -1 and 131072, answer "0" like a number without
// an item.
TEST_F(SkuManagerTest, SkuZeroIsFoundButNeverValid) {
    SkuItem* zero = addItem(0);
    addItem(7);
    struct Case {
        const char* call;
        std::string result;
    };
    const Case cases[] = {
        {"SkuManager.findBySku(0)", std::to_string(zero->getId())},
        {"SkuManager.isValidSku(0)", "0"},
        {"SkuManager.isValidSku(7)", "1"},
        {"SkuManager.isValidSku(8)", "0"},
        {"SkuManager.isValidSku(131072)", "0"},
        {"SkuManager.findBySku(-1)", "0"},
        {"SkuManager.findBySku(8)", "0"},
        {"SkuManager.getSkus()", "0 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(std::string("return ") + c.call + ";"), c.result);
    }
}

// Leaving by deletion or for another group: the numbers after it keep finding their items
// under their new member indices, and the number that left can come again.
TEST_F(SkuManagerTest, LookupsFollowTheMembersWhenOneLeaves) {
    // Both rounds use the same numbers on the same manager, so the second one also depends on the
    // first having left nothing behind.
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved");
        SkuItem* first = addItem(10);
        SkuItem* leaving = addItem(20);
        SkuItem* last = addItem(30);
        SimGroup* elsewhere = new SimGroup;
        ASSERT_TRUE(elsewhere->addToSim());
        if (deleted) {
            leaving->deleteSelf();
        } else {
            // Joining another group takes the item out of the manager. It stays alive, so its own
            // index can be checked, which the deleted item of the other round does not allow.
            elsewhere->addObject(leaving);
            EXPECT_EQ(leaving->managerIndex(), -1);
        }
        EXPECT_EQ(manager->size(), 2u);
        EXPECT_EQ(manager->findBySkuNumber(20), nullptr);
        EXPECT_EQ(manager->indexOfSku(20), -1);
        EXPECT_EQ(manager->findBySkuNumber(10), first);
        EXPECT_EQ(manager->findBySkuNumber(30), last);
        // The members were 10, 20 and 30 at indices 0, 1 and 2. With 20 gone, 30 moves down to 1,
        // and the table, the item and the member list all have to say so. Index 2 is then past the
        // end and gives -1.
        EXPECT_EQ(manager->indexOfSku(30), 1);
        EXPECT_EQ(last->managerIndex(), 1);
        EXPECT_EQ(manager->skuNumberAt(1), 30);
        EXPECT_EQ(manager->skuNumberAt(2), -1);

        // The returning number goes to the end, at index 2, not back to its old place at 1. In the
        // moved round the earlier item 20 still exists in the other group, which must not block
        // the number.
        SkuItem* again = addItem(20);
        EXPECT_EQ(manager->findBySkuNumber(20), again);
        EXPECT_EQ(again->managerIndex(), 2);
        // In the moved round this also deletes the item that went over, since a group owns its
        // members.
        elsewhere->deleteSelf();
        while (manager->size()) {
            manager->at(manager->size() - 1)->deleteSelf();
        }
        EXPECT_EQ(manager->indexOfSku(10), -1);
    }
}

// Reordered natively or by the set's script methods, every number still finds its item and
// each item learns its new index.
TEST_F(SkuManagerTest, ReorderedMembersKeepTheirNumbersFound) {
    struct Case {
        const char* reorder; // %a, %b, %c stand for the items 10, 20 and 30
        std::vector<S32> order;
    };
    const Case cases[] = {
        {"", {20, 30, 10}}, // appendObjectLast of item 10
        {"SkuManager.bringToFront(%c);", {30, 10, 20}},
        {"SkuManager.pushToBack(%a);", {20, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reorder);
        SkuItem* items[] = {addItem(10), addItem(20), addItem(30)};
        // An empty script text selects the native call, which moves item 10 from the front to the
        // end.
        if (!*c.reorder) {
            manager->appendObjectLast(items[0]);
        } else {
            std::string script = c.reorder;
            for (char name : {'a', 'b', 'c'}) {
                const std::string id = std::to_string(items[name - 'a']->getId());
                // Puts the object's id in place of the two characters of each placeholder. An id
                // holds digits only, so the text put in cannot contain a new placeholder and the
                // search comes to an end.
                for (std::size_t at; (at = script.find(std::string("%") + name)) !=
                                     std::string::npos;) {
                    script.replace(at, 2, id);
                }
            }
            run(script);
        }
        for (U32 i = 0; i < 3; ++i) {
            const S32 sku = c.order[i];
            // Turns the number into its place in items: 30 / 10 - 1 is 2. The array keeps the
            // order of adding, while the members have the new order.
            SkuItem* item = items[sku / 10 - 1];
            EXPECT_EQ(manager->at(i), item) << sku;
            EXPECT_EQ(manager->findBySkuNumber(sku), item) << sku;
            EXPECT_EQ(manager->indexOfSku(sku), S32(i)) << sku;
            EXPECT_EQ(item->managerIndex(), S32(i)) << sku;
        }
        while (manager->size()) {
            manager->at(0)->deleteSelf();
        }
    }
}

// The catalogue of the list tests: number, drawer, type, gender, brand, roles, and more.
class SkuListTest : public SkuManagerTest {
protected:
    void SetUp() override {
        SkuManagerTest::SetUp();
        // The four items differ so that each filter can split them. Drawers, brands and authors
        // vary in case, item 40 has neither gender nor brand, and the role masks are 0, 1, 8192
        // and 8193, the last being both bits together.
        addItem(10, "drwrName = \"hair\"; skuType = \"mesh\"; gender = \"f\"; brand = \"Acme\"; "
                    "rolesMask = 0; rspk = 1; bornWith = true; author = \"ann\";");
        addItem(20, "drwrName = \"tops\"; skuType = \"mesh\"; gender = \"m\"; brand = \"Bolt\"; "
                    "rolesMask = 1; rspk = 5; qtyMfr = 3; author = \"Ann\";");
        addItem(30, "drwrName = \"Tops\"; skuType = \"badge\"; gender = \"n\"; brand = \"acme\"; "
                    "rolesMask = 8192; rspk = 9;");
        addItem(40, "drwrName = \"shoes\"; skuType = \"token\"; rolesMask = 8193; rspk = 2; "
                    "qtyMfr = -1;");
        // Only "mesh" is a wearable type, so 10 and 20 are wearable while 30 and 40 are not. Hair
        // is the one body drawer; tops and shoes are outfit drawers.
        run("SkuManager.addBodyDrawer(\"hair\"); SkuManager.addOutfitDrawer(\"tops\");"
            "SkuManager.addOutfitDrawer(\"shoes\"); SkuManager.addWearableSkuType(\"mesh\");"
            "SkuManager.addOptionalDrawer(\"Shoes\");");
    }
};

// Gender "n" fits both sexes unless the second argument is false, so "m" gives 20 and 30. An item
// without gender is left out by getSkusGender but passes filterSkusGender. Brand "*" accepts any
// item, even one without a brand, but not a number without an item. Number 99 has no item and
// drops out of most filters; it stays only where items that are not wearable are asked for.
TEST_F(SkuListTest, ListQueriesAnswerInTheirOrders) {
    struct Case {
        const char* call;
        const char* result;
    };
    // An item passes the role filter if it shares a bit with the asked mask. One with mask 0 also
    // passes unless the last argument is true, so 1 gives 10, 20 and 40, and with true just 20 and
    // 40. The respekt filter keeps values up to the limit, here 2, and numbers in the exception
    // list, which is how 30 passes with 9. A manufactured quantity of -1 counts as non-zero.
    const Case cases[] = {
        {"getSkus()", "10 20 30 40"},
        {"getSkusDrwr(\"TOPS\")", "20 30"},
        {"getSkusType(\"mesh\")", "10 20"},
        {"getSkusGender(\"m\")", "20 30"},
        {"getSkusGender(\"M\", false)", "20"},
        {"getSkusGender(\"f\", true)", "10 30"},
        {"getSkuDrwrs(\"10 20 30 40 99\")", "shoes tops hair"},
        {"getSkuDrwrs(\"\")", ""},
        {"filterSkusType(\"40 99 20 10\", \"MESH\")", "20 10"},
        {"filterSkusDrwr(\"30 20 10\", \"tops\")", "30 20"},
        {"filterSkusGender(\"10 20 30 40\", \"f\")", "10 30 40"},
        {"filterSkusBrand(\"10 20 30\", \"acme\")", "10 30"},
        {"filterSkusBrand(\"30 99 10\", \"*\")", "30 10"},
        {"skusHaveBrands(\"20 30\", \"nobody ACME\")", "1"},
        {"skusHaveBrands(\"20 40\", \"acme\")", "0"},
        {"skusHaveBrands(\"99\", \"*\")", "0"},
        {"skusHaveBrands(\"40\", \"x *\")", "1"},
        {"filterSkusBornWith(\"10 20 99\", true)", "10"},
        {"filterSkusBornWith(\"10 20 99\", \"0\")", "20"},
        {"filterSkusRespekt(\"10 20 30 40\", 2, \"30 99\")", "10 30 40"},
        {"filterSkusNonZeroManufactured(\"10 20 30 40\")", "20 40"},
        {"filterSkusWearable(\"10 30 99 20\", true)", "10 20"},
        {"filterSkusWearable(\"10 30 99 20\", false)", "30 99"},
        {"filterSkusAuthor(\"10 20 30\", \"ANN\")", "10 20"},
        {"filterSkusRoles(\"10 20 30 40\", 0, true)", "10"},
        {"filterSkusRoles(\"10 20 30 40\", 0)", "10"},
        {"filterSkusRoles(\"10 20 30 40\", 1)", "10 20 40"},
        {"filterSkusRoles(\"10 20 30 40\", 1, true)", "20 40"},
        {"filterSkusRoles(\"10 20 30 40\", 8192, false)", "10 30 40"},
        {"skuListHasDrawer(\"99 40\", \"SHOES\")", "1"},
        {"skuListHasDrawer(\"10 20\", \"shoes\")", "0"},
        {"sortSkusBySkuOrder(\"20 10 20\")", "10 20"},
        {"sortSkusBySkuOrder(\"40 5 30 6 10\")", "6 10 30 40"},
        {"sortSkusBySkuOrder(\"\")", ""},
        {"isOptionalDrawer(\"shoes\")", "1"},
        {"isOptionalDrawer(\"tops\")", "0"},
        {"isWearableSkuType(\"Mesh\")", "1"},
        {"isWearableSkuType(\"badge\")", "0"},
        {"isWearable(20)", "1"},
        {"isWearable(30)", "0"},
        {"isWearable(99)", "0"},
        {"isBodySku(10)", "1"},
        {"isBodySku(20)", "0"},
        {"isOutfitSku(30)", "1"},
        {"filterSkusForClothing(\"10 20 30 40\")", "20 30 40"},
        {"addBodyDrawer(\"hair\")", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        EXPECT_EQ(run(std::string("return SkuManager.") + c.call + ";"), c.result);
        // These queries stay silent, also for lists that contain the unknown 99.
        EXPECT_EQ(messages(log), std::vector<std::string>{});
    }
}

TEST_F(SkuListTest, QueriesOfNumbersWithoutItemAndBadArgumentsAreLogged) {
    struct Case {
        const char* call;
        const char* result;
        std::vector<std::string> lines;
    };
    // filterSkusForBody reports an unknown number under the name of isBodySku. Gender "n" may
    // stand on an item but is refused as a question. The overlay drops an unknown layer number but
    // keeps an unknown background one: 98 goes, 99 stays, and 30 is appended because neither 10
    // nor 99 has its drawer.
    const Case cases[] = {
        {"isBodySku(99)", "0", {"unknown sku in isBodySku() - 99 (no scope)"}},
        {"isOutfitSku(98)", "0", {"unknown sku in isOutfitSku() - 98 (no scope)"}},
        {"isBodySku(\"\")", "0", {"SkuManager::isBodySku received null argument. integer expected."}},
        {"isOutfitSku(\"\")", "0",
         {"SkuManager::isOutfitSku received null argument. integer expected."}},
        {"isWearable(\"\")", "0", {"SkuManager::isWearable received null argument. integer expected."}},
        {"filterSkusForBody(\"99 10 20\")", "10", {"unknown sku in isBodySku() - 99 (no scope)"}},
        {"getSkusGender(\"n\")", "", {"getSkusGender() - invalid gender: \"n\" (no scope)"}},
        {"overlaySkus(\"10 99\", \"98 30\")", "10 99 30",
         {"SkuManager::overlaySkus: unknown layer SKU 98",
          "SkuManager::overlaySkus: unknown background SKU 99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        EXPECT_EQ(run(std::string("return SkuManager.") + c.call + ";"), c.result);
        EXPECT_EQ(messages(log), c.lines);
    }
}

TEST_F(SkuListTest, OverlayReplacesTheLayersDrawerOrAppends) {
    struct Case {
        const char* background;
        const char* layer;
        const char* result;
        // Counts overwritten background entries, not layer items. In "20 10 30" under "30", both
        // entries of the tops drawer become 30, the one that already was 30 included, so the count
        // is 2.
        S32 replaced;
    };
    const Case cases[] = {
        {"10 20", "30", "10 30", 1},    // 30 shares the drawer of 20 ("Tops" = "tops")
        {"10 20", "40", "10 20 40", 0}, // no entry of the shoes drawer
        {"20 10 30", "30", "30 10 30", 2},
        {"10", "20 30", "10 30", 1},    // 20 is appended, then 30 replaces it
        {"", "10", "10", 0},
        {"10 20", "", "10 20", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.background) + " + " + c.layer);
        EXPECT_EQ(run(std::string("return SkuManager.overlaySkus(\"") + c.background + "\", \"" +
                      c.layer + "\");"),
                  c.result);
        // The script call gives the resulting list and the native one the number of replacements,
        // so each case runs both, the native one on a new copy of the background.
        Vector<S32> background = numbers(c.background);
        EXPECT_EQ(manager->overlaySkus(background, numbers(c.layer)), c.replaced);
    }
}

TEST(SkuPairs, DiffKeepsThePairsOfTheFirstListWithoutMatch) {
    // Pairs whose first number is not above 0 are skipped; the odd 8 is ignored.
    const Vector<S32> a = numbers("5 1 6 2 0 3 -4 4 7 9 8");
    const Vector<S32> b = numbers("5 1 6 9 1 9");
    // The flags choose which numbers of a pair must agree for a match. With only the first, 5 and
    // 6 are found in b and 7 9 is left. With only the second, 1 and 9 are found and 6 2 is left.
    // With neither, nothing counts as a match and all pairs with a positive first number stay.
    struct Case {
        bool first;
        bool second;
        const char* out;
    };
    const Case cases[] = {
        {true, true, "42 6 2 7 9"},
        {true, false, "42 7 9"},
        {false, true, "42 6 2"},
        {false, false, "42 5 1 6 2 7 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
        // The output starts with an entry of its own, which must still be in front afterwards: the
        // pairs are appended and the list is not cleared.
        Vector<S32> out = numbers("42");
        SkuManager::diffSkuPairs(a, b, out, c.first, c.second);
        EXPECT_EQ(asStd(out), asStd(numbers(c.out)));
    }
}

TEST_F(SkuManagerTest, TheLastItemToNameATextureOwnsIt) {
    SkuItem* first = addItem(100);
    SkuItem* second = addItem(200);
    EXPECT_EQ(run("return " + std::to_string(first->getId()) + ".getTxtrNames();"), "");
    run(std::to_string(first->getId()) + ".setTxtrNames(\"skuTexA skuTexB\");");
    // Both items name skuTexB, so its owner changes from 100 to 200, while skuTexA stays with 100.
    // The lookups answer with the sku number, not the object id, and ignore case; a texture nobody
    // named gives 0.
    run(std::to_string(second->getId()) + ".setTxtrNames(\"skuTexB skuTexC\");");
    struct Case {
        const char* texture;
        const char* owner;
    };
    const Case cases[] = {
        {"skuTexA", "100"}, {"skuTexB", "200"}, {"SKUTEXC", "200"}, {"skuTexD", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        EXPECT_EQ(run(std::string("return SkuManager.findByTexture(\"") + c.texture + "\");"),
                  c.owner);
    }
    EXPECT_EQ(run("return " + std::to_string(second->getId()) + ".getTxtrNames();"),
              "skuTexB skuTexC");
    // Emptying the item's own list does not take its textures out of the map: the dump below still
    // shows skuTexA with 100.
    run(std::to_string(first->getId()) + ".setTxtrNames(\"\");");
    EXPECT_EQ(first->textureNames().size(), 0u);

    // Names no other test interns, so the dump shows them as spelled here.
    CapturedLog log;
    run("SkuManager.dumpTexturesSkuMap();");
    // Names are right-aligned in 40 columns, so the seven letters of each follow 33 blanks.
    const std::vector<std::string> expected = {
        std::string(33, ' ') + "skuTexA ->    100",
        std::string(33, ' ') + "skuTexB ->    200",
        std::string(33, ' ') + "skuTexC ->    200",
    };
    EXPECT_EQ(messages(log), expected);
}

TEST_F(SkuManagerTest, DumpHeadsEveryTwentyFiveRows) {
    // Fills every column of the row. The mask 8705 is 8192 + 512 + 1, which the dump writes as
    // 0x00002201.
    addItem(7, "descShrt = \"Red hat\"; drwrName = \"hats\"; gender = \"f\"; brand = \"Acme\"; "
               "stores = \"main\"; price = 25; bornWith = true; rolesMask = 8705; "
               "meshName = \"hat brim\";")
        ->setTextureNames("red.png felt");
    for (S32 sku = 1; sku <= 25; ++sku) {
        addItem(1000 + sku);
    }
    CapturedLog log;
    run("SkuManager.dumpVrn();");
    const std::vector<std::string> lines = messages(log);
    const std::string heads = "||sku#||short description||drawer||gender||brand||stores||"
                              "price||born with||sufficient roles||mesh||textures||";
    // 26 item rows, three heading lines and the closing count. The first heading is followed by 25
    // rows, the second by the one left over, 1025, and the third stands below the last row.
    ASSERT_EQ(lines.size(), 26u + 4u);
    EXPECT_EQ(lines[0], heads);
    EXPECT_EQ(lines[1], "|7|Red hat|hats|f|Acme|main|25|1|0x00002201|hat brim|red.png felt|");
    // Empty texts fill their one-character columns with a blank.
    EXPECT_EQ(lines[2], "|1001| | | | | |0|0|0x00000000| | |");
    EXPECT_EQ(lines[26], heads);
    EXPECT_EQ(lines[27], "|1025| | | | | |0|0|0x00000000| | |");
    EXPECT_EQ(lines[28], heads);
    EXPECT_EQ(lines[29], "Dump Complete. 26 items total.");
    for (const CapturedLog::Line& line : log.lines()) {
        EXPECT_EQ(line.systems, Con::LogSystem::Wardrobe);
        EXPECT_EQ(line.level, Con::LevelInfo);
    }
}

TEST_F(SkuManagerTest, KnownMeshNamesIgnoreCase) {
    run("SkuManager.addKnownMeshName(\"Hat\");");
    EXPECT_TRUE(SkuManager::isKnownMeshName(internString("hat")));
    EXPECT_FALSE(SkuManager::isKnownMeshName(internString("brim")));
}

// The manager goes with its items, whether the exit deletes it or a script does.
TEST_F(SkuManagerTest, DeletingTheManagerDeletesItsItemsAndAFreshOneIsMade) {
    // These pointers turn null when their object is deleted, so they can be asked afterwards. The
    // plain manager pointer cannot, and is fetched again before its next use.
    SimObjectPtr<SkuItem> item = addItem(5);
    SimObjectPtr<SkuManager> old = manager;
    run("SkuManager.delete();");
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(item.isNull());
    manager = SkuManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->size(), 0u);
    // The script name has to lead to the new manager, not to the deleted one.
    EXPECT_EQ(run("return SkuManager.getId();"), std::to_string(manager->getId()));
    // No mesh name is added in this test, so "hat" could be known here only if a name had outlived
    // an earlier manager.
    EXPECT_FALSE(SkuManager::isKnownMeshName(internString("hat")));
}

// An avatar wearing the listed items.
class WearingPlayer : public Player {
public:
    // Writes the worn numbers straight into the player's list, with no wardrobe or manager
    // involved.
    explicit WearingPlayer(const char* skus) { explodeStringToVector(mActiveSKUs, skus, ' '); }
};

// Only registered avatars pass, judged by what they wear, in the reverse of the id order.
TEST(SkuPlayers, FiltersKeepTheAvatarsWearingTheItems) {
    GameBaseData* dataBlock = new PlayerData;
    ASSERT_TRUE(dataBlock->addToSimWithId(4090));
    std::vector<std::string> ids;
    // The four wear both items, nothing, only 50 and only 7, in the order of ids[0] to ids[3].
    for (const char* worn : {"7 50", "", "50", "7"}) {
        WearingPlayer* player = new WearingPlayer(worn);
        player->setDataBlock(dataBlock);
        ASSERT_TRUE(player->addToSim());
        ids.push_back(std::to_string(player->getId()));
    }
    ScriptObject* other = new ScriptObject;
    ASSERT_TRUE(other->addToSim());
    // Mixes in an object that is not a player and an id without an object. Both must drop out,
    // even where the list of wanted items is empty.
    const std::string list = ids[0] + " " + ids[1] + " " + std::to_string(other->getId()) +
                             " " + ids[2] + " 999999 " + ids[3];
    struct Case {
        const char* method;
        const char* skus;
        std::string result;
    };
    // With no items asked for, "all" holds for every avatar, the bare one included, and "any"
    // holds for none. For "50 7", only the first wears both, while all but the bare one wear at
    // least one.
    const Case cases[] = {
        {"filterPlayersWithSku", "50", ids[2] + " " + ids[0]},
        {"filterPlayersWithSku", "8", ""},
        {"filterPlayersWithAllSkus", "50 7", ids[0]},
        {"filterPlayersWithAllSkus", "", ids[3] + " " + ids[2] + " " + ids[1] + " " + ids[0]},
        {"filterPlayersWithAnySkus", "50 7", ids[3] + " " + ids[2] + " " + ids[0]},
        {"filterPlayersWithAnySkus", "", ""},
    };
    // This is a plain TEST without the fixture, so it makes and destroys the manager itself.
    SkuManager::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.skus);
        EXPECT_EQ(run(std::string("return SkuManager.") + c.method + "(\"" + list + "\", \"" +
                      c.skus + "\");"),
                  c.result);
    }
    SkuManager::destroyInstance();
    // The avatars go before the data block they were given.
    for (const std::string& id : ids) {
        Sim::lookupObject(id.c_str())->deleteSelf();
    }
    other->deleteSelf();
    dataBlock->deleteSelf();
}

// Wardrobes and drawers are groups that own what they hold, items of the catalogue included.
TEST(Wardrobe, WardrobesAndDrawersAreGroups) {
    // The text is put together before the closet is deleted, as the drawer and the item can no
    // longer be asked afterwards. The final 0 shows that the deletion reached the item two levels
    // down; the 1 before it is the closet's count, its single drawer.
    const std::string result = run(
        "function buildCloset() {"
        "%closet = new Wardrobe() { new WardrobeDrawer(tops) { new SkuItem() { skuNumber = 3; }; };"
        " };"
        "%drawer = %closet.getObject(0);"
        "%text = %closet.getClassName() SPC %drawer.getClassName() SPC %drawer.getName() SPC"
        " %drawer.getObject(0).skuNumber SPC %closet.getCount();"
        "%item = %drawer.getObject(0); %closet.delete();"
        "return %text SPC isObject(%item); }"
        "return buildCloset();");
    EXPECT_EQ(result, "Wardrobe WardrobeDrawer tops 3 1 0");
}

} // namespace
