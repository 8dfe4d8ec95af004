// Reading a ".dts" stream: the header, the word buffer assembled in a measuring and a
// copying pass, the sequences and the material list.
//
// Stream: version word (bits 0-7 the version, the upper 16 bits the exporter version), the
// buffer's word count N, the starts of its 16-bit and 8-bit streams (in words), N words,
// the sequence count and records, the material list.
#include "ts/tsShape.h"

#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshScratch.h"
#include "ts/tsShapeBuffer.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace {

// The smallest sequence record: fifteen words and eight empty index sets of two words.
constexpr U64 MinSequenceBytes = 15 * 4 + 8 * 2 * 4;

// Returns false so that a caller can log and refuse in one statement. The error log gets the
// general message, the debug log the reason.
bool badShapeFile(const char* reason) {
    Con::logError("Error: bad shape file.");
    Con::logDebug("TSShape::read: %s", reason);
    return false;
}

// The comparison guards the unsigned subtraction: a position at or past the end gives 0 instead of
// wrapping to a huge count.
U32 tsShapeReadBytesLeft(const Stream& stream) {
    return stream.size() > stream.tell() ? stream.size() - stream.tell() : 0;
}

// count records of itemsEach items of the 32-bit or the 16-bit stream into a growable array.
template <class T>
void copyRecords(TSShapeBuffer& buffer, S32 count, U32 itemsEach, bool halves, Vector<T>& out) {
    // Multiplied in 64 bits so that a large count cannot wrap: a billion records of five words ask
    // for 5000000000 items, where 32 bits would give 705032704. The room is tested before the
    // array is sized, so a bad count causes no allocation.
    const U64 items = U64(count) * itemsEach;
    if (!(halves ? buffer.hasRoom16(items) : buffer.hasRoom32(items))) {
        buffer.fail();
        return;
    }
    out.setSize(U32(count));
    if (halves) {
        buffer.copy16(U32(items), out.data());
    } else {
        buffer.copy32(U32(items), out.data());
    }
}

// Copying goes by the number of words and not by sizeof(T), so wordsEach must match the record's
// layout in memory.
template <class T>
void copyRecords32(TSShapeBuffer& buffer, S32 count, U32 wordsEach, Vector<T>& out) {
    copyRecords(buffer, count, wordsEach, false, out);
}

template <class T>
void copyRecords16(TSShapeBuffer& buffer, S32 count, U32 halvesEach, Vector<T>& out) {
    copyRecords(buffer, count, halvesEach, true, out);
}

// Records placed in the block; while measuring they stay readable in the buffer, so that
// the checks and the mesh skip test see them in both passes.
template <class T>
void blockRecords32(TSShapeBuffer& buffer, S32 count, U32 wordsEach, TSBlockArray<T>& out) {
    if (!buffer.hasRoom32(U64(count) * wordsEach)) {
        buffer.fail();
        return;
    }
    out.set(static_cast<T*>(buffer.toBlock32(U32(count) * wordsEach, true)), U32(count));
}

} // namespace

// The order of the reads is the order in the file. Without a name, nameIndex keeps the value it
// had.
bool TSShape::Sequence::read(Stream& stream, bool withName) {
    if (withName) {
        stream.read(&nameIndex);
    }
    stream.read(&flags);
    stream.read(&numKeyframes);
    stream.read(&duration);
    stream.read(&priority);
    stream.read(&firstGroundFrame);
    stream.read(&numGroundFrames);
    stream.read(&baseRotation);
    stream.read(&baseTranslation);
    stream.read(&baseScale);
    stream.read(&baseObjectState);
    stream.read(&baseDecalState);
    stream.read(&firstTrigger);
    stream.read(&numTriggers);
    stream.read(&toolBegin);
    // The sets follow one another in the stream in this order, which differs from the order in
    // which they are tested below.
    TSIndexSet* const sets[] = {&rotationMatters, &translationMatters, &scaleMatters,
                                &decalMatters,    &iflMatters,         &visMatters,
                                &frameMatters,    &matFrameMatters};
    for (TSIndexSet* set : sets) {
        if (!set->readFromStream(stream)) {
            return false;
        }
    }
    // The dirty flags are not in the file but derived from the sets: a set whose firstSet lies
    // below MaxIndices has a member. Rotation, translation and scale share one flag, the other
    // sets have one each.
    dirtyFlags = 0;
    if (rotationMatters.firstSet() < TSIndexSet::MaxIndices ||
        translationMatters.firstSet() < TSIndexSet::MaxIndices ||
        scaleMatters.firstSet() < TSIndexSet::MaxIndices) {
        dirtyFlags |= TransformDirty;
    }
    const struct {
        const TSIndexSet& set;
        U32 flag;
    } others[] = {{visMatters, VisDirty},
                  {frameMatters, FrameDirty},
                  {matFrameMatters, MatFrameDirty},
                  {decalMatters, DecalDirty},
                  {iflMatters, IflDirty}};
    for (const auto& other : others) {
        if (other.set.firstSet() < TSIndexSet::MaxIndices) {
            dirtyFlags |= other.flag;
        }
    }
    // This one status check stands for the field reads above, whose results are not looked at.
    return stream.getStatus() == IoStatus::Ok;
}

