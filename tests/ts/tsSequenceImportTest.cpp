// Tests of ".dsq" files loaded through the resource manager and imported into shapes: the
// node map, the offsets of every keyframe kind, refused files leaving the shape unchanged.
#include "support/capturedLog.h"
#include "shapeTestFiles.h"
#include "core/stringTable.h"
#include "ts/tsAnimSequences.h"

using namespace ShapeFiles;

namespace {

// Builds sequence files from descriptions, loads them and imports them into a shape, then compares
// the shape's array sizes before and after. An import has a fixed order: reserveSequenceKeyframes
// takes the whole list of files, the rotation and translation offsets start from the shape's
// rotStart and transStart, and addSequencesFromFile runs once per file, moving those offsets on.
// Bad input can be stopped at two points, by the reader, which yields no resource, or by the
// import, which returns false and must leave the shape's counts as they were.
ShortQuat quat(S16 x) {
    ShortQuat q;
    q.x = x;
    return q;
}

// Two keyframes turning the spine and moving the pelvis; sequence "walk" scales the spine
// uniformly and has a ground frame and a trigger.
SequenceFileDescription walkFile() {
    // The array sizes have to agree with the sequence below. Each matters set has one member and
    // there are two keyframes, so rotations, translations and uniform scales need 1 x 2 = 2
    // entries each. A test that adds a member must add its keyframes too.
    SequenceFileDescription file;
    file.nodeNames = {"Bip01 Spine", "Bip01 Pelvis"};
    file.rots = {quat(1), quat(2)};
    file.trans = {Point3F(1, 0, 0), Point3F(2, 0, 0)};
    file.uniformScales = {1.5f, 2.5f};
    file.groundTrans = {Point3F(0, 3, 0)};
    file.groundRots = {quat(3)};
    file.triggers = {{1, 0.5f}};
    TSShape::Sequence walk = sequence(-1);
    walk.numKeyframes = 2;
    walk.flags = TSShape::SeqScaleUniform | TSShape::SeqCyclic;
    // These bits index the file's own nodeNames, not the nodes of a shape: 0 is the spine and 1
    // the pelvis. The import translates them.
    walk.rotationMatters.set(0);
    walk.translationMatters.set(1);
    walk.scaleMatters.set(0);
    walk.numGroundFrames = 1;
    walk.numTriggers = 1;
    file.sequenceNames = {"walk"};
    file.sequences = {walk};
    return file;
}

// Compares sizes, not contents, which is enough to show that an import added nothing or was fully
// undone. Names are included because an import can add those as well.
struct Counts {
    U32 rots, trans, scales, ground, triggers, sequences, names;
    bool operator==(const Counts& o) const {
        return rots == o.rots && trans == o.trans && scales == o.scales && ground == o.ground &&
               triggers == o.triggers && sequences == o.sequences && names == o.names;
    }
};

Counts countsOf(const TSShape& shape) {
    return {shape.rots.size(),        shape.trans.size(),    shape.uniformScales.size(),
            shape.groundTrans.size(), shape.triggers.size(), shape.sequences.size(),
            shape.names.size()};
}

} // namespace

class SequenceImportTest : public ShapeFileTest {
protected:
    // Reserves for one file and imports it.
    bool importOne(TSShape& shape, AnimSequences& file) {
        Vector<AnimSequences*> files;
        files.pushBack(&file);
        shape.reserveSequenceKeyframes(files);
        // Read after the reserve, when rotStart and transStart mark where the new keyframes begin;
        // the next test expects these to equal the counts from before the reserve.
        S32 rotOffset = shape.rotStart;
        S32 transOffset = shape.transStart;
        // When this returns false, the reserved room must already be gone: the tests compare
        // counts straight after it, without calling cancelSequenceImport.
        return shape.addSequencesFromFile(file, rotOffset, transOffset);
    }
};

