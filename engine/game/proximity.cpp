// Proximity measures and their script functions, and changeRelation.
#include "game/proximity.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/player.h"
#include "math/mathFunctionText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The script side's 1/pi, so values match what scripts were tuned against.
constexpr F32 InversePi = 0.31830987f;

// Column 1 is the y axis. It must have unit length for angular to read its dot product as a
// cosine, so the transform should carry no scale.
Point3F facingOf(const Matrix44F& transform) {
    Point3F facing;
    transform.getColumn(1, facing);
    return facing;
}

Point3F positionOf(const Matrix44F& transform) {
    Point3F position;
    transform.getColumn(3, position);
    return position;
}

} // namespace

namespace Proximity {

// Not clamped: with radius 20 a distance of 5 gives 0.75 and a distance of 30 gives -0.5.
F32 radial(const Point3F& a, const Point3F& b, F32 radius) {
    if (radius == 0.0f) {
        return 0.0f;
    }
    return 1.0f - (b - a).length() / radius;
}

// The angle enters through its cosine, so the value does not fall evenly with the angle. (1 -
// alignment) / 2 is 0 straight ahead, 0.5 at the side and 1 behind, and is divided by the range as
// a share of pi. With a range of pi / 2 that gives 1 ahead, 0 at the side and -1 behind.
F32 angular(const Point3F& a, const Point3F& facing, const Point3F& b, F32 angleRange) {
    if (angleRange == 0.0f) {
        return 0.0f;
    }
    const Point3F offset = b - a;
    const F32 distance = offset.length();
    // Coinciding points have no direction, and the division below would fail.
    if (distance == 0.0f) {
        return 1.0f;
    }
    const F32 alignment = mDot(offset * (1.0f / distance), facing);
    return 1.0f - ((1.0f - alignment) * 0.5f) / (angleRange * InversePi);
}

F32 directed(const Point3F& a, const Point3F& facing, const Point3F& b, F32 radius,
             F32 angleRange) {
    // Tested before the distance, so a zero radius or range gives 0 even when the points coincide.
    if (radius == 0.0f || angleRange == 0.0f) {
        return 0.0f;
    }
    if ((b - a).length() == 0.0f) {
        return 1.0f;
    }
    // Each factor is clamped on its own, since two negative ones would multiply to a positive
    // value: -0.5 and -1 would give 0.5 for a point that is both too far and behind.
    return std::max(radial(a, b, radius), 0.0f) * std::max(angular(a, facing, b, angleRange), 0.0f);
}

// Neither side is clamped, so one can pull the other down: at distance 5, radii 10 and 20 give
// 0.625, but radii 2 and 20 give -0.375.
F32 mutualRadial(const Point3F& a, const Point3F& b, F32 radiusA, F32 radiusB) {
    return (radial(a, b, radiusA) + radial(a, b, radiusB)) * 0.5f;
}

// Each directed value is at least 0, so a side that looks away adds nothing but takes nothing off:
// 0.8 and 0 give 0.4. Only two sides that both face each other can pass 0.5.
F32 mutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                   F32 angleRangeA, F32 angleRangeB) {
    const Point3F positionA = positionOf(a);
    const Point3F positionB = positionOf(b);
    return (directed(positionA, facingOf(a), positionB, radiusA, angleRangeA) +
            directed(positionB, facingOf(b), positionA, radiusB, angleRangeB)) *
           0.5f;
}

} // namespace Proximity

F32 proximityMutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                            F32 angleRangeA, F32 angleRangeB) {
    return Proximity::mutualDirected(a, b, radiusA, radiusB, angleRangeA, angleRangeB);
}

// The argument counts include the function name in argv[0], so 4 means three values, read from
// argv[1] on: two points and the radius.
ConsoleFunction(proxRangeRadial, F32, 4, 4, "") {
    return Proximity::radial(MathText::readPoint3F(argv[1]), MathText::readPoint3F(argv[2]),
                             MathText::readFloat(argv[3]));
}

