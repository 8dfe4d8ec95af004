// Lightning: its fields, adding, the server's strike timer, random and aimed strikes with
// their callbacks, the strike events sent to every client, the ghost update and the
// script methods.
#include "game/fx/lightning.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/fx/lightningStrikeEvent.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cmath>
#include <vector>

IMPLEMENT_CO_NETOBJECT(Lightning);

namespace {

// Time added per tick call; the strike timer counts in these steps and not in measured time.
constexpr U32 TickMs = 32;
// Kinds of object a random strike can pick as its target.
constexpr U32 TargetMask = PlayerObjectType | VehicleObjectType | DamagableItemObjectType;

F32 unitRandom() {
    return ProcessRandom.nextUnitFloat();
}

// The visitor just gathers pointers, and findTarget casts its rays after the visit has ended. The
// user pointer must be a std::vector<SceneObject*>, as the cast is unchecked.
void collect(SceneObject* object, void* user) {
    static_cast<std::vector<SceneObject*>*>(user)->push_back(object);
}

} // namespace

// One generator shared by all Lightning objects, built on the first call. Strike points and the
// hit chance draw from ProcessRandom instead, so the two sequences do not disturb each other.
MRandomLCG& Lightning::random() {
    static MRandomLCG generator;
    return generator;
}

Lightning::Lightning() {
    addTypeMask(StaticObjectType | EnvironmentObjectType);
    // ScopeAlways keeps the object ghosted to clients wherever they are, so a strike event can
    // refer to it even for a player far away.
    setNetFlags(Ghostable | ScopeAlways);
    mObjScale = Point3F(512.0f, 512.0f, 300.0f);
}

Lightning::~Lightning() = default;

void Lightning::registerFields() {
    Parent::registerFields();
    typedef Lightning L;
    beginFieldGroup("Strikes");
    declareScalarField("strikePeriodMin", TypeS32, Offset(strikePeriodMin, L));
    declareScalarField("strikePeriodMax", TypeS32, Offset(strikePeriodMax, L));
    declareScalarField("strikeWidth", TypeF32, Offset(strikeWidth, L));
    declareScalarField("strikeRadius", TypeF32, Offset(strikeRadius, L));
    endFieldGroup("Strikes");
    beginFieldGroup("Colors");
    declareScalarField("color", TypeColorF, Offset(color, L));
    declareScalarField("fadeColor", TypeColorF, Offset(fadeColor, L));
    endFieldGroup("Colors");
    beginFieldGroup("Bolts");
    declareScalarField("chanceToHitTarget", TypeF32, Offset(chanceToHitTarget, L));
    declareScalarField("boltStartRadius", TypeF32, Offset(boltStartRadius, L));
    declareScalarField("useFog", TypeBool, Offset(useFog, L));
    endFieldGroup("Bolts");
}

void Lightning::drawPeriod() {
    // Unsigned arithmetic: a maximum one below the minimum gives the minimum.
    const U32 range = U32(strikePeriodMax) - U32(strikePeriodMin) + 1u;
    // With 1000 and 1500 the range is 501, so the period lies from 1000 to 1500, both included.
    // The test for 0 guards the remainder against a division by zero.
    mStrikePeriodMs = U32(strikePeriodMin) + (range ? random().nextRaw() % range : 0u);
}

bool Lightning::onAdd() {
    // The first period is drawn here, after the fields have been set; without it the timer would
    // start with a period of 0.
    drawPeriod();
    if (!Parent::onAdd()) {
        return false;
    }
    // The box is one unit across and centred, so the object's scale alone gives the size in the
    // world: a scale of 512 reaches 256 to each side of the position.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    addToWorld();
    return true;
}