// Loads a shape in stream order, except that the word buffer is read early and interpreted late:
// its assembly needs the material count, which comes near the end of the stream. The sequences are
// checked last because they refer to records that the assembly creates.
bool TSShape::read(Stream& stream) {
    Vector<U32> words;
    U32 start16 = 0;
    U32 start8 = 0;
    if (!readHeader(stream, words, start16, start8)) {
        return false;
    }
    if (!readSequences(stream)) {
        return badShapeFile("the sequences are cut short");
    }
    // Must exist before readWordBuffer, which takes the number of materials from it.
    materialList.reset(new TSMaterialList);
    if (!materialList->read(stream)) {
        return badShapeFile("the material list cannot be read");
    }
    if (!readWordBuffer(words, start16, start8)) {
        // Records may still point into the freed words: a refused shape keeps none.
        decals.set(nullptr, 0);
        iflMaterials.set(nullptr, 0);
        details.set(nullptr, 0);
        decalStates.set(nullptr, 0);
        return badShapeFile("the word buffer holds counts or indices outside its records");
    }
    if (!checkSequences()) {
        return badShapeFile("a sequence names keyframes, states or records it does not have");
    }
    // Reached once all checks have passed, so the setup after loading works on complete records.
    initAfterLoad();
    return true;
}

// Runs the same assembly twice. The first pass has no block and just measures how many bytes are
// needed; the second copies into a block of exactly that size. Both must therefore take the same
// path through the data, and whatever steers that path is set before the first pass.
bool TSShape::readWordBuffer(Vector<U32>& words, U32 start16, U32 start8) {
    TSShapeBuffer buffer(words.data(), words.size(), start16, start8);
    buffer.version = version;
    buffer.materialCount = materialList->size();
    buffer.assembly = TSMesh::chosenAssembly();
    // Copied once from the shared setting so that both passes skip the same meshes.
    mSkipLoadDLs = TSShapeInstance::smSkipLoadDLs;
    buffer.startPass(nullptr, 0);
    if (!assembleFromBuffer(buffer)) {
        return false;
    }
    const U64 blockBytes = buffer.blockBytes();
    // A shape that needs no block bytes still requests one byte, so the allocator is not asked for
    // zero.
    memoryBlock = static_cast<U8*>(ENV_ALLOC(blockBytes > 0 ? blockBytes : 1));
    buffer.startPass(memoryBlock, blockBytes);
    // A copying pass that used a different number of bytes than was measured refuses the shape.
    return assembleFromBuffer(buffer) && buffer.blockBytes() == blockBytes;
}

