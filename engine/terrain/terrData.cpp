// TerrainBlock: fields, adding and removing, the ghost form, height and normal queries and
// the empty-square runs.
#include "terrain/terrData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "dgl/gBitmap.h"
#include "dgl/materialPropertyMap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/blender.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CO_NETOBJECT(TerrainBlock);

namespace {

// Half the side of the object box. The terrain repeats without end, so the box is made far larger
// than one tile.
constexpr F32 TerrDataHugeExtent = 1e8f;
// Light 16 of 31 in each channel (red bits 1-5, green 6-10, blue 11-15): leaves texels as
// they are until the light map is computed.
constexpr U16 NeutralLight = U16((16u << 1) | (16u << 6) | (16u << 11));
// Loaded by onAdd for ghosts.
const char* const FalloffTextureName = "common/lighting/lightFalloffMono";

// Each named material slot's index in the material property map, -1 for none: the name
// without a leading "terrain.", and of a path only its last part.
void lookUpMaterialProperties(const TerrainFile& file,
                              S32 (&indices)[TerrainFile::MaterialGroups]) {
    // An unnamed slot gets -1. Otherwise the prefix is removed first, in any letter case, and then
    // everything up to the last slash: "Terrain.base/sand" is looked up as "sand".
    const MaterialPropertyMap* map = MaterialPropertyMap::instance();
    for (U32 slot = 0; slot < TerrainFile::MaterialGroups; ++slot) {
        const char* name = file.materialNames[slot];
        if (!name || !name[0]) {
            indices[slot] = -1;
            continue;
        }
        if (stringCompareNoCaseN(name, "terrain.", 8) == 0) {
            name += 8;
        }
        const char* slash = stringFindLastChar(name, '/');
        indices[slot] = map->indexOf(slash ? slash + 1 : name);
    }
}

} // namespace