// Takes a transform for the looking side, which supplies both position and facing, but just a
// point for the target.
ConsoleFunction(proxRangeAngular, F32, 4, 4, "") {
    const Matrix44F a = MathText::readTransform(argv[1]);
    return Proximity::angular(positionOf(a), facingOf(a), MathText::readPoint3F(argv[2]),
                              MathText::readFloat(argv[3]));
}

// The radius comes before the angle range.
ConsoleFunction(proxRangeDirected, F32, 5, 5, "") {
    const Matrix44F a = MathText::readTransform(argv[1]);
    return Proximity::directed(positionOf(a), facingOf(a), MathText::readPoint3F(argv[2]),
                               MathText::readFloat(argv[3]), MathText::readFloat(argv[4]));
}

ConsoleFunction(proxRangeMutualRadial, F32, 5, 5, "") {
    return Proximity::mutualRadial(MathText::readPoint3F(argv[1]), MathText::readPoint3F(argv[2]),
                                   MathText::readFloat(argv[3]), MathText::readFloat(argv[4]));
}

// Both transforms come first, then both radii, then both angle ranges, not one side's values after
// the other's.
ConsoleFunction(proxRangeMutualDirected, F32, 7, 7, "") {
    return Proximity::mutualDirected(MathText::readTransform(argv[1]),
                                     MathText::readTransform(argv[2]), MathText::readFloat(argv[3]),
                                     MathText::readFloat(argv[4]), MathText::readFloat(argv[5]),
                                     MathText::readFloat(argv[6]));
}

namespace {

// An avatar named by path or name, else by its numeric id.
Player* findAvatar(const char* text) {
    SimObject* object = Sim::lookupObject(text);
    // The id is also tried when the name finds an object that is no player. strtoul gives 0 for
    // text that does not start with a number, so such text ends in a lookup of id 0.
    if (!object || !object->isClassPlayer()) {
        object = Sim::lookupObjectById(SimObjectId(std::strtoul(text, nullptr, 10)));
    }
    // The class check is what makes the static_cast valid.
    return object && object->isClassPlayer() ? static_cast<Player*>(object) : nullptr;
}

// Changes the lists of avatar alone; other gets no relation back. Both words are compared with
// case, and an unknown relation or action changes nothing and reports nothing.
void applyRelation(Player& avatar, SimObjectId other, const char* relation, const char* action) {
    const bool add = std::strcmp(action, "add") == 0;
    const bool remove = std::strcmp(action, "remove") == 0;
    if (std::strcmp(relation, "friend") == 0) {
        if (add) {
            avatar.addBuddy(other);
        } else if (remove) {
            avatar.removeBuddy(other);
        }
    } else if (std::strcmp(relation, "ignore") == 0) {
        if (add) {
            avatar.addIgnore(other);
        } else if (remove) {
            avatar.removeIgnore(other);
        }
    }
}

} // namespace

// Server scripts add or remove friend and ignore relations and hear of every request.
ConsoleFunction(changeRelation, bool, 5, 5, "") {
    Player* first = findAvatar(argv[1]);
    Player* second = findAvatar(argv[2]);
    if (!first || !second) {
        return false;
    }
    // Relations are kept on server objects, so a ghost on either side ends the request before any
    // list or callback is touched.
    if (first->isGhost() || second->isGhost()) {
        // Each object writes its debug text into its own buffer.
        Con::logError("changeRelation: non-server object(s): %s %s", first->debugString(),
                      second->debugString());
        return false;
    }
    applyRelation(*first, second->getId(), argv[3], argv[4]);
    // Named locals keep both id texts alive through the call below.
    const Con::IdText firstId(first);
    const Con::IdText secondId(second);
    // Called even if applyRelation knew neither word, with both passed on as given. The count of 5
    // includes the callback's name.
    Con::executeFunction(5, "onChangedRelations", firstId.text, secondId.text, argv[3], argv[4]);
    return true;
}