bool TSShape::readHeader(Stream& stream, Vector<U32>& words, U32& start16, U32& start8) {
    U32 versionWord = 0;
    if (!stream.read(&versionWord)) {
        return badShapeFile("no version word");
    }
    // The low byte is the version and the upper half the exporter version: 0x00030005 gives
    // version 5 from exporter version 3. Bits 8 to 15 are ignored.
    const S32 fileVersion = S32(versionWord & 0xFF);
    exporterVersion = S32(versionWord) >> 16;
    if (fileVersion > Version) {
        Con::logError("Error: attempt to load a version %i dts-shape, can currently only load "
                      "version %i and before.",
                      fileVersion, Version);
        return false;
    }
    version = fileVersion;
    // Together with the test above this admits exactly one version; the two tests are separate so
    // that the log tells newer files from older ones.
    if (version < Version) {
        Con::logError("old shape formats no longer supported!");
        return false;
    }
    U32 wordCount = 0;
    stream.read(&wordCount);
    stream.read(&start16);
    stream.read(&start8);
    if (stream.getStatus() != IoStatus::Ok) {
        return badShapeFile("the header is cut short");
    }
    // Tested before the words are allocated, so a false count cannot ask for more memory than the
    // file could fill. The starts must be in order: with 100 words and starts 60 and 90, words 0
    // to 59 are the 32-bit stream, 60 to 89 the 16-bit one and 90 to 99 the 8-bit one.
    if (U64(wordCount) * 4 > tsShapeReadBytesLeft(stream) || start16 > start8 ||
        start8 > wordCount) {
        return badShapeFile("the word buffer does not fit the file");
    }
    words.setSize(wordCount);
    // The byte count cannot wrap in 32 bits, since it was found to fit the bytes left in the
    // stream.
    if (!stream.readBytes(wordCount * 4, words.data())) {
        return badShapeFile("the word buffer is cut short");
    }
    return true;
}

bool TSShape::readSequences(Stream& stream) {
    U32 count = 0;
    // Each record takes at least 124 bytes, which bounds the count before the array is sized: with
    // 1000 bytes left, 8 sequences pass and 9 are refused.
    if (!stream.read(&count) || U64(count) * MinSequenceBytes > tsShapeReadBytesLeft(stream)) {
        return false;
    }
    sequences.setSize(count);
    for (Sequence& sequence : sequences) {
        if (!sequence.read(stream, true)) {
            return false;
        }
    }
    return true;
}

// The steps read on from where the one before stopped and use its counts, so their order is fixed.
// The first failure ends the pass.
bool TSShape::assembleFromBuffer(TSShapeBuffer& buffer) {
    return assembleCounts(buffer) && assembleRecords(buffer) && assembleKeyframes(buffer) &&
           assembleMeshes(buffer) && assembleNames(buffer);
}

// The table lists the counts in buffer order, so moving an entry would assign the wrong numbers.
// These counts size the arrays of every later step.
bool TSShape::assembleCounts(TSShapeBuffer& buffer) {
    S32* const counts[] = {
        &mCounts.nodes,           &mCounts.objects,       &mCounts.decals,
        &mCounts.subShapes,       &mCounts.iflMaterials,  &mCounts.rotations,
        &mCounts.translations,    &mCounts.uniformScales, &mCounts.alignedScales,
        &mCounts.arbitraryScales, &mCounts.groundFrames,  &mCounts.objectStates,
        &mCounts.decalStates,     &mCounts.triggers,      &mCounts.details,
        &mCounts.meshes,          &mCounts.names,
    };
    for (S32* count : counts) {
        *count = buffer.readS32();
        // A negative count marks the buffer as failed, but reading goes on; the return value
        // reports it at the end.
        if (*count < 0) {
            buffer.fail();
        }
    }
    // The buffer stores the size as an integer, so it is read as one and then converted.
    smallestVisibleSize = F32(buffer.readS32());
    smallestVisibleDL = buffer.readS32();
    buffer.checkGuard();
    radius = buffer.readF32();
    tubeRadius = buffer.readF32();
    center = buffer.readPoint3F();
    bounds.min = buffer.readPoint3F();
    bounds.max = buffer.readPoint3F();
    buffer.checkGuard();
    return !buffer.failed();
}

bool TSShape::assembleRecords(TSShapeBuffer& buffer) {
    copyRecords32(buffer, mCounts.nodes, 5, nodes);
    buffer.checkGuard();
    copyRecords32(buffer, mCounts.objects, 6, objects);
    buffer.checkGuard();
    blockRecords32(buffer, mCounts.decals, 5, decals);
    buffer.checkGuard();
    blockRecords32(buffer, mCounts.iflMaterials, 5, iflMaterials);
    buffer.checkGuard();
    Vector<S32>* const subShapeTables[] = {&subShapeFirstNode,  &subShapeFirstObject,
                                           &subShapeFirstDecal, &subShapeNumNodes,
                                           &subShapeNumObjects, &subShapeNumDecals};
    for (U32 i = 0; i < 6; ++i) {
        copyRecords32(buffer, mCounts.subShapes, 1, *subShapeTables[i]);
        // The guard follows tables 2 and 5, that is, after the three first-index tables and again
        // after the three count tables.
        if (i % 3 == 2) {
            buffer.checkGuard();
        }
    }
    if (buffer.failed()) {
        return false;
    }
    // Only sized here, one entry per subshape: the buffer holds no values for it.
    subShapeFirstTranslucentObject.setSize(U32(mCounts.subShapes));
    return true;
}