TEST_F(SequenceImportTest, AFileMapsItsNodesByNameAndRebasesEveryKeyframeKind) {
    TSShape* shape = load(skeletonShape());
    AnimSequences* file = loadSequences("walk.dsq", buildSequenceFile(walkFile()));
    ASSERT_TRUE(shape && file);
    const Counts before = countsOf(*shape);
    // Looked up in the shape because its numbering differs from the file's, where the spine is
    // node 0.
    const S32 spine = shape->indexOfNode(shape->indexOfName(internString("Bip01 Spine")));
    const S32 pelvis = shape->indexOfNode(shape->indexOfName(internString("Bip01 Pelvis")));

    ASSERT_TRUE(importOne(*shape, *file));

    ASSERT_EQ(shape->sequences.size(), before.sequences + 1);
    const TSShape::Sequence& walk = shape->sequences[before.sequences];
    EXPECT_EQ(shape->nameAt(walk.nameIndex), internString("walk"));
    // A base in the file counts from the start of the file's own array, so after the import it
    // must be moved on by what the shape already held. With R rotations before, the two new
    // keyframes are R and R + 1.
    EXPECT_EQ(walk.baseRotation, S32(before.rots));
    EXPECT_EQ(walk.baseTranslation, S32(before.trans));
    EXPECT_EQ(walk.baseScale, S32(before.scales));
    EXPECT_EQ(walk.firstGroundFrame, S32(before.ground));
    EXPECT_EQ(walk.firstTrigger, S32(before.triggers));
    EXPECT_TRUE(walk.rotationMatters.test(U32(spine)));
    // The member count shows that the file's bit was moved to the shape's node, not merely joined
    // by a second one.
    EXPECT_EQ(walk.rotationMatters.memberCount(), 1u);
    EXPECT_TRUE(walk.translationMatters.test(U32(pelvis)));
    EXPECT_EQ(walk.translationMatters.memberCount(), 1u);
    EXPECT_TRUE(walk.scaleMatters.test(U32(spine)));
    EXPECT_EQ(shape->rots[before.rots + 1].x, 2);
    EXPECT_FLOAT_EQ(shape->trans[before.trans + 1].x, 2.0f);
    EXPECT_FLOAT_EQ(shape->uniformScales[before.scales], 1.5f);
    EXPECT_FLOAT_EQ(shape->uniformScales[before.scales + 1], 2.5f);
    EXPECT_FLOAT_EQ(shape->groundTrans[before.ground].y, 3.0f);
    EXPECT_EQ(shape->groundRots[before.ground].x, 3);
    EXPECT_FLOAT_EQ(shape->triggers[before.triggers].pos, 0.5f);
    EXPECT_EQ(shape->sequenceIndexByName(internString("walk")), S32(before.sequences));
}

TEST_F(SequenceImportTest, TwoFilesInARowFollowEachOtherAndReuseKnownSequenceNames) {
    TSShape* shape = load(skeletonShape());
    SequenceFileDescription second = walkFile();
    second.sequenceNames = {"wave"}; // already a name of the shape
    AnimSequences* first = loadSequences("walk.dsq", buildSequenceFile(walkFile()));
    AnimSequences* other = loadSequences("wave.dsq", buildSequenceFile(second));
    ASSERT_TRUE(shape && first && other);
    const Counts before = countsOf(*shape);
    const S32 waveName = shape->indexOfName(internString("wave"));

    Vector<AnimSequences*> files;
    files.pushBack(first);
    files.pushBack(other);
    // Both files are reserved for in one call, and the same two offsets are then passed through
    // both imports, so the second file continues where the first stopped.
    shape->reserveSequenceKeyframes(files);
    S32 rotOffset = shape->rotStart;
    S32 transOffset = shape->transStart;
    ASSERT_TRUE(shape->addSequencesFromFile(*first, rotOffset, transOffset));
    ASSERT_TRUE(shape->addSequencesFromFile(*other, rotOffset, transOffset));

    // Two files with one rotating node and two keyframes each: 2 x 1 x 2 = 4. The second file's
    // rotations therefore begin at 2.
    EXPECT_EQ(rotOffset, S32(before.rots + 4));
    EXPECT_EQ(transOffset, S32(before.trans + 4));
    const TSShape::Sequence& imported = shape->sequences[before.sequences + 1];
    EXPECT_EQ(imported.nameIndex, waveName);
    EXPECT_EQ(imported.baseRotation, S32(before.rots + 2));
    EXPECT_EQ(imported.baseScale, S32(before.scales + 2));
    EXPECT_EQ(imported.firstGroundFrame, S32(before.ground + 1));
    EXPECT_EQ(imported.firstTrigger, S32(before.triggers + 1));
    EXPECT_EQ(shape->names.size(), before.names + 1); // only "walk" is new

    // Giving up on the list undoes both files.
    shape->cancelSequenceImport();
    // The counts include names, so the newly added "walk" has to go as well, while "wave", which
    // the shape had before, stays.
    EXPECT_TRUE(countsOf(*shape) == before);
}

TEST_F(SequenceImportTest, ARepeatedNodeNameMapsToTheShapesNextNodeOfThatName) {
    ShapeDescription description = skeletonShape();
    const S32 spineName = 1;
    description.nodes.push_back(node(spineName, 0)); // a second "Bip01 Spine", node 3
    // The subshape's node range must grow to take in the appended node.
    description.subShapes[0].numNodes += 1;
    TSShape* shape = load(description);
    ASSERT_TRUE(shape);

    SequenceFileDescription twice = walkFile();
    twice.nodeNames = {"Bip01 Spine", "Bip01 Spine"};
    // Both of the file's nodes now rotate, so two nodes times two keyframes need the four
    // rotations set on the next line.
    twice.sequences[0].rotationMatters.set(1);
    twice.rots = {quat(1), quat(2), quat(3), quat(4)};
    AnimSequences* file = loadSequences("twice.dsq", buildSequenceFile(twice));
    ASSERT_TRUE(file);
    const U32 before = shape->sequences.size();
    ASSERT_TRUE(importOne(*shape, *file));
    const TSIndexSet& rotations = shape->sequences[before].rotationMatters;
    // The file's first spine takes the shape's node 1 and its second takes node 3; mapping both to
    // the first match would leave a single member.
    EXPECT_TRUE(rotations.test(1));
    EXPECT_TRUE(rotations.test(3));
    EXPECT_EQ(rotations.memberCount(), 2u);

    SequenceFileDescription thrice = walkFile();
    // Three spines in the file against two in the shape: the third has no node left to take, so
    // the import is refused.
    thrice.nodeNames = {"Bip01 Spine", "Bip01 Spine", "Bip01 Spine"};
    AnimSequences* third = loadSequences("thrice.dsq", buildSequenceFile(thrice));
    ASSERT_TRUE(third);
    CapturedLog log;
    // Taken after the first import, so the sequence added by it must survive the refusal of this
    // one.
    const Counts unchanged = countsOf(*shape);
    EXPECT_FALSE(importOne(*shape, *third));
    EXPECT_EQ(log.containing("Sequence import failed: sequence node \"Bip01 Spine\" duplicated "
                             "more in sequence than in shape.")
                  .size(),
              1u);
    EXPECT_TRUE(countsOf(*shape) == unchanged);
}

