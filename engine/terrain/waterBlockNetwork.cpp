// WaterBlock: the ghost form. Every update carries the whole state; a received update is
// read whole and checked before any of it is applied.
#include "terrain/waterBlock.h"

#include "audio/audioEnvironment.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {

// The byte order red, green, blue, alpha is what readColorBytes expects. A colour travels in 256
// steps per channel, so the ghost's copy may differ slightly from the server's.
void writeColorBytes(BitStream* stream, const ColorF& color) {
    const ColorI bytes = color.toColorI();
    stream->write(bytes.red);
    stream->write(bytes.green);
    stream->write(bytes.blue);
    stream->write(bytes.alpha);
}

ColorF readColorBytes(BitStream* stream) {
    // The zeros give every channel a defined value even if a read stores nothing.
    U8 bytes[4] = {0, 0, 0, 0};
    for (U8& byte : bytes) {
        stream->read(&byte);
    }
    // Byte 255 becomes 1.0 and 51 becomes 0.2. The result can't leave 0..1, so unpackUpdate has no
    // need to test colours for finiteness.
    return ColorF(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}

// Has to be read back with readByte. The edited flag goes through writeBool and readBool instead,
// and the two pairs can't be mixed.
void writeByte(BitStream* stream, bool value) {
    stream->write(U8(value ? 1 : 0));
}

bool readByte(BitStream* stream) {
    U8 value = 0;
    stream->read(&value);
    return value != 0;
}

} // namespace

// The order and type of the writes are the wire format: unpackUpdate reads the same sequence
// without tags, so a field added, moved or retyped here needs the same change there. The mask goes
// to the parent only, and the parent's remaining bits are returned unchanged.
U32 WaterBlock::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    stream->writeTransformQuat(getTransform());
    const Point3F& scale = getScale();
    stream->writePoint3F(scale);
    // Same order as the targets array in unpackUpdate. All entries are strings, so a swap in only
    // one list would put a name in the wrong field without any read error.
    const StringTableEntry names[11] = {mSurfaceName,       mSpecMaskName,     mEnvMapOverName,
                                        mEnvMapUnderName,   mShoreName,        mNormalMapName,
                                        mDynamicShaderName, mStaticShaderName, mCubeMapName,
                                        mSubmergeName[0],   mSubmergeName[1]};
    for (StringTableEntry name : names) {
        // A null name travels as an empty string, which the reader turns back into null.
        stream->writeSizedString(name ? name : "");
    }
    stream->write(mLiquidType);
    for (F32 value : {mDensity, mViscosity, mWaveMagnitude, mSurfaceOpacity, mEnvMapIntensity}) {
        stream->write(value);
    }
    writeByte(stream, mRemoveWetEdges);
    DataBlockWire::writeReference(stream, mAudioEnvironment, 0);
    writeByte(stream, mUseDepthMask);
    // These twelve values fill surface[0] to surface[11] on the other side, and surfaceFields
    // there must list the members in this order.
    for (F32 value :
         {mShoreDepth, mMinAlpha, mMaxAlpha, mDepthGradient, mTessSurface, mTessShore,
          mSurfaceParallax, mFlowAngle, mFlowRate, mDistortGridScale, mDistortMag, mDistortTime}) {
        stream->write(value);
    }
    writeColorBytes(stream, mSpecularColor);
    stream->write(mSpecularPower);
    writeColorBytes(stream, mDeepColor);
    writeColorBytes(stream, mShallowColor);
    writeColorBytes(stream, mReflectionColor);
    for (F32 value : {mReflectionAmount, mWaterAmount, mFresnelBias, mFresnelPower}) {
        stream->write(value);
    }
    stream->writeBool(mEdited);
    mEdited = false;
    return remaining;
}