TerrainBlock::TerrainBlock() {
    setTypeMask(StaticObjectType | TerrainObjectType | StaticRenderedObjectType |
                StaticShadowCasterObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    // Until onAdd has read the material names, no slot has a property entry.
    for (S32& index : mMaterialPropertyIndex) {
        index = -1;
    }
}

// Convexes on the shared ring name this block as their owner, so they must go with it, even if
// onRemove did not run. After onRemove there are none left to find.
TerrainBlock::~TerrainBlock() {
    deleteConvexes();
}

void TerrainBlock::registerFields() {
    // The parent's fields come first, because "position" has to be declared before it can be
    // withdrawn.
    Parent::registerFields();
    // The block places itself.
    undeclareField("position");
    beginFieldGroup("Media");
    declareScalarField("detailTexture", TypeFilename, Offset(mDetailTextureName, TerrainBlock));
    declareScalarField("terrainFile", TypeFilename, Offset(mTerrainFileName, TerrainBlock));
    declareScalarField("bumpTexture", TypeFilename, Offset(mBumpTextureName, TerrainBlock));
    endFieldGroup("Media");
    beginFieldGroup("Misc");
    declareScalarField("squareSize", TypeS32, Offset(squareSize, TerrainBlock));
    declareScalarField("emptySquares", TypeS32Vector, Offset(emptySquares, TerrainBlock));
    declareScalarField("bumpScale", TypeF32, Offset(bumpScale, TerrainBlock));
    declareScalarField("bumpOffset", TypeF32, Offset(bumpOffset, TerrainBlock));
    declareScalarField("zeroBumpScale", TypeS32, Offset(zeroBumpScale, TerrainBlock));
    endFieldGroup("Misc");
}

// ---- Adding and removing ----------------------------------------------------------------

void TerrainBlock::checkSquareSize() {
    // Grid coordinates are found by dividing by the square width, so a size of zero or less must
    // not get through. Both onAdd and unpackUpdate call this before the size is used.
    if (squareSize <= 0) {
        Con::logWarning("TerrainBlock: squareSize %d is not positive; using %d", squareSize,
                        DefaultSquareSize);
        squareSize = DefaultSquareSize;
    }
}

// mFile just points at the instance held by mFileHandle, and is null if the resource is not a
// TerrainFile. Whoever releases the handle must clear mFile too.
void TerrainBlock::setFile(ResourceObject* entry) {
    mFileHandle.assign(entry);
    mFile = dynamic_cast<TerrainFile*>(mFileHandle.getInstance());
}

// Gives null when the block holds no file or the resource manager does not exist.
ResourceObject* TerrainBlock::fileResource() const {
    ResourceObject* entry = mFileHandle.getEntry();
    return entry && ResManager::get() ? ResManager::get()->lockAndLoad(entry, false, false)
                                      : nullptr;
}

// The connection's error for a file this client lacks; the connection reports it and drops.
void TerrainBlock::reportMissingFile(const char* path) {
    NetConnection::setPacketError("You are missing a file needed to play this mission: %s", path);
}

bool TerrainBlock::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The size is checked before squareWidth is read, as the position below depends on it.
    checkSquareSize();
    const F32 s = squareWidth();
    // Moves the tile's corner back by 128 squares on both axes, which puts the middle of the
    // 256-square tile at the origin. With a square width of 8 the corner is at -1024.
    setPosition(Point3F(-128.0f * s, -128.0f * s, 0.0f));

    const char* fileName = mTerrainFileName ? mTerrainFileName : "";
    ResManager* manager = ResManager::get();
    setFile(manager ? manager->acquire(fileName, true, false) : nullptr);
    // A ghost reports the missing path through the connection; on the server the add just fails.
    if (!mFile) {
        if (isGhost()) {
            reportMissingFile(fileName);
        }
        mFileHandle.release();
        return false;
    }
    lookUpMaterialProperties(*mFile, mMaterialPropertyIndex);
    setObjBox(Box3F(Point3F(-TerrDataHugeExtent, -TerrDataHugeExtent, -TerrDataHugeExtent),
                    Point3F(TerrDataHugeExtent, TerrDataHugeExtent, TerrDataHugeExtent)));
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);

    if (isGhost()) {
        // mCRC came from the server through unpackUpdate and must match the local file, since
        // heights that differ would make client and server disagree about the ground. The server's
        // side takes the value from its own file further down.
        if (mCRC != mFileHandle.getEntry()->crc) {
            NetConnection::setPacketError(
                "Your terrain file doesn't match the version that is running on the server.");
            mFileHandle.release();
            mFile = nullptr;
            return false;
        }
        if (mDetailTextureName && mDetailTextureName[0]) {
            mDetailTexture.set(mDetailTextureName, KindDetail);
        }
        if (mBumpTextureName && mBumpTextureName[0]) {
            mBumpTexture.set(mBumpTextureName, KindBump);
            // A GL name of 0 means the bump texture did not load. This is logged but does not fail
            // the add, and the inverted copy is then not requested.
            if (mBumpTexture.glName() == 0) {
                Con::logError("Error: missing bump map texture\n%s", mBumpTextureName);
            } else {
                mInvertedBumpTexture.set(mBumpTextureName, KindBumpInverted);
            }
        }
        mLightMap.reset(new GBitmap(LightMapSize, LightMapSize, false, GBitmap::RGB5551));
        U16* light = reinterpret_cast<U16*>(mLightMap->pixelAddress(0, 0));
        for (U32 i = 0; i < LightMapSize * LightMapSize; ++i) {
            light[i] = NeutralLight;
        }
        std::string missingTexture;
        // A failure without a texture name is not reported here, but the file is dropped and the
        // add fails in both cases.
        if (!refreshMaterialTextures(&missingTexture)) {
            if (!missingTexture.empty()) {
                reportMissingFile(missingTexture.c_str());
            }
            mFileHandle.release();
            mFile = nullptr;
            return false;
        }
        // The key is kept so that releaseClientResources can remove the callback, which holds a
        // plain pointer to this block.
        mTextureCallbackKey = TextureManager::addEventCallback(textureEvent, this);
        mFalloffTexture.set(FalloffTextureName, KindBitmap, true);
        allocateVertexBuffer();
    } else {
        mCRC = mFileHandle.getEntry()->crc;
    }
    addToWorld();
    // The runs are applied last, as they need the loaded file; a run outside the tile makes the
    // add return false.
    return unpackEmpties();
}

