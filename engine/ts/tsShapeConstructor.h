// TSShapeConstructor: a script-made object that adds the sequences of a ".dsq" file to a
// shape. "baseShape" names the shape's file, "sequence0" the sequence file, optionally
// followed by a name that the file's last sequence takes. The shape is loaded (or found
// loaded) when the object is registered and stays loaded while the object lives, so the
// added sequences stay with it.
#pragma once

#include "console/simObject.h"
#include "core/resManager.h"

class TSShape;

class TSShapeConstructor : public SimObject {
public:
    DECLARE_CONOBJECT(TSShapeConstructor, SimObject);
    static void registerFields();

    // False, with the reason logged, when the shape or the sequence file does not load or
    // the sequences do not fit the shape; the shape is then left as it was.
    bool onAdd() override;

    TSShape* shape() const;
    StringTableEntry baseShape() const { return mBaseShape; }
    StringTableEntry sequence0() const { return mSequence0; }

private:
    bool addSequence(TSShape& shape, const char* entry);

    StringTableEntry mBaseShape = "";
    StringTableEntry mSequence0 = "";
    ResourceHandle mShapeHandle;
};
