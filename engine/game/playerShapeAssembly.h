// PlayerShapeAssembly: what an avatar datablock keeps to assemble its shape: the part
// shapes merged into the base shape (held loaded for the datablock's life), and the
// sequence list file's entries, raw and expanded per gender and genre, whose ".dsq" files
// are imported into the shape.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "platform/types.h"

#include <memory>

class TSShape;

class PlayerShapeAssembly {
public:
    static constexpr U32 MaxSequences = 1023;
    static constexpr U32 MaxEntryLength = 255;
    static constexpr U32 ErrorBufferSize = 256;

    PlayerShapeAssembly();

    // Loads every ".dts" of the folder except the base shape file; shapes without meshes or
    // objects are logged and left out. False for an empty folder.
    bool loadPartShapes(const char* folder, const char* shapeFile);
    // The loaded part shapes, in load order.
    Vector<TSShape*> partShapes() const;

    // Fills the raw list from the file, then expands it. False when it cannot be opened.
    bool readSequenceFile(const char* fileName, const char* shapeFile, const char* gender,
                          const char* genres);
    void expandSequenceList(const char* shapeFile, const char* gender, const char* genres);

    // Loads every listed file and imports them all into the shape, or none: a missing or
    // refused file leaves the shape as it was, with its entry in error (256 characters).
    bool importSequences(TSShape& shape, const char* shapeFile, char* error);

    // Empty entries are null.
    StringTableEntry rawEntry(U32 index) const { return mRaw[index]; }
    StringTableEntry expandedEntry(U32 index) const { return mExpanded[index]; }

private:
    void readLine(const char* line, U32 lineNumber, U32& quotedCount);

    StringTableEntry mRaw[MaxSequences];
    StringTableEntry mExpanded[MaxSequences];
    Vector<std::unique_ptr<ResourceHandle>> mPartShapes;
};