void TerrainBlock::releaseClientResources() {
    mBlender.reset();
    // The key is reset after removal, so a second call does nothing. A block that never
    // registered, such as one on the server, still has a negative key.
    if (mTextureCallbackKey >= 0) {
        TextureManager::removeEventCallback(mTextureCallbackKey);
        mTextureCallbackKey = -1;
    }
}

void TerrainBlock::onRemove() {
    mBlender.reset();
    removeFromWorld();
    freeVertexBuffer();
    TerrainTextureCache::flush();
    releaseClientResources();
    // The shared ring must hold no convexes of this block once it has left the simulation.
    deleteConvexes();
    Parent::onRemove();
}

void TerrainBlock::textureEvent(U32 eventCode, void* user) {
    // The pointer is the one onAdd registered. Event codes other than 0 and 1 are ignored.
    auto* block = static_cast<TerrainBlock*>(user);
    // Zombify: the cached textures and the vertex buffer go with the GL context.
    if (eventCode == 0) {
        TerrainTextureCache::flush();
        block->freeVertexBuffer();
    } else if (eventCode == 1) {
        block->allocateVertexBuffer();
    }
}

void TerrainBlock::allocateVertexBuffer() {
    // A negative value stands for no buffer, so a repeated call keeps the buffer it has. A result
    // of 0 or less counts as failure and is stored as -1, leaving a later call free to try again.
    if (mVertexBuffer < 0 && gGLCapabilities.vertexBufferSupported) {
        mVertexBuffer = glAllocateVertexBufferEXT(GLsizei(VertexBufferSize), VertexBufferFormat, 0);
        if (mVertexBuffer <= 0) {
            mVertexBuffer = -1;
        }
    }
}

void TerrainBlock::freeVertexBuffer() {
    // Clearing the handle after freeing lets onRemove and the texture event both call this without
    // freeing twice.
    if (mVertexBuffer >= 0) {
        glFreeVertexBufferEXT(mVertexBuffer);
        mVertexBuffer = -1;
    }
}

void TerrainBlock::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    // The render transform is set at once to the same matrix, so drawing follows the move
    // directly.
    applyRenderTransform(transform);
}

// ---- Drawing ------------------------------------------------------------------------------

bool TerrainBlock::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                     bool modifyBaseState) {
    // The block can be reached more than once in a pass; it is queued at most once in a row for
    // the same pass and key. The pair is stored before the visibility test, so an invisible block
    // is not tested again either.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->sortType = SceneRenderImage::Terrain;
    pass->queueImage(image);
    return false;
}

void TerrainBlock::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    // Both matrix stacks are saved and restored around the drawing, and modelview is left as the
    // current mode.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pass->objectZoneExtent(this);
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    // Scaling comes after the render transform, so GL applies it to the vertices first, in object
    // space.
    glScalef(scale.x, scale.y, scale.z);
    TerrainRenderer::renderBlock(this, pass);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// ---- The ghost form -----------------------------------------------------------------------

void TerrainBlock::writeRuns(BitStream* stream) const {
    // The count goes first because readRuns needs it to know how many entries follow.
    stream->write(U32(emptySquares.size()));
    for (U32 i = 0; i < emptySquares.size(); ++i) {
        stream->write(emptySquares[i]);
    }
}

