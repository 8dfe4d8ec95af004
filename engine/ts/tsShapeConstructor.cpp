// TSShapeConstructor: loads its base shape and imports the sequence file named in
// "sequence0" into it.
#include "ts/tsShapeConstructor.h"

#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <cstring>
#include <string>

// Registration drives everything here: onAdd acquires the shape, keeps its handle and passes a
// non-empty sequence entry to addSequence, which appends the file's data to that shape. The handle
// is the shared state, and a failure after the shape is acquired releases it. The shape's import
// calls have a fixed order: reserve, add, and cancel if the add fails.
IMPLEMENT_CONOBJECT(TSShapeConstructor);

void TSShapeConstructor::registerFields() {
    Parent::registerFields();
    declareScalarField("baseShape", TypeString, Offset(mBaseShape, TSShapeConstructor));
    declareScalarField("sequence0", TypeString, Offset(mSequence0, TSShapeConstructor));
}

// A resource of another type casts to null, so onAdd treats it like a shape that did not load.
TSShape* TSShapeConstructor::shape() const {
    return dynamic_cast<TSShape*>(mShapeHandle.getInstance());
}

bool TSShapeConstructor::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    ResManager* manager = ResManager::get();
    if (!mBaseShape || !mBaseShape[0] || !manager) {
        Con::logError("TSShapeConstructor: no base shape");
        return false;
    }
    mShapeHandle.assign(manager->acquire(mBaseShape, false, false));
    TSShape* base = shape();
    if (!base) {
        Con::logError("TSShapeConstructor: unable to load shape %s", mBaseShape);
        mShapeHandle.release();
        return false;
    }
    if (mSequence0 && mSequence0[0] && !addSequence(*base, mSequence0)) {
        mShapeHandle.release();
        return false;
    }
    return true;
}

// The entry is "file" or "file name", split at the first space or tab.
bool TSShapeConstructor::addSequence(TSShape& base, const char* entry) {
    // For "run.dsq  sprint" the path length is 7 and the name skips both spaces to "sprint". With
    // no blank the name points at the terminator and is empty.
    const size_t pathLength = std::strcspn(entry, " \t");
    const std::string path(entry, pathLength);
    const char* name = entry + pathLength;
    name += std::strspn(name, " \t");

    ResourceHandle handle(ResManager::get()->acquire(path.c_str(), false, false));
    auto* file = dynamic_cast<AnimSequences*>(handle.getInstance());
    if (!file) {
        Con::logError("TSShapeConstructor: missing sequence %s for %s", path.c_str(), mBaseShape);
        return false;
    }
    Vector<AnimSequences*> files;
    files.pushBack(file);
    base.reserveSequenceKeyframes(files);
    S32 rotOffset = base.rotStart;
    S32 transOffset = base.transStart;
    const U32 before = base.sequences.size();
    if (!base.addSequencesFromFile(*file, rotOffset, transOffset)) {
        base.cancelSequenceImport();
        Con::logError("TSShapeConstructor: load sequence %s failed for %s", path.c_str(),
                      mBaseShape);
        return false;
    }
    // A file without sequences must not rename one the shape already had, hence the comparison
    // with the earlier count.
    if (*name && base.sequences.size() > before) {
        base.sequences[base.sequences.size() - 1].nameIndex = base.addName(internString(name));
    }
    return true;
}