// The values after the parent's part go into locals first, so a refused update leaves this class's
// own fields as they were.
void WaterBlock::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    Matrix44F transform;
    stream->readTransformQuat(transform);
    Point3F scale;
    stream->readPoint3F(&scale);
    char names[11][Stream::SizedStringBufferSize];
    for (auto& name : names) {
        // Keeps the buffer a valid empty string if the read stores nothing.
        name[0] = '\0';
        stream->readSizedString(name);
    }
    S32 liquidType = 0;
    stream->read(&liquidType);
    F32 fluid[5] = {};
    for (F32& value : fluid) {
        stream->read(&value);
    }
    const bool removeWetEdges = readByte(stream);
    const SimObjectId audioId = DataBlockWire::readReference(stream);
    const bool useDepthMask = readByte(stream);
    F32 surface[12] = {};
    for (F32& value : surface) {
        stream->read(&value);
    }
    const ColorF specularColor = readColorBytes(stream);
    F32 specularPower = 0.0f;
    stream->read(&specularPower);
    const ColorF deepColor = readColorBytes(stream);
    const ColorF shallowColor = readColorBytes(stream);
    const ColorF reflectionColor = readColorBytes(stream);
    F32 shader[4] = {};
    for (F32& value : shader) {
        stream->read(&value);
    }
    const bool edited = stream->readBool();

    // A NaN or infinity would otherwise spread through the placement and depth map arithmetic, so
    // one bad value refuses the whole update.
    auto allFinite = [](const F32* values, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            if (!std::isfinite(values[i])) {
                return false;
            }
        }
        return true;
    };
    const F32 scaleValues[3] = {scale.x, scale.y, scale.z};
    const bool finite = allFinite(scaleValues, 3) && allFinite(&specularPower, 1) &&
                        allFinite(fluid, 5) && allFinite(surface, 12) && allFinite(shader, 4);
    // Types 0 to 7 pass and 8 is refused. The test relies on Water and Quicksand being the first
    // and last enumerators, so a type added after Quicksand would be rejected until the bound
    // moves.
    if (stream->hasError() || !finite || liquidType < Water || liquidType > Quicksand) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }

    StringTableEntry* targets[11] = {&mSurfaceName,       &mSpecMaskName,     &mEnvMapOverName,
                                     &mEnvMapUnderName,   &mShoreName,        &mNormalMapName,
                                     &mDynamicShaderName, &mStaticShaderName, &mCubeMapName,
                                     &mSubmergeName[0],   &mSubmergeName[1]};
    // The name buffers end with this call, so each field keeps the interned string rather than a
    // pointer into them.
    for (U32 i = 0; i < 11; ++i) {
        *targets[i] = names[i][0] ? internString(names[i], true) : nullptr;
    }
    // Textures are bound as the block is added too; a missing submerge texture refuses
    // the block there, not here.
    bindTextures();
    // Both effects load from the names just assigned, so this has to follow the loop above.
    loadEffect(mDynamicShaderName, mDynamicEffect);
    loadEffect(mStaticShaderName, mStaticEffect);
    handSurfaceTextures();

    mLiquidType = liquidType;
    mDensity = fluid[0];
    mViscosity = fluid[1];
    mWaveMagnitude = fluid[2];
    mSurfaceOpacity = fluid[3];
    mEnvMapIntensity = fluid[4];
    mRemoveWetEdges = removeWetEdges;
    // The cast yields null when the id belongs to an object of another type, so the field never
    // holds a wrongly typed pointer.
    mAudioEnvironment = dynamic_cast<AudioEnvironment*>(Sim::lookupObjectById(audioId));
    mUseDepthMask = useDepthMask;
    F32* surfaceFields[12] = {&mShoreDepth,  &mMinAlpha,         &mMaxAlpha,        &mDepthGradient,
                              &mTessSurface, &mTessShore,        &mSurfaceParallax, &mFlowAngle,
                              &mFlowRate,    &mDistortGridScale, &mDistortMag,      &mDistortTime};
    for (U32 i = 0; i < 12; ++i) {
        *surfaceFields[i] = surface[i];
    }
    mSpecularColor = specularColor;
    mSpecularPower = specularPower;
    mDeepColor = deepColor;
    mShallowColor = shallowColor;
    mReflectionColor = reflectionColor;
    mReflectionAmount = shader[0];
    mWaterAmount = shader[1];
    mFresnelBias = shader[2];
    mFresnelPower = shader[3];
    // The maps are computed from the shore depth, alpha limits and gradient, so those fields must
    // already hold the new values. The call does nothing while either bitmap is absent.
    if (edited) {
        buildDepthMaps();
    }

    // The flag covers both setters, so the block isn't placed halfway with the new transform and
    // the old scale; updateSurface then places it once with both.
    mPlacing = true;
    Parent::setTransform(transform);
    Parent::setScale(scale);
    mPlacing = false;
    updateSurface();
    // An update may arrive before the block has been added, and the world box is left alone then.
    if (isProperlyAdded()) {
        recomputeWorldBox();
    }
}
