// TSDecalMeshRecord: one detail of a shape decal, a textured patch lying on a mesh of the
// decal's object. It owns no vertices: it borrows those of its target mesh and projects
// texture coordinates onto them through a pair of planes per decal frame. Its own arrays
// are kept apart from the mesh arrays it inherits, which stay empty, so that every plain
// mesh operation on it does nothing.
#pragma once

#include "ts/tsMesh.h"

class TSDecalMeshRecord : public TSMesh {
public:
    TSDecalMeshRecord() { meshType = DecalMeshType; }

    // Reads the record at the buffer's positions. A skipped record keeps pointers into the
    // buffer. False (the buffer failed) when it is cut short or a primitive, frame start
    // or material lies outside the record.
    bool readDecalFromBuffer(TSShapeBuffer& buffer, bool skip);
    // False, writing a partial record, when a count does not fit its file word.
    bool writeDecalToBuffer(TSShapeBufferWriter& writer) const;

    // Ties the decal to the mesh it lies on; false (left untied) when an index names a
    // vertex past the target's frame.
    bool attachTarget(TSMesh* target);
    // Draws decal frame decalFrame over vertex frame frame of the target mesh.
    void render(S32 frame, S32 decalFrame, TSMaterialList* materials) override;

    TSMesh* targetMesh = nullptr;
    TSBlockArray<MeshPrimitive> decalPrimitives;
    TSBlockArray<U16> decalIndices; // vertex indices into one frame of the target mesh
    TSBlockArray<S32> frameStartPrimitives;
    TSBlockArray<Point4F> texGenS;
    TSBlockArray<Point4F> texGenT;
    U32 materialIndex = MeshPrimitive::NoMaterial;
};
