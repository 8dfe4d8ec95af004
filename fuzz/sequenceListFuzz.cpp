// Fuzz target: an avatar's sequence list file read and expanded, and the listed files
// imported into the test skeleton (the one ".dsq" beside it is "avatars/mwave.dsq"). Seeds:
// lists of quoted, bare and blank lines.
#include "core/memStream.h"
#include "core/resManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/playerShapeAssembly.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a sequence file with one node, "Bip01 Spine", and one sequence, "wave". The counts must
// agree: bit 0 of rotationMatters marks that single node as rotating, and 1 node times 2 keyframes
// gives the two entries in rots.
std::string waveFile() {
    ShapeFiles::SequenceFileDescription file;
    file.nodeNames = {"Bip01 Spine"};
    file.rots = {ShortQuat(), ShortQuat()};
    TSShape::Sequence sequence = ShapeFiles::sequence(-1);
    sequence.numKeyframes = 2;
    sequence.rotationMatters.set(0);
    file.sequenceNames = {"wave"};
    file.sequences = {sequence};
    return ShapeFiles::buildSequenceFile(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    // Clearing comes before both writes below, so nothing from the previous input remains; for the
    // same reason the wave file is written again each time, though its bytes are built once.
    FuzzSandbox::clearFiles();
    ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
    static const std::string wave = waveFile();
    FuzzSandbox::writeFile("avatars/mwave.dsq", wave.data(), wave.size());
    FuzzSandbox::writeFile("avatars/list.txt", data, size);
    static const std::string skeleton = ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape());
    // Each input gets its own shape, because importing changes it and the sequences of one list
    // must not carry over to the next.
    std::vector<U8> bytes(skeleton.begin(), skeleton.end());
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<TSShape> shape(static_cast<TSShape*>(constructTSShape(stream)));
    PlayerShapeAssembly assembly;
    if (assembly.readSequenceFile("avatars/list.txt", "avatars/base.dts", "m", "hipb")) {
        char error[PlayerShapeAssembly::ErrorBufferSize] = "";
        assembly.importSequences(*shape, "avatars/base.dts", error);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("bare.txt", "!wave\n!gwalk\nextra/dance.dsq dance");
    // Covers a blank line, a key without a number and a quote that is never closed.
    seeds.add("quoted.txt", "sequence0 = \"!wave\"\n\nsequence = \"x\"\nsequence2 = \"open\n");
}