// Files that load but that the import refuses: the shape keeps every count.
TEST_F(SequenceImportTest, RefusedImportsLeaveTheShapeAsItWas) {
    SequenceFileDescription old = walkFile();
    old.version = 8;
    old.triggers.clear();
    // Cleared together with the trigger array, so that the sequence does not claim a trigger the
    // file lacks; this file has to load and be refused only by the import.
    old.sequences[0].numTriggers = 0;
    SequenceFileDescription stranger = walkFile();
    stranger.nodeNames = {"Bip01 Spine", "tail"};
    SequenceFileDescription objectState = walkFile();
    objectState.sequences[0].visMatters.set(7); // the shape has two objects
    const struct {
        const char* name;
        SequenceFileDescription file;
        const char* message;
    } cases[] = {
        {"old.dsq", old, "old animation versions no longer supported!"},
        {"stranger.dsq", stranger,
         "Sequence import failed: animation \"stranger.dsq\" has a node \"tail\" not found in "
         "base shape \"shape1.dts\"."},
        {"state.dsq", objectState, "Sequence import failed: sequence \"walk\""},
    };
    // One shape serves all the cases, so each refusal must also leave it fit for the next import.
    TSShape* shape = load(skeletonShape());
    ASSERT_TRUE(shape);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimSequences* file = loadSequences(c.name, buildSequenceFile(c.file));
        ASSERT_TRUE(file);
        CapturedLog log;
        const Counts before = countsOf(*shape);
        EXPECT_FALSE(importOne(*shape, *file));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_TRUE(countsOf(*shape) == before);
    }
}

// Files the reader refuses: no resource, a line saying why.
TEST_F(SequenceImportTest, HostileOrNewerFilesAreNotLoaded) {
    SequenceFileDescription newer = walkFile();
    newer.version = 25;
    SequenceFileDescription longName = walkFile();
    // One character more than the 255 allowed.
    longName.nodeNames[0] = std::string(256, 'n');
    SequenceFileDescription outside = walkFile();
    outside.sequences[0].baseRotation = 1; // two keyframes from 1 in two rotations
    SequenceFileDescription strayNode = walkFile();
    strayNode.sequences[0].translationMatters.set(2); // the file names two nodes
    std::string huge = buildSequenceFile(walkFile());
    // Bytes 4 to 7 held the count 2. Read low byte first they now give 0x7F0000FF, which is still
    // positive as a signed number, so the reader has to compare it with the bytes left instead of
    // relying on its sign.
    huge[4] = char(0xFF); // a node-name count far past the bytes left
    huge[7] = char(0x7F);
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"newer.dsq", buildSequenceFile(newer),
         "Sequence import failed:  shape exporter newer than running executable"},
        {"long.dsq", buildSequenceFile(longName), "longer than 255"},
        {"outside.dsq", buildSequenceFile(outside), "outside the file"},
        {"stray.dsq", buildSequenceFile(strayNode), "outside the file"},
        {"huge.dsq", huge, "cut short"},
        {"cut.dsq", buildSequenceFile(walkFile()).substr(0, 40), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        // The refusal must come from loading itself, before any shape is involved.
        EXPECT_EQ(loadSequences(c.name, c.bytes), nullptr);
        EXPECT_FALSE(log.containing(c.message).empty());
    }
}

TEST_F(SequenceImportTest, VeryLargeFilesImportWithOneWarningEach) {
    SequenceFileDescription large = walkFile();
    // The sequence still uses only the first two rotations; the warning goes by the size of the
    // file's array.
    large.rots.assign(30001, quat(5));
    TSShape* shape = load(skeletonShape());
    AnimSequences* file = loadSequences("large.dsq", buildSequenceFile(large));
    ASSERT_TRUE(shape && file);
    CapturedLog log;
    // The size brings a warning, not a refusal. The two translations bring none, so each kind is
    // judged by its own count.
    EXPECT_TRUE(importOne(*shape, *file));
    EXPECT_EQ(log.containing("large number of node rotations: large.dsq (30001)").size(), 1u);
    EXPECT_TRUE(log.containing("large number of node translations").empty());
}
