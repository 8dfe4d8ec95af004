// spkPathData: fields, the arrays made from the points and roll texts, and the stream.
#include "spk/spkPathData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <string>

IMPLEMENT_CO_DATABLOCK(spkPathData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkPathData);

namespace {

const char* const LoopNames[] = {"constant", "cycle", "oscillate"};
constexpr U32 PointBytes = 12;
constexpr U32 RollBytes = 4;

std::vector<std::string> splitTokens(const char* text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == ' ' || *c == '\t') {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += *c;
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

const char* nameOf(SimObject* object) {
    return object->getObjectName() ? object->getObjectName() : "";
}

bool isEmpty(const char* text) {
    return !text || !text[0];
}

// A count the rest of the stream cannot hold is broken; nothing of it is read.
bool countFits(BitStream* stream, U32 count, U32 bytesEach) {
    const S32 left = stream->bytesLeft();
    return left >= 0 && count <= U32(left) / bytesEach;
}

} // namespace

spkPathData* asPathData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(spkPathData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<spkPathData*>(object);
}

bool findPathData(const char* name, spkPathData*& out) {
    out = asPathData(name ? Sim::lookupObject(name) : nullptr);
    return out != nullptr;
}

namespace {

typedef DataBlockField::Wire W;

// The points and rolls travel before the list, by hand, as the arrays they were parsed to.
const DataBlockField SpkPathDataFields[] = {
    dataBlockField("points", TypeString, Offset(pointsString, spkPathData)),
    dataBlockField("roll", TypeString, Offset(rollString, spkPathData)),
    dataBlockFieldSent("loop", TypeString, Offset(loopString, spkPathData), W::TextAnyCase, 1),
    dataBlockFieldSent("mult", TypeF32, Offset(mult, spkPathData), W::F32, 5),
    dataBlockFieldSent("delay", TypeF32, Offset(delay, spkPathData), W::F32, 2),
    dataBlockFieldSent("lifetime", TypeF32, Offset(lifetime, spkPathData), W::F32, 3),
    dataBlockFieldSent("timeOffset", TypeF32, Offset(timeOffset, spkPathData), W::F32, 4),
    dataBlockFieldSent("reverse", TypeBool, Offset(reverse, spkPathData), W::Bool, 6),
    dataBlockFieldSent("offset", TypePoint3F, Offset(offset, spkPathData), W::Point, 7),
    dataBlockFieldSent("echo", TypeBool, Offset(echo, spkPathData), W::Bool, 8),
    dataBlockFieldSent("concentric", TypeBool, Offset(concentric, spkPathData), W::Bool, 9),
};

const DataBlockFieldList SpkPathDataFieldList = dataBlockFieldList(SpkPathDataFields);

} // namespace

void spkPathData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkPathDataFieldList);
}

bool spkPathData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (mPoints.empty()) {
        if (isEmpty(pointsString)) {
            Con::logWarning("spkPathData(%s) no points_string, invalid datablock", nameOf(this));
            return false;
        }
        if (!parsePoints()) {
            return false;
        }
        if (!isEmpty(rollString) && !parseRolls()) {
            return false;
        }
    }
    if (isEmpty(loopString)) {
        loopString = internString(LoopNames[LoopConstant]);
    }
    resolveLoopType();
    return true;
}

bool spkPathData::parsePoints() {
    std::vector<std::string> tokens = splitTokens(pointsString);
    if (tokens.empty()) {
        Con::logWarning("spkPathData(%s) invalid points string. No tokens found", nameOf(this));
        return false;
    }
    while (tokens.size() % 3 != 0) {
        tokens.push_back("0.0");
    }
    const U32 count = U32(tokens.size() / 3);
    mPoints.resize(count);
    for (U32 k = 0; k < count; ++k) {
        const U32 triple = reverse ? count - 1 - k : k;
        mPoints[k] = Point3F(stringToFloat(tokens[3 * triple].c_str()),
                             stringToFloat(tokens[3 * triple + 1].c_str()),
                             stringToFloat(tokens[3 * triple + 2].c_str())) +
                     offset;
    }
    return true;
}

bool spkPathData::parseRolls() {
    const std::vector<std::string> tokens = splitTokens(rollString);
    if (tokens.empty()) {
        Con::logWarning("spkPathData(%s) invalid roll string.  No tokens found", nameOf(this));
        mPoints.clear();
        return false;
    }
    const U32 count = U32(mPoints.size());
    mRolls.assign(count, 0.0f);
    for (U32 k = 0; k < count; ++k) {
        const U32 token = reverse ? count - 1 - k : k;
        mRolls[k] = token < tokens.size() ? stringToFloat(tokens[token].c_str()) : 0.0f;
    }
    return true;
}

void spkPathData::resolveLoopType() {
    mLoopType = LoopConstant;
    for (S32 type = 0; type < 3; ++type) {
        if (loopString && stringCompareNoCase(loopString, LoopNames[type]) == 0) {
            mLoopType = type;
        }
    }
}

void spkPathData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(U32(mPoints.size()));
    for (const Point3F& point : mPoints) {
        stream->writePoint3F(point);
    }
    stream->write(U32(mRolls.size() == mPoints.size() ? mRolls.size() : 0));
    if (mRolls.size() == mPoints.size()) {
        for (F32 roll : mRolls) {
            stream->write(roll);
        }
    }
    packDataBlockFields(SpkPathDataFieldList, this, stream);
}

void spkPathData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mPoints.clear();
    mRolls.clear();
    U32 count = 0;
    stream->read(&count);
    if (!countFits(stream, count, PointBytes)) {
        Con::logError("spkPathData::unpackFromStream: bad point count %u", count);
        return;
    }
    mPoints.resize(count);
    for (Point3F& point : mPoints) {
        stream->readPoint3F(&point);
    }
    U32 rolls = 0;
    stream->read(&rolls);
    if (!countFits(stream, rolls, RollBytes)) {
        Con::logError("spkPathData::unpackFromStream: bad roll count %u", rolls);
        return;
    }
    std::vector<F32> received(rolls, 0.0f);
    for (F32& roll : received) {
        stream->read(&roll);
    }
    if (rolls == count) {
        mRolls.swap(received);
    }
    unpackDataBlockFields(SpkPathDataFieldList, this, stream);
    resolveLoopType();
}
