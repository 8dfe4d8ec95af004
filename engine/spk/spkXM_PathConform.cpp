// The path-conform modifier and its datablock.
#include "spk/spkXM_PathConform.h"

#include "spk/spkEffectWrapper.h"
#include "spk/spkPathData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Moves an effect by the weighted sum of its paths' curves and can turn it along the first one.
// The datablock resolves path names to pointers and ids in onAdd, sends only the ids, and finds
// the pointers again from them in preloadResources. When an effect starts, the modifier builds one
// track for each resolved path, and applyModifier then evaluates those tracks at the elapsed time.
// So the paths must be resolved before start, and start must run before the first applyModifier,
// which otherwise adds a zero offset.
IMPLEMENT_CO_DATABLOCK(spkXM_PathConformData);

namespace {

// Counted without the terminator: 255 characters pass, 256 are refused.
constexpr U32 MaxPathsText = 255;

// Turns a null name into an empty string, since the result goes to a %s in the log messages.
const char* spkXM_PathConformNameOf(const SimObject* object) {
    const char* name = object->getObjectName();
    return name ? name : "";
}

} // namespace

void spkXM_PathConform::start(F32) {
    // A second start would otherwise add every path's offset twice.
    mTracks.clear();
    const F32 span = mWrapper ? mWrapper->lifetime() + mWrapper->fadeOut() : 0.0f;
    const F32 f = timeFactor();
    for (spkPathData* path : mBlock->paths()) {
        // The shared path datablock keeps the length of its first timeless user.
        if (path->lifetime == 0.0f && span > 0.0f) {
            path->lifetime = span;
        }
        Track track;
        // The time factor stretches both ends of the curve: with factor 2, delay 1 and lifetime 3
        // it runs from 2 to 8.
        track.curve.buildPath(S32(path->getPointCount()), path->getPoints(), f * path->delay,
                              f * path->delay + f * path->lifetime);
        track.curve.setLoopType(path->getLoopType());
        track.multiplier = path->mult * mBlock->pathMult;
        // Only the path's own offset is stretched by the time factor; the modifier's is added as
        // it stands.
        track.timeOffset = mBlock->pathTimeOffset + f * path->timeOffset;
        const std::vector<F32>& rolls = path->getRolls();
        if (!rolls.empty()) {
            track.hasRoll = true;
            // Stops at the shorter of the two lists: spare rolls are ignored, and points without a
            // roll get no key. The key times come from the curve, so it must be built first.
            for (U32 j = 0; j < rolls.size() && j < path->getPointCount(); ++j) {
                track.roll.addKey(track.curve.getPointTime(S32(j)), rolls[j]);
            }
            track.roll.sort();
        }
        mTracks.push_back(std::move(track));
    }
}

void spkXM_PathConform::applyModifier(F32, F32 elapsed, Point3F& position,
                                      Matrix44F& orientation, Point3F&, Point3F&) {
    const F32 w = computeWeight(elapsed);
    Point3F offset(0.0f, 0.0f, 0.0f);
    for (const Track& track : mTracks) {
        offset.addInPlace(track.curve.evaluatePosition(elapsed + track.timeOffset) *
                          (track.multiplier * w));
    }
    // The summed offset is in the effect's own axes, so it is rotated by the incoming orientation,
    // before the code below turns that to face the path.
    orientation.rotateVector(offset);
    position.addInPlace(offset);

    if (!mBlock->orientToPath || mTracks.empty()) {
        return;
    }
    const Track& first = mTracks.front();
    const F32 t = elapsed + first.timeOffset;
    Point3F direction = first.curve.evaluateTangent(t);
    direction.normalize();
    Matrix44F turn;
    // Without a roll, turn keeps its default-constructed value, which must be the identity for the
    // facing to apply alone.
    if (first.hasRoll) {
        AngleAxis4F(direction, first.roll.evaluate(t) * F32(M_PI / 180.0)).toMatrix(turn);
    }
    Matrix44F facing;
    mOrientationFromDirection(facing, direction);
    turn.postMultiply(facing);
    orientation.postMultiply(turn);
}

