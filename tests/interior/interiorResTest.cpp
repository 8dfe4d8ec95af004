// Tests of the container record: versions of the file and of its records, the preview,
// the vehicle-collision and entity flags, and the mirror record.
#include "interior/interiorRes.h"

#include "interiorTestFiles.h"
#include "support/capturedLog.h"

#include <functional>

using namespace InteriorFiles;

namespace {

// The building with lighter records: the file's own second detail level and moving part.
ResourceDescription smallBuilding() {
    ResourceDescription r = buildingResource();
    // The preview is off for the tests built on this helper; the preview test switches it back on
    // and supplies its own picture values.
    r.hasPreview = false;
    return r;
}

} // namespace

// Checks the result and the log together: 43 and 45 sit directly on either side of the accepted
// version, and 0 covers a blank version word. A refused file gives null and exactly one message,
// an accepted one gives no such message.
TEST_F(InteriorFileTest, OnlyVersion44Loads) {
    for (U32 version : {43u, 44u, 45u, 0u}) {
        SCOPED_TRACE(version);
        ResourceDescription r = smallBuilding();
        r.version = version;
        CapturedLog log;
        const bool loaded = readFile(r) != nullptr;
        EXPECT_EQ(loaded, version == 44);
        EXPECT_EQ(log.containing("InteriorResource::read: incompatible file version found.").size(),
                  version == 44 ? 0u : 1u);
    }
}