bool TerrainBlock::readRuns(BitStream* stream, Vector<S32>& runs) {
    U32 count = 0;
    stream->read(&count);
    // The count is checked before the vector is sized, so a false count cannot cause a huge
    // allocation. With 10 bytes left, 3 runs pass (12 <= 12) and 4 are refused. The product is
    // taken in 64 bits because a large count times 4 would wrap in 32.
    const S32 left = stream->bytesLeft();
    // bytesLeft rounds the position up: allow for that before calling the count a lie.
    if (stream->hasError() || count > MaxReceivedRuns || U64(count) * 4 > U64(left + 2)) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return false;
    }
    runs.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        stream->read(&runs[i]);
    }
    // The stream is tested again after the loop, since running out partway leaves entries that
    // were not really read.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return false;
    }
    return true;
}

U32 TerrainBlock::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flags and the order of the fields form a contract with unpackUpdate. The second flag is
    // written just when the first is false, because the initial form already contains the runs.
    if (stream->writeBool((mask & InitMask) != 0)) {
        stream->write(mCRC);
        stream->writeSizedString(mTerrainFileName);
        stream->writeSizedString(mDetailTextureName);
        stream->writeSizedString(mBumpTextureName);
        // The value is corrected in the block itself before it is written, so the server and its
        // clients use the same scale.
        if (bumpScale <= 0.0f) {
            Con::logError("Bump scale cannot be less than or equal to 0.  Setting to 0.0001.");
            bumpScale = 0.0001f;
        }
        stream->write(bumpScale);
        stream->write(bumpOffset);
        stream->write(zeroBumpScale);
        stream->write(squareSize);
        writeRuns(stream);
    } else if (stream->writeBool((mask & EmptySquaresMask) != 0)) {
        writeRuns(stream);
    }
    return remaining;
}

void TerrainBlock::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // Everything is read into locals and stored just after the whole message has proved readable,
    // so a broken update leaves the block's fields as they were.
    Vector<S32> runs;
    if (stream->readBool()) {
        U32 crc = 0;
        stream->read(&crc);
        StringTableEntry file = stream->readInternedString(false);
        StringTableEntry detail = stream->readInternedString(false);
        StringTableEntry bump = stream->readInternedString(false);
        F32 scale = 0.0f;
        F32 offset = 0.0f;
        S32 zeroScale = 0;
        S32 size = 0;
        stream->read(&scale);
        stream->read(&offset);
        stream->read(&zeroScale);
        stream->read(&size);
        if (stream->hasError()) {
            return;
        }
        // Infinity and NaN are refused as a packet error, as neither is a usable scale or offset.
        if (!std::isfinite(scale) || !std::isfinite(offset)) {
            NetConnection::setPacketErrorAt(__FILE__, __LINE__);
            return;
        }
        if (!readRuns(stream, runs)) {
            return;
        }
        mCRC = crc;
        mTerrainFileName = file;
        mDetailTextureName = detail;
        mBumpTextureName = bump;
        bumpScale = scale;
        bumpOffset = offset;
        zeroBumpScale = zeroScale;
        squareSize = size;
        // The received size is passed through the same check as a local one, so zero or a negative
        // number becomes the default.
        checkSquareSize();
        emptySquares = runs;
        return;
    }
    if (!stream->readBool() || !readRuns(stream, runs)) {
        return;
    }
    emptySquares = runs;
    // Before the file is loaded the runs are just stored, and onAdd applies them later.
    if (mFile) {
        unpackEmpties();
    }
}

// ---- Empty squares ------------------------------------------------------------------------