namespace {

typedef DataBlockField::Wire W;

// The paths travel first, as the ids they were resolved to.
const DataBlockField SpkXM_PathConformDataFields[] = {
    dataBlockField("paths", TypeString, Offset(pathsString, spkXM_PathConformData)),
    dataBlockWireOnly(Offset(mPathIds, spkXM_PathConformData)).sent(W::IdList, 1),
    dataBlockFieldSent("pathMult", TypeF32, Offset(pathMult, spkXM_PathConformData), W::F32, 2),
    dataBlockFieldSent("pathTimeOffset", TypeF32, Offset(pathTimeOffset, spkXM_PathConformData),
                       W::F32, 3),
    dataBlockFieldSent("orientToPath", TypeBool, Offset(orientToPath, spkXM_PathConformData),
                       W::BoolByte, 4),
};

// The table reaches the field through its offset, which carries no type, so a change to the
// vector's type is stopped here at compile time.
static_assert(
    std::is_same<decltype(spkXM_PathConformData::mPathIds), std::vector<SimObjectId>>::value,
    "the list sends the path ids as a std::vector");

const DataBlockFieldList SpkXM_PathConformDataFieldList =
    dataBlockFieldList(SpkXM_PathConformDataFields);

} // namespace

void spkXM_PathConformData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_PathConformDataFieldList);
}

bool spkXM_PathConformData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // An object without path text is accepted with its lists untouched, which keeps the ids a
    // client has received.
    if (!pathsString || !pathsString[0]) {
        return true;
    }
    if (strlen(pathsString) > MaxPathsText) {
        Con::logErrorIn(Con::LogSystem::General,
                        "spkEffectWrapperData(%s) paths string too long [> 255 chars]",
                        spkXM_PathConformNameOf(this));
        return false;
    }
    mPaths.clear();
    mPathIds.clear();
    // strtok writes terminators into the text it splits, so it works on a copy and not on the
    // string table's entry. It also keeps its place in static state, so nothing called in the loop
    // may start another strtok.
    std::string text(pathsString);
    bool anyWord = false;
    for (char* word = strtok(text.data(), " \t"); word; word = strtok(nullptr, " \t")) {
        anyWord = true;
        spkPathData* path = asPathData(Sim::lookupObject(word));
        if (!path) {
            Con::logWarningIn(Con::LogSystem::General,
                              "spkEffectWrapperData(%s) unable to find path datablock: %s",
                              spkXM_PathConformNameOf(this), word);
            // An unknown name is skipped in both lists, which keeps pointers and ids in step. One
            // good name out of two is enough for onAdd to succeed.
            continue;
        }
        mPaths.push_back(path);
        mPathIds.push_back(path->getId());
    }
    // Reached with text made of blanks and tabs alone, which passes the empty check above.
    if (!anyWord) {
        Con::logWarningIn(Con::LogSystem::General,
                          "spkEffectWrapperData(%s) invalid paths string.  No datablocks found",
                          spkXM_PathConformNameOf(this));
        return false;
    }
    if (mPaths.empty()) {
        Con::logWarningIn(Con::LogSystem::General,
                          "spkEffectWrapperData(%s) unable to find any path datablocks",
                          spkXM_PathConformNameOf(this));
        return false;
    }
    return true;
}

// Rebuilds the pointers from the ids in their order, which also settles which path counts as first
// for facing. An id that is not found is logged and skipped, and does not fail the preload.
bool spkXM_PathConformData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    mPaths.clear();
    for (SimObjectId id : mPathIds) {
        spkPathData* path = asPathData(Sim::lookupObjectById(id));
        if (!path) {
            Con::logWarningIn(Con::LogSystem::General,
                              "spkEffectWrapperData(%s) unable to find path datablock: %d",
                              spkXM_PathConformNameOf(this), S32(id));
            continue;
        }
        mPaths.push_back(path);
    }
    return true;
}

void spkXM_PathConformData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_PathConformDataFieldList, this, stream);
}

void spkXM_PathConformData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    // The pointers belong to the ids about to be replaced, so paths() stays empty until
    // preloadResources looks up the new ones.
    mPaths.clear();
    unpackDataBlockFields(SpkXM_PathConformDataFieldList, this, stream);
}

spkXM_Base* spkXM_PathConformData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_PathConform(wrapper, this);
}