// Changes the version of one nested record at a time while the file's own version stays valid. A
// single bad record has to make readFile return null for the whole file, not a resource with that
// record left out.
TEST_F(InteriorFileTest, RecordsOfAnotherVersionRefuseTheFile) {
    struct Case {
        const char* name;
        std::function<void(ResourceDescription&)> damage;
        const char* versionMessage;
        // Null when a case has no outer message to look for; the loop then checks versionMessage
        // alone.
        const char* recordMessage;
    };
    // The index in an outer message follows from the record the lambda changes: detailLevels[1] is
    // reported as detail level 1, subObjects[0] as subobject 0. The vehicle section belongs to a
    // detail level and is refused with the same message as an interior of another version.
    const Case cases[] = {
        {"second detail level", [](ResourceDescription& r) { r.detailLevels[1].version = 1; },
         "Interior::read: incompatible file version found.",
         "Unable to read detail level 1 in interior resource"},
        {"moving part's interior", [](ResourceDescription& r) { r.subObjects[0].version = 2; },
         "Interior::read: incompatible file version found.",
         "Unable to read subobject 0 in interior resource"},
        {"force field", [](ResourceDescription& r) { r.forceFields[0].version = 1; },
         "ForceField::read: incompatible file version found.",
         "Unable to read field 0 in interior resource"},
        {"vehicle collision section",
         [](ResourceDescription& r) { r.detailLevels[0].vehicle.version = 1; },
         "Interior::read: incompatible file version found.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Description and log are made anew for each case, so one case's damage or messages cannot
        // count towards the next.
        ResourceDescription r = smallBuilding();
        c.damage(r);
        CapturedLog log;
        EXPECT_EQ(readFile(r), nullptr);
        EXPECT_EQ(log.containing(c.versionMessage).size(), 1u);
        if (c.recordMessage) {
            EXPECT_EQ(log.containing(c.recordMessage).size(), 1u);
        }
    }
}

TEST_F(InteriorFileTest, PreviewPicturesAreReadAndDropped) {
    ResourceDescription r = smallBuilding();
    ASSERT_NE(readFile(r), nullptr) << "no preview";
    r.hasPreview = true;
    r.preview = {64, 32, 7};
    ASSERT_NE(readFile(r), nullptr) << "a whole preview";
    // A preview that is not a picture leaves no way to find what follows it.
    std::string file = buildInteriorFile(r).bytes;
    // Five bytes come before the picture, so index 5 is the first byte of the signature and index
    // 6 its letter P. Overwriting one byte keeps the file's length and leaves the rest as it was.
    file[5 + 1] = 'X'; // inside the PNG signature
    CapturedLog log;
    EXPECT_EQ(readFile(file), nullptr);
    EXPECT_EQ(log.containing("InteriorResource::read: the preview picture cannot be read").size(),
              1u);
}

// Vehicle word 1 selects its section only when there are detail levels, and entity word 2 selects
// the entities. Other words are not errors: vehicle word 3 acts like 0 and the entities are still
// found, while entity word 7 gives a loaded resource without entities.
TEST_F(InteriorFileTest, VehicleAndEntityFlagsSelectTheirSections) {
    struct Case {
        const char* name;
        U32 vehicleFlag;
        bool withDetailLevels;
        U32 entityFlag;
        bool vehicleSet;
        bool entities;
    };
    const Case cases[] = {
        {"neither", 0, true, 0, false, false},
        {"entities without the vehicle set", 0, true, 2, false, true},
        {"vehicle set without entities", 1, true, 0, true, false},
        {"both", 1, true, 2, true, true},
        {"vehicle flag without detail levels skips the section", 1, false, 2, false, true},
        {"another vehicle word", 3, true, 2, false, true},
        {"another entity word ends the file", 1, true, 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceDescription r = smallBuilding();
        r.vehicleFlag = c.vehicleFlag;
        r.entityFlag = c.entityFlag;
        if (!c.withDetailLevels) {
            // The vehicle flag stays 1 here, so finding the entity afterwards shows that the
            // loader went straight on to the entity flag.
            r.detailLevels.clear();
        }
        std::unique_ptr<InteriorResource> resource = readFile(r);
        ASSERT_NE(resource, nullptr);
        // The count is tested first so that getDetailLevel(0) is not called when the list was
        // cleared.
        EXPECT_EQ(resource->getNumDetailLevels() > 0 &&
                      resource->getDetailLevel(0)->hasVehicleCollision(),
                  c.vehicleSet);
        EXPECT_EQ(resource->getNumGameEntities(), c.entities ? 1u : 0u);
    }
}

TEST_F(InteriorFileTest, BothFlagWordsMustBePresent) {
    ResourceDescription r = smallBuilding();
    // With both flags zero nothing follows them, so these two 4-byte words are the last eight
    // bytes of the file. Cutting 8 removes both, and cutting 4 leaves the vehicle flag and takes
    // only the entity flag.
    r.vehicleFlag = 0;
    r.entityFlag = 0;
    const std::string file = buildInteriorFile(r).bytes;
    struct Case {
        const char* name;
        size_t cut;
        const char* message;
    };
    const Case cases[] = {
        {"ends after the special nodes", 8, "the vehicle-collision flag"},
        {"ends after the vehicle flag", 4, "the entity flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        EXPECT_EQ(readFile(file.substr(0, file.size() - c.cut)), nullptr);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // Entity flag 2 puts the entities after the flag and one more word after them. Dropping the
    // last 4 bytes leaves the entities whole, so the message must name that closing word.
    r.entityFlag = 2;
    const std::string withEntities = buildInteriorFile(r).bytes;
    CapturedLog log;
    EXPECT_EQ(readFile(withEntities.substr(0, withEntities.size() - 4)), nullptr);
    EXPECT_EQ(log.containing("the word after the entities").size(), 1u);
}

TEST_F(InteriorFileTest, PropertyTextsKeepTheirFirst31Characters) {
    ResourceDescription r = smallBuilding();
    // The 40-letter name is over the limit and loses 9 letters, the 31-letter value just fits, and
    // an empty name must keep its entry instead of being skipped.
    r.entities[0].properties = {{std::string(40, 'n'), std::string(31, 'v')}, {"", "x"}};
    std::unique_ptr<InteriorResource> resource = readFile(r);
    ASSERT_NE(resource, nullptr);
    const PropertyDictionary& properties = resource->getGameEntity(0)->properties;
    ASSERT_EQ(properties.entries.size(), 2u);
    EXPECT_EQ(std::string(properties.entries[0].name), std::string(31, 'n'));
    EXPECT_EQ(std::string(properties.entries[0].value), std::string(31, 'v'));
    EXPECT_STREQ(properties.entries[1].name, "");
    EXPECT_STREQ(properties.entries[1].value, "x");
}

TEST_F(InteriorFileTest, NamesAreInternedCaseSensitively) {
    ResourceDescription r = smallBuilding();
    // Nodes 0 and 2 share a spelling and must compare equal, while node 1 differs only in the case
    // of its first letter and must not.
    r.specNodes = {{"Door", Point3F()}, {"door", Point3F()}, {"Door", Point3F()}};
    std::unique_ptr<InteriorResource> resource = readFile(r);
    ASSERT_NE(resource, nullptr);
    EXPECT_NE(resource->getSpecNode(0)->name, resource->getSpecNode(1)->name);
    EXPECT_EQ(resource->getSpecNode(0)->name, resource->getSpecNode(2)->name);
}

TEST_F(InteriorFileTest, SubObjectsOfAnUnknownKindRefuseTheDetailLevel) {
    ResourceDescription r = smallBuilding();
    // Changing the key of one sub-object is enough to lose the file: the failure is logged once
    // for the key and once more for the detail level that holds it.
    r.detailLevels[0].subObjects[0].key = 2;
    CapturedLog log;
    EXPECT_EQ(readFile(r), nullptr);
    EXPECT_EQ(log.containing("Bad key in subObject stream!").size(), 1u);
    EXPECT_EQ(log.containing("Unable to read detail level 0 in interior resource").size(), 1u);
}

// Gives each field a different value, so that two fields swapped between writing and reading would
// show up. The fractions are exact in binary, which allows comparing them with EXPECT_EQ.
TEST(MirrorSubObjectRecord, WritesTheEightFieldsItReads) {
    MirrorSubObjectRecord mirror;
    mirror.detailLevel = 2;
    mirror.zone = 3;
    mirror.alphaLevel = 0.75f;
    mirror.surfaceCount = 4;
    mirror.surfaceStart = 5;
    mirror.centroidX = 1.5f;
    mirror.centroidY = -2.0f;
    mirror.centroidZ = 8.0f;
    U8 buffer[64] = {};
    MemStream out(sizeof(buffer), buffer, false, true);
    ASSERT_TRUE(mirror.writeToStream(out));
    // Eight fields of four bytes make 32; the buffer is twice that size, so the position shows
    // what was written and not where the space ran out.
    EXPECT_EQ(out.tell(), 32u);
    MemStream in(32, buffer, true, false);
    MirrorSubObjectRecord copy;
    ASSERT_TRUE(copy.readFromStream(in));
    EXPECT_EQ(copy.detailLevel, 2u);
    EXPECT_EQ(copy.zone, 3u);
    EXPECT_EQ(copy.getZone(), 3u);
    EXPECT_EQ(copy.alphaLevel, 0.75f);
    EXPECT_EQ(copy.surfaceCount, 4u);
    EXPECT_EQ(copy.surfaceStart, 5u);
    EXPECT_EQ(copy.centroidX, 1.5f);
    EXPECT_EQ(copy.centroidY, -2.0f);
    EXPECT_EQ(copy.centroidZ, 8.0f);
    EXPECT_TRUE(copy.renderDetailDependent());
    // 20 bytes hold five of the eight fields, so reading has to fail partway through the record.
    MemStream cut(20, buffer, true, false);
    EXPECT_FALSE(MirrorSubObjectRecord().readFromStream(cut));
}
