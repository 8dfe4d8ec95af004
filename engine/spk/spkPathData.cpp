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
#include <type_traits>
#include <vector>

// Turns a path's script texts into arrays of points and rolls, and sends the arrays rather than
// relying on the texts. onAdd parses only while there are no points, so a datablock filled from
// the stream is not parsed, reversed or offset a second time. The loop text is resolved to a loop
// type on both routes, in onAdd and after unpacking. Other code reaches these datablocks through
// asPathData and findPathData, which check the class first.
IMPLEMENT_CO_DATABLOCK(spkPathData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkPathData);

namespace {

// The position in this array is the loop type itself: resolveLoopType stores the matching index,
// so the order must agree with the loop constants.
const char* const LoopNames[] = {"constant", "cycle", "oscillate"};

// Runs of spaces and tabs count as one separator, so no token is empty. A null text gives an empty
// list.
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
    // The last token usually has no separator behind it and would be lost without this.
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

const char* nameOf(SimObject* object) {
    // The result goes to a %s in the log messages, which must not receive a null pointer.
    return object->getObjectName() ? object->getObjectName() : "";
}

bool isEmpty(const char* text) {
    return !text || !text[0];
}

} // namespace

spkPathData* asPathData(SimObject* object) {
    // The class check is what makes the static cast below valid; a null or foreign object gives
    // null.
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(spkPathData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<spkPathData*>(object);
}

bool findPathData(const char* name, spkPathData*& out) {
    // Written on failure too, so the caller's pointer does not keep an old value.
    out = asPathData(name ? Sim::lookupObject(name) : nullptr);
    return out != nullptr;
}

namespace {

typedef DataBlockField::Wire W;

void complainOfPointCount(const void*, U32 count) {
    Con::logError("spkPathData::unpackFromStream: bad point count %u", count);
}

void complainOfRollCount(const void*, U32 count) {
    Con::logError("spkPathData::unpackFromStream: bad roll count %u", count);
}

// The points and rolls travel first, as the arrays they were parsed to.
const DataBlockField SpkPathDataFields[] = {
    dataBlockField("points", TypeString, Offset(pointsString, spkPathData)),
    dataBlockWireOnly(Offset(mPoints, spkPathData))
        .sent(W::PointVector, 1)
        .refusingWith(&complainOfPointCount),
    dataBlockField("roll", TypeString, Offset(rollString, spkPathData)),
    dataBlockWireOnly(Offset(mRolls, spkPathData))
        .floatsPerPointSent(2, 1)
        .refusingWith(&complainOfRollCount),
    dataBlockFieldSent("loop", TypeString, Offset(loopString, spkPathData), W::TextAnyCase, 3),
    dataBlockFieldSent("mult", TypeF32, Offset(mult, spkPathData), W::F32, 7),
    dataBlockFieldSent("delay", TypeF32, Offset(delay, spkPathData), W::F32, 4),
    dataBlockFieldSent("lifetime", TypeF32, Offset(lifetime, spkPathData), W::F32, 5),
    dataBlockFieldSent("timeOffset", TypeF32, Offset(timeOffset, spkPathData), W::F32, 6),
    dataBlockFieldSent("reverse", TypeBool, Offset(reverse, spkPathData), W::Bool, 8),
    dataBlockFieldSent("offset", TypePoint3F, Offset(offset, spkPathData), W::Point, 9),
    dataBlockFieldSent("echo", TypeBool, Offset(echo, spkPathData), W::Bool, 10),
    dataBlockFieldSent("concentric", TypeBool, Offset(concentric, spkPathData), W::Bool, 11),
};

// The table reaches these members by offset alone, so the compiler would not notice a changed type
// there; this check does.
static_assert(std::is_same<decltype(spkPathData::mPoints), std::vector<Point3F>>::value &&
                  std::is_same<decltype(spkPathData::mRolls), std::vector<F32>>::value,
              "the list sends the points and rolls as std::vectors");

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
        // A missing roll text is fine and leaves the rolls empty. A text of nothing but blanks is
        // not: parseRolls finds no tokens and the add fails.
        if (!isEmpty(rollString) && !parseRolls()) {
            return false;
        }
    }
    if (isEmpty(loopString)) {
        // The default is stored as text too, so the loop field reads and travels as "constant".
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
    // Fills up the last point with zeros: "1 2 3 4 5" gets a sixth token and makes (1, 2, 3) and
    // (4, 5, 0).
    while (tokens.size() % 3 != 0) {
        tokens.push_back("0.0");
    }
    const U32 count = U32(tokens.size() / 3);
    mPoints.resize(count);
    for (U32 k = 0; k < count; ++k) {
        // Reversal swaps whole points, not single numbers: of three points, the first one stored
        // is triple 2, then 1, then 0. The offset is added here, so the stored and sent points
        // already include it.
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
        // Takes back what parsePoints did. Points left behind would make a later onAdd skip
        // parsing and accept the datablock.
        mPoints.clear();
        return false;
    }
    const U32 count = U32(mPoints.size());
    // One roll for each point, whatever the number of tokens, so the two arrays stay parallel.
    mRolls.assign(count, 0.0f);
    for (U32 k = 0; k < count; ++k) {
        // Rolls are reversed with the points, so each stays with its own point. Missing tokens
        // count as 0 and surplus ones are ignored: three points with "10 20" get 10, 20, 0, or 0,
        // 20, 10 when reversed.
        const U32 token = reverse ? count - 1 - k : k;
        mRolls[k] = token < tokens.size() ? stringToFloat(tokens[token].c_str()) : 0.0f;
    }
    return true;
}

void spkPathData::resolveLoopType() {
    // Set first, so an unknown or null text falls back to constant. Letter case does not matter in
    // the comparison.
    mLoopType = LoopConstant;
    for (S32 type = 0; type < 3; ++type) {
        if (loopString && stringCompareNoCase(loopString, LoopNames[type]) == 0) {
            mLoopType = type;
        }
    }
}

void spkPathData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkPathDataFieldList, this, stream);
}

// A refused count leaves the rest of the stream unread.
void spkPathData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    // The loop type is not sent itself but worked out again from the received text, and only when
    // the whole list was accepted.
    if (unpackDataBlockFields(SpkPathDataFieldList, this, stream)) {
        resolveLoopType();
    }
}
