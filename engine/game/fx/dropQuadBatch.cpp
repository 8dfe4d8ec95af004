// DropQuadBatch: filling the client vertex array quad by quad and drawing it as GL quads.
#include "game/fx/dropQuadBatch.h"

#include "platform/glEntryTable.h"

// Gathers quads in one reused vertex array and draws it whenever it fills. The caller writes four
// vertices into the slot from begin, calls nextQuad after each quad and finishes with flush.
DropQuadBatch::Vertex* DropQuadBatch::begin() {
    mCount = 0;
    if (!mVertices) {
        mVertices.reset(new Vertex[mCapacity * 4]());
    }
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &mVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &mVertices[0].u);
    mCursor = mVertices.get();
    return mCursor;
}

DropQuadBatch::Vertex* DropQuadBatch::nextQuad() {
    ++mCount;
    if (mCount % mCapacity == 0) {
        draw(mCapacity);
        mCursor = mVertices.get();
    } else {
        mCursor += 4;
    }
    return mCursor;
}

void DropQuadBatch::flush() {
    // With a capacity of 100, 250 quads make two full draws and leave 50.
    const U32 rest = mCount % mCapacity;
    if (rest != 0) {
        draw(rest);
    }
}

void DropQuadBatch::draw(U32 quads) {
    glDrawArrays(GL_QUADS, 0, GLsizei(quads * 4));
}