void TerrainBlock::packEmptySquares() {
    // Scans the squares in index order and stores each stretch of empty ones as one run. A stretch
    // may pass from the end of one grid row into the next. Without a file the list ends up empty
    // but is still sent.
    emptySquares.clear();
    if (mFile) {
        U32 index = 0;
        while (index < TerrainFile::SquareCount && emptySquares.size() < MaxEmptyRunPairs) {
            if (!(mFile->squareFlags[index] & TerrainFile::Empty)) {
                ++index;
                continue;
            }
            const U32 start = index;
            while (index < TerrainFile::SquareCount &&
                   (mFile->squareFlags[index] & TerrainFile::Empty)) {
                ++index;
            }
            // The start takes the low 16 bits and the length the high 16: three empty squares from
            // index 10 give 10 | (3 << 16) = 196618.
            emptySquares.pushBack(S32(start | ((index - start) << 16)));
        }
    }
    if (emptySquares.size() == MaxEmptyRunPairs) {
        Con::logWarning("TerrainBlock::packEmptySquares: More than %d run pairs encountered.  "
                        "Extras will not persist.",
                        S32(MaxEmptyRunPairs));
    }
    markDirty(EmptySquaresMask);
}

bool TerrainBlock::unpackEmpties() {
    if (!mFile) {
        return false;
    }
    // The runs replace the Empty flags rather than add to them, so a square missing from the list
    // becomes solid again, even if the file had it empty.
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        mFile->squareFlags[i] &= ~TerrainFile::Empty;
    }
    bool valid = true;
    for (U32 r = 0; r < emptySquares.size() && valid; ++r) {
        const U32 start = U32(emptySquares[r]) & 0xFFFF;
        // The entry is made unsigned before the shift. A length of 0x8000 or more makes the stored
        // number negative, and a signed shift would then give a negative length.
        const U32 length = U32(emptySquares[r]) >> 16;
        for (U32 k = 0; k < length; ++k) {
            // Refusing an index past the tile keeps the write below inside squareFlags. Squares
            // already marked stay marked, and later runs are not applied.
            if (start + k >= TerrainFile::SquareCount) {
                Con::logError("TerrainBlock::unpackEmpties: invalid entry.");
                valid = false;
                break;
            }
            mFile->squareFlags[start + k] |= TerrainFile::Empty;
        }
    }
    // The tree follows the squares set, also when a run was refused.
    mFile->rebuildEmptyFlags();
    return valid;
}

// ---- Height and normal --------------------------------------------------------------------

bool TerrainBlock::isEmptySquareInTile(S32 x, S32 y) const {
    // The range is tested first, so squares of the repeated tiles are reported as not empty. The
    // file must be loaded, as mFile is not checked.
    return x >= 0 && y >= 0 && x < S32(TerrainFile::BlockSize) && y < S32(TerrainFile::BlockSize) &&
           (mFile->gridBlock(0, x, y).flags & GridBlock::AllEmpty);
}

// Works in object space and needs a loaded file; holes are not tested, which normalAndHeightAt
// does beforehand. The square's split and the point's place in it select one of two triangles, and
// the height is interpolated linearly there. Either output may be null.
void TerrainBlock::surfaceAt(const Point2F& point, Point3F* normal, F32* height,
                             bool normalize) const {
    const F32 s = squareWidth();
    const F32 sx = point.x / s;
    const F32 sy = point.y / s;
    const S32 gx = TerrainFile::gridCoord(sx);
    const S32 gy = TerrainFile::gridCoord(sy);
    // The fractions give the position inside the square, 0 at its low corner and approaching 1 at
    // the far side.
    const F32 fx = sx - F32(gx);
    const F32 fy = sy - F32(gy);
    const F32 scale = 1.0f / TerrainFile::HeightScale;
    const F32 h00 = mFile->height(gx, gy) * scale;
    const F32 h01 = mFile->height(gx, gy + 1) * scale;
    const F32 h11 = mFile->height(gx + 1, gy + 1) * scale;
    const F32 h10 = mFile->height(gx + 1, gy) * scale;
    F32 h = 0.0f;
    Point3F n;
    if (mFile->gridBlock(0, gx, gy).flags & GridBlock::SplitMain) {
        // Below the diagonal lies the triangle of h00, h10 and h11. With heights 0, 2 and 3, fx =
        // 0.5 and fy = 0.25, the result is 0 + 0.5 * 2 + 0.25 * 1 = 1.25 and the normal is (-2,
        // -1, s). Points on the diagonal take the other branch, which gives the same height there.
        if (fy < fx) {
            h = h00 + fx * (h10 - h00) + fy * (h11 - h10);
            n.set(h00 - h10, h10 - h11, s);
        } else {
            h = h00 + fy * (h01 - h00) + fx * (h11 - h01);
            n.set(h01 - h11, h00 - h01, s);
        }
    } else if (fy < 1.0f - fx) {
        // Measured from h10, so x counts backwards as 1 - fx. At fx = 0 and fy = 0 the terms leave
        // h00, as they should at that corner.
        h = h10 + fy * (h01 - h00) + (1.0f - fx) * (h00 - h10);
        n.set(h00 - h10, h00 - h01, s);
    } else {
        h = h10 + fy * (h11 - h10) + (1.0f - fx) * (h01 - h11);
        n.set(h01 - h11, h10 - h11, s);
    }
    // Left unnormalized, the normal has the square width as its z, and x and y are the height
    // drops across the square.
    if (normalize) {
        n.normalize();
    }
    if (normal) {
        *normal = n;
    }
    if (height) {
        *height = h;
    }
}

