// Fuzz target: ".dsq" sequence files through the sequence resource's create function, and
// every file that loads imported into the test skeleton and the import cancelled again.
// Seeds: files written by the shape tests' writer over the skeleton's nodes.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "content/shapeFiles.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file's bytes are built once, but each call parses them into a new shape, because an import
// changes the shape it is given. The bytes are copied first, as the stream needs a buffer it can
// write to. The caller owns the result.
std::unique_ptr<TSShape> skeleton() {
    static const std::string file = ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape());
    std::vector<U8> bytes(file.begin(), file.end());
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    return std::unique_ptr<TSShape>(static_cast<TSShape*>(constructTSShape(stream)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<AnimSequences> file(static_cast<AnimSequences*>(constructTSSequence(stream)));
    if (!file) {
        return 0;
    }
    // The shape is declared after the loaded file, so it is destroyed first and the file outlives
    // it.
    std::unique_ptr<TSShape> shape = skeleton();
    Vector<AnimSequences*> files;
    files.pushBack(file.get());
    // Keyframe room is reserved before the import, and the two offsets are taken from the shape
    // only after that.
    shape->reserveSequenceKeyframes(files);
    S32 rotOffset = shape->rotStart;
    S32 transOffset = shape->transStart;
    shape->addSequencesFromFile(*file, rotOffset, transOffset);
    shape->cancelSequenceImport();
    return 0;
}

FUZZ_SEEDS(seeds) {
    ShapeFiles::SequenceFileDescription file;
    // One name appears twice, so the import has to match a repeated node.
    file.nodeNames = {"Bip01 Spine", "Bip01 Pelvis", "Bip01 Spine"};
    file.rots = {ShortQuat(), ShortQuat()};
    file.trans = {Point3F(1, 0, 0), Point3F(2, 0, 0)};
    file.uniformScales = {1.5f, 2.5f};
    file.groundTrans = {Point3F(0, 3, 0)};
    file.groundRots = {ShortQuat()};
    file.triggers = {{1, 0.5f}};
    TSShape::Sequence walk = ShapeFiles::sequence(-1);
    // The counts fit the arrays above: one node set in each matters set times 2 keyframes gives
    // the 2 rotations, 2 translations and 2 uniform scales, and the single ground frame and
    // trigger have one entry each.
    walk.numKeyframes = 2;
    walk.flags = TSShape::SeqScaleUniform;
    walk.rotationMatters.set(0);
    walk.translationMatters.set(1);
    walk.scaleMatters.set(0);
    walk.visMatters.set(0);
    walk.numGroundFrames = 1;
    walk.numTriggers = 1;
    file.sequenceNames = {"walk"};
    file.sequences = {walk};
    seeds.add("walk.dsq", ShapeFiles::buildSequenceFile(file));
    // Only the version differs from the first seed's description.
    file.version = 8;
    seeds.add("old.dsq", ShapeFiles::buildSequenceFile(file));
}