bool TSShape::assembleKeyframes(TSShapeBuffer& buffer) {
    const S32 nodeCount = mCounts.nodes;
    // Both streams are tested before either is used, because the two block copies below have no
    // test of their own. A default pose takes four 16-bit items for the rotation and three words
    // for the translation.
    if (!buffer.hasRoom16(U64(nodeCount) * 4) || !buffer.hasRoom32(U64(nodeCount) * 3)) {
        buffer.fail();
        return false;
    }
    defaultRots.set(static_cast<ShortQuat*>(buffer.toBlock16(U32(nodeCount) * 4)), U32(nodeCount));
    // The block is aligned after each run of 16-bit data, before more 32-bit data follows.
    buffer.alignBlock();
    defaultTrans.set(static_cast<Point3F*>(buffer.toBlock32(U32(nodeCount) * 3)), U32(nodeCount));
    copyRecords32(buffer, mCounts.translations, 3, trans);
    copyRecords16(buffer, mCounts.rotations, 4, rots);
    buffer.alignBlock();
    buffer.checkGuard();
    copyRecords32(buffer, mCounts.uniformScales, 1, uniformScales);
    copyRecords32(buffer, mCounts.alignedScales, 3, alignedScales);
    // Factors and rotations of the arbitrary scales share one count, as the ground frames'
    // translations and rotations do below.
    copyRecords32(buffer, mCounts.arbitraryScales, 3, arbScaleFactors);
    copyRecords16(buffer, mCounts.arbitraryScales, 4, arbScaleRots);
    buffer.alignBlock();
    buffer.checkGuard();
    copyRecords32(buffer, mCounts.groundFrames, 3, groundTrans);
    copyRecords16(buffer, mCounts.groundFrames, 4, groundRots);
    buffer.alignBlock();
    buffer.checkGuard();
    copyRecords32(buffer, mCounts.objectStates, 3, objectStates);
    buffer.checkGuard();
    blockRecords32(buffer, mCounts.decalStates, 1, decalStates);
    buffer.checkGuard();
    copyRecords32(buffer, mCounts.triggers, 2, triggers);
    buffer.checkGuard();
    blockRecords32(buffer, mCounts.details, 7, details);
    buffer.checkGuard();
    // The records are checked in both passes and before assembleMeshes, which uses their indices
    // to decide what to skip.
    return !buffer.failed() && checkRecords(buffer.materialCount);
}

bool TSShape::assembleMeshes(TSShapeBuffer& buffer) {
    const S32 meshCount = mCounts.meshes;
    if (!buffer.hasRoom32(U64(meshCount))) { // every mesh has at least its type word
        buffer.fail();
        return false;
    }
    meshes.setSize(U32(meshCount));
    buffer.meshArrays.setSize(U32(meshCount));
    buffer.nodeCount = mCounts.nodes > 0 ? U32(mCounts.nodes) : 0;
    // The lower of the two, so that the cut does not go past the smallest visible detail: a
    // setting of 3 with a smallest visible detail of 2 gives 2.
    const S32 detailLimit = mSkipLoadDLs < smallestVisibleDL ? mSkipLoadDLs : smallestVisibleDL;
    // The cursors carry over from mesh to mesh, which works because the loop asks about rising
    // mesh indices. They start at 0 again in each pass.
    U32 objectCursor = 0;
    U32 decalCursor = 0;
    TSMeshScratch scratch;
    for (S32 i = 0; i < meshCount; ++i) {
        const bool skip = isMeshSkipped(i, detailLimit, objectCursor, decalCursor);
        const U32 type = buffer.read32();
        buffer.meshIndex = U32(i);
        // Called for skipped meshes too, as the next mesh's data begins behind this one's.
        TSMesh* mesh = TSMesh::assembleMesh(buffer, type, skip, scratch);
        // A mesh held by the scratch object would not outlive this function, so it is not entered
        // in the shape's list.
        if (!scratch.holds(mesh)) {
            meshes[i] = mesh;
        }
        if (buffer.failed()) {
            return false;
        }
        if (mesh && mesh->getMeshType() != TSMesh::DecalMeshType) {
            TSMeshArrays& arrays = buffer.meshArrays[i];
            arrays.recorded = true;
            arrays.skipped = skip;
            mesh->recordArrays(arrays);
        }
    }
    buffer.checkGuard();
    return !buffer.failed();
}