void TerrainBlock::heightRange(U16& minimum, U16& maximum) const {
    minimum = maximum = 0;
    if (mFile) {
        // The top level of the tree is a single block covering the tile, so its bounds are those
        // of the whole terrain. They are raw heights, not yet divided by HeightScale; without a
        // file both are 0.
        const GridBlock& root = mFile->gridBlock(TerrainFile::TreeLevels - 1, 0, 0);
        minimum = root.minHeight;
        maximum = root.maxHeight;
    }
}

// Takes the point's x and y into object space, finds the surface there and carries it back to a
// world z. The point's own z is not compared, so the surface may also lie above it. On false,
// height is left unchanged.
bool TerrainBlock::heightBelow(const Point3F& world, F32& height) const {
    Point3F local;
    mWorldToObj.transformPointTo(world, local);
    F32 objectHeight = 0.0f;
    if (!heightAt(Point2F(local.x, local.y), &objectHeight)) {
        return false;
    }
    Point3F surface(local.x, local.y, objectHeight);
    mObjToWorld.transformPointInPlace(surface);
    height = surface.z;
    return true;
}

bool TerrainBlock::segmentHitsTerrain(const Point3F& start, const Point3F& end) const {
    Point3F a, b;
    // testRay is given both ends in object space. The hit details are discarded, as just the yes
    // or no is wanted.
    mWorldToObj.transformPointTo(start, a);
    mWorldToObj.transformPointTo(end, b);
    RayHitInfo info;
    return const_cast<TerrainBlock*>(this)->testRay(a, b, &info);
}

bool TerrainBlock::heightAt(const Point2F& point, F32* height) const {
    // Passes false for normalize, since the normal is not wanted.
    return normalAndHeightAt(point, nullptr, height, false);
}

bool TerrainBlock::normalAt(const Point2F& point, Point3F* normal, bool normalize) const {
    return normalAndHeightAt(point, normal, nullptr, normalize);
}

// The common path of heightAt and normalAt. Returns false without touching the outputs when there
// is no file or the square is marked empty; otherwise surfaceAt does the work. The point is in
// object space.
bool TerrainBlock::normalAndHeightAt(const Point2F& point, Point3F* normal, F32* height,
                                     bool normalize) const {
    if (!mFile) {
        return false;
    }
    const F32 s = squareWidth();
    const S32 gx = TerrainFile::gridCoord(point.x / s);
    const S32 gy = TerrainFile::gridCoord(point.y / s);
    if (mFile->gridBlock(0, gx, gy).flags & GridBlock::AllEmpty) {
        return false;
    }
    surfaceAt(point, normal, height, normalize);
    return true;
}