// A block of another type, or one the parent refuses, leaves mLightningData as it was. The script
// callback runs after the pointer is set.
bool Lightning::onNewDataBlock(GameBaseData* dataBlock) {
    LightningData* data = asLightningData(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mLightningData = data;
    scriptOnNewDataBlock();
    return true;
}

void Lightning::inspectPostApply() {
    Parent::inspectPostApply();
    // An edit marks just the settings bit, which makes packUpdate send the whole settings block
    // again.
    markDirty(SettingsMask);
}

// ---- Server strikes ---------------------------------------------------------------------

void Lightning::tick(const MoveCommand* move) {
    Parent::tick(move);
    // Ghosts keep no strike timer; they learn of strikes through events.
    if (isGhost()) {
        return;
    }
    mAccumulatedMs += TickMs;
    // At most one strike per tick. The period is subtracted, not reset to 0, so the excess carries
    // over: with a period of 1000 the strike comes at tick 32, at 1024 ms, and 24 ms count towards
    // the next one.
    if (mAccumulatedMs > mStrikePeriodMs) {
        strikeRandomPoint();
        mAccumulatedMs -= mStrikePeriodMs;
        drawPeriod();
    }
}

Point3F Lightning::scaledCentre(SceneObject* object) {
    const Point3F& scale = object->getScale();
    Point3F centre = object->getObjBox().center();
    // Scale is applied in object space, before the transform rotates and moves the point. After
    // the rotation it would act along the wrong axes.
    centre = Point3F(centre.x * scale.x, centre.y * scale.y, centre.z * scale.z);
    object->getTransform().transformPointInPlace(centre);
    return centre;
}

// Picks the object with the highest centre among those within strikeRadius to each side of the
// point. Returns null when none qualifies, and centre is then left untouched.
SceneObject* Lightning::findTarget(const Point3F& point, Point3F& centre) {
    const Point3F position = getPosition();
    const F32 halfHeight = getScale().z / 2.0f;
    // The search is a square column as tall as the lightning box, so the height of the point does
    // not matter. With a height of 300 it runs from 150 below the position to 150 above.
    const Box3F box(
        Point3F(point.x - strikeRadius, point.y - strikeRadius, position.z - halfHeight),
        Point3F(point.x + strikeRadius, point.y + strikeRadius, position.z + halfHeight));
    std::vector<SceneObject*> found;
    Container::serverContainer().visitObjectsInBox(box, TargetMask, collect, &found);
    SceneObject* best = nullptr;
    for (SceneObject* object : found) {
        const Point3F c = scaledCentre(object);
        RayHitInfo hit;
        hit.clearForCast();
        // Only an object under open sky: the first thing the ray down meets is itself.
        if (!Container::serverContainer().rayCast(Point3F(c.x, c.y, position.z + halfHeight),
                                                  Point3F(c.x, c.y, position.z - halfHeight), ~0u,
                                                  &hit) ||
            hit.object != object) {
            continue;
        }
        // On equal heights the object found first stays the choice.
        if (!best || c.z > centre.z) {
            best = object;
            centre = c;
        }
    }
    return best;
}

void Lightning::strikeRandomPoint() {
    if (isGhost()) {
        return;
    }
    // Fractions of the box, not world units. They go to the clients as they are, while the server
    // turns them into a point for its own search: with a width of 512, 0.25 lands at 128 - 256 =
    // -128 from the centre.
    const F32 fx = unitRandom();
    const F32 fy = unitRandom();
    const Point3F position = getPosition();
    const Point3F& scale = getScale();
    const Point3F point(position.x + fx * scale.x - scale.x / 2.0f,
                        position.y + fy * scale.y - scale.y / 2.0f, position.z);
    Point3F centre;
    SceneObject* winner = findTarget(point, centre);
    SceneObject* target = nullptr;
    // The chance is drawn only when there is a candidate. If the draw or the player test fails,
    // the strike is still sent, with no target and no damage.
    if (winner && unitRandom() <= chanceToHitTarget) {
        // An avatar counts only while a client controls it.
        Player* player = dynamic_cast<Player*>(winner);
        if (!player || player->getControllingClient()) {
            target = winner;
            applyDamage(target, centre, Point3F(0.0f, 0.0f, 1.0f));
        }
    }
    sendStrike(fx, fy, target);
    // The callback comes after any damage and after the event has been posted, and it runs whether
    // or not something was hit.
    if (mLightningData) {
        const Con::IdText id(this);
        Con::executeObjectMethod(mLightningData, 2, "onLightningStrike", id.text);
    }
}

// Changes no health itself: it hands the script method of the datablock this object's id, the
// target's id, the position and the normal as text. Without a datablock a strike does no damage.
void Lightning::applyDamage(SceneObject* target, const Point3F& position, const Point3F& normal) {
    if (!mLightningData) {
        return;
    }
    char where[64];
    char up[64];
    const Con::IdText id(this);
    const Con::IdText targetId(target);
    formatBuffer(where, sizeof(where), "%f %f %f", position.x, position.y, position.z);
    formatBuffer(up, sizeof(up), "%f %f %f", normal.x, normal.y, normal.z);
    Con::executeObjectMethod(mLightningData, 5, "applyDamage", id.text, targetId.text, where, up);
}

// Sends the strike with the given target and leaves out the target search, the chance, applyDamage
// and the onLightningStrike callback, which belong to strikeRandomPoint.
void Lightning::strikeObject(ShapeBase* target) {
    if (isGhost()) {
        return;
    }
    const F32 fx = unitRandom();
    const F32 fy = unitRandom();
    sendStrike(fx, fy, target);
}

void Lightning::warningFlashes() {
    if (!isGhost()) {
        sendStrike(0.0f, 0.0f, nullptr);
    }
}

void Lightning::sendStrike(F32 x, F32 y, SceneObject* target) {
    // Without a client group there is nobody to tell, and the strike ends here.
    SimGroup* clients = Sim::clientGroup();
    if (!clients) {
        return;
    }
    // Members that are not network connections are skipped. Each connection gets an event of its
    // own, all with the same fractions and target, so the clients agree on where the bolt strikes.
    for (SimObject* member : *clients) {
        NetConnection* connection = dynamic_cast<NetConnection*>(member);
        if (!connection) {
            continue;
        }
        auto* event = new LightningStrikeEvent;
        event->lightning = this;
        event->x = x;
        event->y = y;
        event->target = target;
        connection->postNetEvent(event);
    }
}

// ---- Network ----------------------------------------------------------------------------

U32 Lightning::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when no settings follow, because unpackUpdate always reads it. A
    // new ghost gets the block through InitialUpdateMask.
    if (stream->writeBool((mask & (InitialUpdateMask | SettingsMask)) != 0)) {
        const Point3F position = getPosition();
        const Point3F& scale = getScale();
        // Sixteen floats whose order is the format: unpackUpdate reads them back by index. A new
        // value must be added on both sides, and the size of its array changed to match.
        for (F32 value :
             {position.x, position.y, position.z, scale.x, scale.y, scale.z, strikeWidth,
              chanceToHitTarget, strikeRadius, boltStartRadius, color.red, color.green, color.blue,
              fadeColor.red, fadeColor.green, fadeColor.blue}) {
            stream->write(value);
        }
        stream->write(U8(useFog ? 1 : 0));
    }
    return remaining;
}

