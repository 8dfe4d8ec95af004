// The sample environment datablock: its fields and its transfer, every value in its range.
#include "audio/audioSampleEnvironment.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(AudioSampleEnvironment);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioSampleEnvironment);

namespace {

// Three bits hold flag values from 0 to 7.
constexpr U32 AudioSampleEnvironmentFlagBits = 3;

typedef DataBlockField::Wire W;
typedef AudioSampleEnvironment SampleEnvironmentBlock;

// Takes a finished field instead of a name, so that it also serves the entry that has no script
// field. No bit count is given, because the range settles it: -10000 to 1000 spans 11000 steps,
// which need 14 bits, as 13 reach only 8191.
DataBlockField sampleEnvironmentInt(DataBlockField field, U8 step, F32 min, F32 max) {
    return field.sent(W::IntInRange, step).inRange(min, max);
}

// These ranges start at 0, so the caller gives the maximum alone. Values come back rounded to the
// steps the bits allow: a range of 10 in 9 bits has steps of about 0.02, and a range of 1 in 8
// bits about 0.004.
DataBlockField sampleEnvironmentFloat(const char* name, U32 offset, U8 step, F32 max, U8 bits) {
    return dataBlockField(name, TypeF32, offset)
        .sent(W::FloatInRange, step)
        .inRange(0.0f, max)
        .inBits(bits);
}

// Every value in its range, then the flags.
const DataBlockField SampleEnvironmentFields[] = {
    sampleEnvironmentInt(dataBlockField("direct", TypeS32, Offset(mDirect, SampleEnvironmentBlock)),
                         1, -10000, 1000),
    sampleEnvironmentInt(
        dataBlockField("directHF", TypeS32, Offset(mDirectHF, SampleEnvironmentBlock)), 2, -10000,
        0),
    sampleEnvironmentInt(dataBlockField("room", TypeS32, Offset(mRoom, SampleEnvironmentBlock)), 3,
                         -10000, 1000),
    // No script field; always 0, still sent.
    sampleEnvironmentInt(dataBlockWireOnly(Offset(mUnnamed, SampleEnvironmentBlock)), 4, -10000, 0),
    sampleEnvironmentFloat("obstruction", Offset(mObstruction, SampleEnvironmentBlock), 5, 1.0f, 9),
    sampleEnvironmentFloat("obstructionLFRatio",
                           Offset(mObstructionLFRatio, SampleEnvironmentBlock), 6, 1.0f, 8),
    sampleEnvironmentFloat("occlusion", Offset(mOcclusion, SampleEnvironmentBlock), 7, 1.0f, 9),
    sampleEnvironmentFloat("occlusionLFRatio", Offset(mOcclusionLFRatio, SampleEnvironmentBlock), 8,
                           1.0f, 8),
    sampleEnvironmentFloat("occlusionRoomRatio",
                           Offset(mOcclusionRoomRatio, SampleEnvironmentBlock), 9, 10.0f, 9),
    sampleEnvironmentFloat("roomRolloff", Offset(mRoomRolloff, SampleEnvironmentBlock), 10, 10.0f,
                           9),
    sampleEnvironmentFloat("airAbsorption", Offset(mAirAbsorption, SampleEnvironmentBlock), 11,
                           10.0f, 9),
    sampleEnvironmentInt(dataBlockField("outsideVolumeHF", TypeS32,
                                        Offset(mOutsideVolumeHF, SampleEnvironmentBlock)),
                         12, -10000, 0),
    dataBlockField("flags", TypeS32, Offset(mFlags, SampleEnvironmentBlock))
        .sent(W::Bits, 13)
        .inBits(AudioSampleEnvironmentFlagBits),
};

// Registration, packing and unpacking share this one list, so a change to an entry reaches all
// three. Changing a step number, range or bit count alters the transfer, and both ends must then
// agree on it.
const DataBlockFieldList SampleEnvironmentFieldList = dataBlockFieldList(SampleEnvironmentFields);

} // namespace

void AudioSampleEnvironment::registerFields() {
    Parent::registerFields();
    declareFieldList(SampleEnvironmentFieldList);
}

void AudioSampleEnvironment::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SampleEnvironmentFieldList, this, stream);
}

// The parent's part comes first, as in packToStream. Reading in another order would take the
// parent's bits for these fields.
void AudioSampleEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SampleEnvironmentFieldList, this, stream);
}