// Finds the object or decal whose mesh range holds the index, then compares its subshape with that
// of the limiting detail. Owners in earlier subshapes lose their meshes, owners in later ones keep
// them, and within the same subshape the mesh's slot decides.
bool TSShape::isMeshSkipped(S32 meshIndex, S32 detailLimit, U32& objectCursor,
                            U32& decalCursor) const {
    // A limit of 0 drops nothing, and a negative one must not reach the index into details below.
    if (detailLimit <= 0) {
        return false;
    }
    const S32 subShape = details[detailLimit].subShapeNum;
    if (subShape < 0) {
        return false; // a billboard level has no mesh slots to drop
    }
    const S32 detailSlot = details[detailLimit].objectDetailNum;
    const bool hasNext = subShape + 1 < S32(subShapeFirstObject.size());
    // Objects first, then decals; a cursor only moves past ranges that lie below the mesh.
    while (objectCursor < objects.size() &&
           objects[objectCursor].startMeshIndex + objects[objectCursor].numMeshes <= meshIndex) {
        ++objectCursor;
    }
    S32 owner = -1;
    S32 firstOfSubShape = 0;
    S32 firstOfNext = 0;
    S32 rangeStart = 0;
    if (objectCursor < objects.size() && objects[objectCursor].startMeshIndex <= meshIndex) {
        owner = S32(objectCursor);
        rangeStart = objects[objectCursor].startMeshIndex;
        firstOfSubShape = subShapeFirstObject[subShape];
        firstOfNext = hasNext ? subShapeFirstObject[subShape + 1] : 0;
    } else {
        while (decalCursor < decals.size() &&
               decals[decalCursor].startMeshIndex + decals[decalCursor].numMeshes <= meshIndex) {
            ++decalCursor;
        }
        // A mesh that lies in no object's and no decal's range is loaded.
        if (decalCursor >= decals.size() || decals[decalCursor].startMeshIndex > meshIndex) {
            return false;
        }
        owner = S32(decalCursor);
        rangeStart = decals[decalCursor].startMeshIndex;
        firstOfSubShape = subShapeFirstDecal[subShape];
        firstOfNext = hasNext ? subShapeFirstDecal[subShape + 1] : 0;
    }
    if (owner < firstOfSubShape) {
        return true;
    }
    if (hasNext && owner >= firstOfNext) {
        return false;
    }
    // Lower slots hold the finer details. For an owner whose range starts at mesh 10 and a
    // detailSlot of 2, meshes 10 and 11 are skipped and 12 onwards are loaded.
    return meshIndex - rangeStart < detailSlot;
}

bool TSShape::assembleNames(TSShapeBuffer& buffer) {
    if (!buffer.hasRoom8(U64(mCounts.names))) { // every name has at least its NUL
        buffer.fail();
        return false;
    }
    names.setSize(U32(mCounts.names));
    for (StringTableEntry& name : names) {
        // The text is read in the measuring pass as well, so that both passes move through the
        // strings alike.
        const char* text = buffer.readString();
        if (!text) {
            return false;
        }
        // Names are interned once, in the copying pass.
        name = buffer.measuring() ? nullptr : internString(text, false);
    }
    buffer.alignBlock();
    buffer.checkGuard();
    // The alpha arrays take block space but no data from the buffer. Allocating them in both
    // passes keeps the measured size right.
    alphaIn.set(static_cast<F32*>(buffer.alloc32(U32(mCounts.details))), U32(mCounts.details));
    alphaOut.set(static_cast<F32*>(buffer.alloc32(U32(mCounts.details))), U32(mCounts.details));
    mergeVertexOffsets.setSize(U32(mCounts.objects));
    for (S32& offset : mergeVertexOffsets) {
        offset = -1;
    }
    return !buffer.failed();
}