void Lightning::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // Once the parent's part has failed, the read position can no longer be trusted, so nothing
    // more is read.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (!stream->readBool()) {
        return;
    }
    F32 values[16] = {};
    for (F32& value : values) {
        stream->read(&value);
    }
    U8 fog = 0;
    stream->read(&fog);
    bool finite = true;
    // Everything is read and checked before the first field is set. A short packet, a NaN or an
    // infinity therefore sets the packet error and leaves the ghost's settings as they were.
    for (F32 value : values) {
        finite = finite && std::isfinite(value);
    }
    if (stream->hasError() || !finite) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    setPosition(Point3F(values[0], values[1], values[2]));
    mObjScale = Point3F(values[3], values[4], values[5]);
    strikeWidth = values[6];
    chanceToHitTarget = values[7];
    strikeRadius = values[8];
    boltStartRadius = values[9];
    // Alpha is not sent, so both colours keep the ghost's own.
    color = ColorF(values[10], values[11], values[12], color.alpha);
    fadeColor = ColorF(values[13], values[14], values[15], fadeColor.alpha);
    useFog = fog != 0;
}

// ---- Script methods ---------------------------------------------------------------------

ConsoleMethod(Lightning, warningFlashes, void, 2, 2, "") {
    object->warningFlashes();
}

ConsoleMethod(Lightning, strikeRandomPoint, void, 2, 2, "") {
    object->strikeRandomPoint();
}

ConsoleMethod(Lightning, strikeObject, void, 3, 3, "") {
    // An object that is not a ShapeBase gives null from the cast, and the call then does nothing.
    ShapeBase* target = dynamic_cast<ShapeBase*>(Sim::lookupObject(argv[2]));
    if (target) {
        object->strikeObject(target);
    }
}
