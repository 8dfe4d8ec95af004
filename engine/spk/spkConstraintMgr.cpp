// The constraint manager: building the sources from the definitions, binding them to the
// choreographer's points, transforms and objects, the scene names sent to clients, scope
// references and the constraints waiting for their object.
#include "spk/spkConstraintMgr.h"

#include "spk/sparkwork.h"

#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameBase.h"
#include "game/shapeBase.h"
#include "game/tickList.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

#include <algorithm>

namespace {

const char* const ServerSceneMessage =
    "spkConstraintMgr -- failed to find scene constraint source, \"%s\" on server.";
const char* const ClientSceneMessage =
    "spkConstraintMgr -- failed to find scene constraint source, \"%s\" on client.";
const char* const NotInitializedMessage =
    "spkConstraintMgr::%s() -- constraint manager not initialized";

bool hasText(StringTableEntry name) {
    return name && name[0];
}

// Kind, then name, then node (the empty node first); names as interned identities.
bool definitionBefore(const spkConstraintSpec& a, const spkConstraintSpec& b) {
    // initConstraintDefs() compares each entry only with the one before it, so this order has to
    // bring equal definitions together and keep the nodes of a source next to each other.
    if (a.kind != b.kind) {
        return a.kind < b.kind;
    }
    if (a.name != b.name) {
        // Orders by address, not by spelling: equal names meet, but the sequence is not
        // alphabetical and may differ between runs.
        return std::less<const char*>()(a.name, b.name);
    }
    if (hasText(a.nodeName) != hasText(b.nodeName)) {
        return !hasText(a.nodeName);
    }
    return std::less<const char*>()(a.nodeName, b.nodeName);
}

// The base entry keeps the node's history time, sample rate and side flags, so a source made only
// for its nodes records history as they do.
spkConstraintSpec withoutNode(const spkConstraintSpec& definition) {
    spkConstraintSpec base = definition;
    base.nodeName = internString("");
    return base;
}

SceneObject* sceneObjectNamed(StringTableEntry name) {
    return dynamic_cast<SceneObject*>(Sim::lookupObject(name));
}

// Names of the definitions that pass, sorted, each once.
template <class Test>
std::vector<StringTableEntry> distinctNames(const std::vector<spkConstraintSpec>& definitions,
                                            Test passes) {
    std::vector<StringTableEntry> names;
    for (const spkConstraintSpec& definition : definitions) {
        if (passes(definition) && hasText(definition.name)) {
            names.push_back(definition.name);
        }
    }
    // Sorting is what makes std::unique work, as it removes only neighbours that are equal.
    std::sort(names.begin(), names.end(), std::less<const char*>());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

// The caller owns the result. A history time above zero selects the recording variant: 0.5 with
// ObjectKind gives spkObjectHistConstraint, 0 gives spkObjectConstraint. The effect kinds ignore
// it, as they ask their wrapper at query time.
spkConstraint* spkMakeConstraint(spkConstraint::ConstraintKind kind, spkConstraintMgr* manager,
                                 const spkConstraintSpec& definition) {
    const bool history = definition.historyTime > 0.0f;
    switch (kind) {
    case spkConstraint::PointKind:
        return history ? new spkPointHistConstraint(manager, definition)
                       : new spkPointConstraint(manager, definition);
    case spkConstraint::TransformKind:
        return history ? new spkTransformHistConstraint(manager, definition)
                       : new spkTransformConstraint(manager, definition);
    case spkConstraint::ObjectKind:
        return history ? new spkObjectHistConstraint(manager, definition)
                       : new spkObjectConstraint(manager, definition);
    case spkConstraint::ShapeKind:
        return history ? new spkShapeHistConstraint(manager, definition)
                       : new spkShapeConstraint(manager, definition);
    case spkConstraint::ShapeNodeKind:
        return history ? new spkShapeNodeHistConstraint(manager, definition)
                       : new spkShapeNodeConstraint(manager, definition);
    case spkConstraint::EffectKind:
        return new spkEffectConstraint(manager, definition);
    case spkConstraint::EffectNodeKind:
        return new spkEffectNodeConstraint(manager, definition);
    }
    return nullptr;
}

spkConstraintMgr::~spkConstraintMgr() {
    // Each listed object gives back the effect id reference taken for it. The waiting list only
    // borrows its pointers and is emptied before the constraints, which the sources own, are
    // deleted.
    clearScopeableObjects();
    mWaiting.clear();
    for (Source& source : mSources) {
        for (spkConstraint* constraint : source) {
            delete constraint;
        }
    }
}

// ---- Sources and ids

void spkConstraintMgr::defineConstraint(S32 kind, StringTableEntry name) {
    // Has to run before initConstraintDefs(), which looks these entries up while building. Names
    // are not checked for duplicates; findPredefined() returns the first match, so the earliest
    // definition wins.
    mPredefined.push_back({name, kind});
}

const spkConstraintMgr::Predefined* spkConstraintMgr::findPredefined(StringTableEntry name) const {
    for (const Predefined& entry : mPredefined) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

S32 spkConstraintMgr::findSourceIndex(StringTableEntry name) const {
    for (U32 i = 0; i < mSources.size(); ++i) {
        // Position 0 is the main constraint and the later positions are its nodes. A source is
        // created with its main already in it, so this index is valid for every source.
        const spkConstraintSpec& main = mSources[i][0]->definition();
        // Names are compared as pointers, so callers must pass interned strings. Effects are left
        // to findEffectSourceIndex(), which lets an effect and an object share a name without one
        // being bound as the other.
        if (main.name == name && main.kind != spkConstraintSpec::Effect) {
            return S32(i);
        }
    }
    return -1;
}

S32 spkConstraintMgr::findEffectSourceIndex(StringTableEntry name) const {
    for (U32 i = 0; i < mSources.size(); ++i) {
        const spkConstraintSpec& main = mSources[i][0]->definition();
        if (main.name == name && main.kind == spkConstraintSpec::Effect) {
            return S32(i);
        }
    }
    return -1;
}

spkConstraintId spkConstraintMgr::getConstraintId(const spkConstraintSpec& definition) const {
    if (!definition.isDefined() || !hasText(definition.name)) {
        return NullId;
    }
    for (U32 i = 0; i < mSources.size(); ++i) {
        if (mSources[i][0]->definition().name != definition.name) {
            continue;
        }
        for (U32 j = 0; j < mSources[i].size(); ++j) {
            const spkConstraintSpec& own = mSources[i][j]->definition();
            if (own.name == definition.name && own.nodeName == definition.nodeName) {
                // An id is the pair of source index and position within that source, so it means
                // something only to the manager that built it.
                return makeId(S32(i), j);
            }
        }
        // The search ends at the first source of that name: a node it does not hold gives NullId,
        // and later sources are not tried.
        return NullId;
    }
    return NullId;
}

spkConstraint* spkConstraintMgr::getConstraint(spkConstraintId id) const {
    const S32 source = sourceOf(id);
    const U32 position = positionOf(id);
    if (source < 0 || U32(source) >= mSources.size() || position >= mSources[source].size()) {
        return nullptr;
    }
    spkConstraint* constraint = mSources[source][position];
    // A constraint that was never bound is hidden, so a good id can still give null. One that was
    // bound and then lost its object is returned, and its isValid() has to be asked.
    return constraint->isDefined() ? constraint : nullptr;
}

void spkConstraintMgr::sample(F32 dt, U32 nowMs) {
    // Clamped because the subtraction is unsigned. With a start of 1000, a time of 1250 gives 250,
    // while 900 gives 0 instead of wrapping round to a huge value.
    const U32 elapsed = nowMs >= mStartTimeMs ? nowMs - mStartTimeMs : 0;
    for (Source& source : mSources) {
        for (spkConstraint* constraint : source) {
            constraint->sample(dt, elapsed);
        }
    }
}

// ---- Building

void spkConstraintMgr::initConstraintDefs(const std::vector<spkConstraintSpec>& definitions,
                                          bool onServer) {
    // Set before the early return, so a manager without definitions still counts as initialized.
    // mOnServer must be known before createConstraint() runs, as it decides how scene objects are
    // looked up.
    mInitialized = true;
    mOnServer = onServer;
    if (definitions.empty()) {
        return;
    }
    // On a client each ghost name is entered as a predefined object, because createConstraint()
    // accepts a ghost only when its name is found there.
    if (!onServer) {
        const auto ghosts = distinctNames(definitions, [](const spkConstraintSpec& definition) {
            return definition.kind == spkConstraintSpec::Ghost;
        });
        for (StringTableEntry name : ghosts) {
            defineConstraint(PredefObject, name);
        }
    }
    std::vector<spkConstraintSpec> sorted;
    for (const spkConstraintSpec& definition : definitions) {
        if (onServer ? definition.runsOnServer : definition.runsOnClient) {
            sorted.push_back(definition);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), definitionBefore);

    // One entry per distinct source and node; a node's source gets its base entry first.
    std::vector<spkConstraintSpec> build;
    for (const spkConstraintSpec& next : sorted) {
        if (build.empty()) {
            // Sorting puts the empty node first, so a leading node entry means that no base was
            // asked for. One is made up, as a node can only join a source that already exists.
            if (hasText(next.nodeName)) {
                build.push_back(withoutNode(next));
            }
            build.push_back(next);
            continue;
        }
        // This refers into build and may dangle once a push_back below makes it grow, so it must
        // not be read after the first of them.
        spkConstraintSpec& last = build.back();
        if (next.kind == last.kind && next.name == last.name && next.nodeName == last.nodeName) {
            // Duplicates merge into one constraint that meets the larger demand of each: histories
            // of 0.5 and 2.0 with rates of 30 and 10 become 2.0 and 30.
            last.historyTime = std::max(last.historyTime, next.historyTime);
            last.sampleRate = std::max(last.sampleRate, next.sampleRate);
            continue;
        }
        // A new name that starts with a node gets its base entry first. Node n1 and node n2 of A
        // alone therefore build three entries: A, A with n1, A with n2.
        if (hasText(next.name) && next.name != last.name && hasText(next.nodeName)) {
            build.push_back(withoutNode(next));
        }
        build.push_back(next);
    }
    // The order has to be kept, since a node is attached to whichever source was created last.
    for (const spkConstraintSpec& entry : build) {
        createConstraint(entry);
    }

    if (onServer) {
        // Taken from the full list, not the filtered one: a scene name used only by clients is
        // still needed here, because the server resolves it to a ghost index for them.
        const auto scene = distinctNames(definitions, [](const spkConstraintSpec& definition) {
            return definition.runsOnClient && definition.kind == spkConstraintSpec::Scene;
        });
        for (StringTableEntry name : scene) {
            // Names from an earlier call stay, so each one is checked against the list before it
            // is added.
            if (std::find(mSceneNames.begin(), mSceneNames.end(), name) == mSceneNames.end()) {
                mSceneNames.push_back(name);
            }
        }
    }
}

void spkConstraintMgr::addToNewSource(spkConstraint* constraint) {
    mSources.push_back(Source{constraint});
}

// Takes ownership in either case. With no source to join, the constraint is deleted, so after
// false the caller must not touch its pointer.
bool spkConstraintMgr::addToLastSource(spkConstraint* constraint) {
    if (mSources.empty()) {
        delete constraint;
        return false;
    }
    mSources.back().push_back(constraint);
    return true;
}

void spkConstraintMgr::createConstraint(const spkConstraintSpec& definition) {
    const bool node = hasText(definition.nodeName);
    switch (definition.kind) {
    case spkConstraintSpec::Scene: {
        if (!hasText(definition.name)) {
            return;
        }
        SceneObject* object =
            mOnServer ? sceneObjectNamed(definition.name) : findSceneObject(definition.name);
        if (!object) {
            Con::logError(mOnServer ? ServerSceneMessage : ClientSceneMessage, definition.name);
            return;
        }
        if (dynamic_cast<ShapeBase*>(object)) {
            spkConstraint* constraint = spkMakeConstraint(
                node ? spkConstraint::ShapeNodeKind : spkConstraint::ShapeKind, this, definition);
            // The comma expression is there because addToNewSource() returns nothing; it makes the
            // condition true for a main constraint. For a node, set() runs only if the constraint
            // was kept.
            if (node ? addToLastSource(constraint) : (addToNewSource(constraint), true)) {
                static_cast<spkObjectConstraint*>(constraint)->set(object);
            }
            return;
        }
        spkConstraint* constraint = spkMakeConstraint(spkConstraint::ObjectKind, this, definition);
        addToNewSource(constraint);
        static_cast<spkObjectConstraint*>(constraint)->set(object);
        return;
    }
    case spkConstraintSpec::Object:
    case spkConstraintSpec::Ghost: {
        const Predefined* predefined = findPredefined(definition.name);
        S32 kind = predefined ? predefined->kind : -1;
        // A ghost is treated as an object even if its name was first predefined as a point or a
        // transform.
        if (definition.kind == spkConstraintSpec::Ghost && predefined) {
            kind = PredefObject;
        }
        // Catches both -1 for an unknown name and a kind outside the range from PredefPoint to
        // PredefObject, so only these kinds reach the code below.
        if (kind < PredefPoint || kind > PredefObject) {
            Con::logInfo("predef not found %s", definition.name);
            return;
        }
        if (kind == PredefObject && node) {
            if (!addToLastSource(
                    spkMakeConstraint(spkConstraint::ShapeNodeKind, this, definition))) {
                Con::logInfo("predef not found %s", definition.name);
            }
            return;
        }
        // An object starts out as a shape constraint, as its real type is not known until it is
        // bound. mainOfKind() replaces it if the object turns out to be no shape.
        const spkConstraint::ConstraintKind made = kind == PredefPoint ? spkConstraint::PointKind
                                                   : kind == PredefTransform
                                                       ? spkConstraint::TransformKind
                                                       : spkConstraint::ShapeKind;
        // Left undefined for now: getConstraint() returns null for it until one of the
        // setReference calls supplies its value.
        addToNewSource(spkMakeConstraint(made, this, definition));
        return;
    }
    case spkConstraintSpec::Effect:
        // Bound when a wrapper of that name registers as the source.
        if (!hasText(definition.name)) {
            return;
        }
        if (node) {
            addToLastSource(spkMakeConstraint(spkConstraint::EffectNodeKind, this, definition));
        } else {
            addToNewSource(spkMakeConstraint(spkConstraint::EffectKind, this, definition));
        }
        return;
    default:
        return;
    }
}

// ---- Binding

spkConstraint* spkConstraintMgr::mainOfKind(S32 source, spkConstraint::ConstraintKind kind) {
    // A reference to the slot itself, so a replacement lands at the same source and position and
    // ids given out earlier still lead to it. A constraint pointer fetched before the swap does
    // not survive it.
    spkConstraint*& main = mSources[source][0];
    if (main->constraintKind() != kind) {
        spkConstraint* replacement = spkMakeConstraint(kind, this, main->definition());
        // Must come before the delete, or the waiting list would keep a dead pointer that
        // restoreScopedObject() later follows. The replacement starts unbound, carrying over only
        // the definition.
        dropWaiting(main);
        delete main;
        main = replacement;
    }
    return main;
}

void spkConstraintMgr::bindNodes(S32 source, SceneObject* object) {
    Source& constraints = mSources[source];
    // Starts at 1 because the main constraint is bound by the caller. A null object unbinds the
    // nodes and makes them invalid, which is how points, transforms and plain objects switch them
    // off.
    for (U32 i = 1; i < constraints.size(); ++i) {
        if (constraints[i]->constraintKind() == spkConstraint::ShapeNodeKind) {
            static_cast<spkShapeNodeConstraint*>(constraints[i])->set(object);
        }
    }
}

spkConstraintId spkConstraintMgr::setReferencePoint(StringTableEntry name, const Point3F& point,
                                                    const Point3F& direction) {
    const S32 source = findSourceIndex(name);
    if (source < 0) {
        return NullId;
    }
    // The cast holds because mainOfKind() has just made sure of the kind, and the history variants
    // derive from the same class.
    static_cast<spkPointConstraint*>(mainOfKind(source, spkConstraint::PointKind))
        ->set(point, direction);
    bindNodes(source, nullptr);
    return makeId(source, 0);
}

spkConstraintId spkConstraintMgr::setReferenceTransform(StringTableEntry name,
                                                        const Matrix44F& transform) {
    const S32 source = findSourceIndex(name);
    if (source < 0) {
        return NullId;
    }
    static_cast<spkTransformConstraint*>(mainOfKind(source, spkConstraint::TransformKind))
        ->set(transform);
    bindNodes(source, nullptr);
    return makeId(source, 0);
}

spkConstraintId spkConstraintMgr::setReferenceObject(StringTableEntry name, SceneObject* object) {
    // Only reported: the call goes on, and ends in NullId if no source has the name.
    if (!mInitialized) {
        Con::logError(NotInitializedMessage, "setReferenceObject");
    }
    const S32 source = findSourceIndex(name);
    if (source < 0) {
        return NullId;
    }
    // A null object is no shape either, so it turns the main into an object constraint that is
    // then set to nothing, and the nodes are unbound.
    const bool shape = dynamic_cast<ShapeBase*>(object) != nullptr;
    static_cast<spkObjectConstraint*>(
        mainOfKind(source, shape ? spkConstraint::ShapeKind : spkConstraint::ObjectKind))
        ->set(object);
    bindNodes(source, shape ? object : nullptr);
    return makeId(source, 0);
}

spkConstraintId spkConstraintMgr::setReferenceObjectByScopeId(StringTableEntry name, U16 scopeId,
                                                              bool isShape) {
    if (!mInitialized) {
        Con::logError(NotInitializedMessage, "setReferenceObjectByScopeId");
    }
    const S32 source = findSourceIndex(name);
    if (source < 0) {
        return NullId;
    }
    // The caller says whether it is a shape, as the object may not be there yet to be tested. The
    // constraint then binds at once or joins the waiting list.
    mainOfKind(source, isShape ? spkConstraint::ShapeKind : spkConstraint::ObjectKind)
        ->setScopeId(scopeId);
    if (isShape) {
        Source& constraints = mSources[source];
        for (U32 i = 1; i < constraints.size(); ++i) {
            if (constraints[i]->constraintKind() == spkConstraint::ShapeNodeKind) {
                // Each node waits under the same id on its own and looks up its node index when
                // the object arrives.
                constraints[i]->setScopeId(scopeId);
            }
        }
    } else {
        bindNodes(source, nullptr);
    }
    return makeId(source, 0);
}

spkConstraintId spkConstraintMgr::setReferenceEffect(StringTableEntry name,
                                                     spkEffectWrapper* wrapper) {
    const S32 source = findEffectSourceIndex(name);
    if (source < 0) {
        return NullId;
    }
    const spkConstraintId id = makeId(source, 0);
    setReferenceEffectById(id, wrapper);
    return id;
}

void spkConstraintMgr::setReferenceEffectById(spkConstraintId id, spkEffectWrapper* wrapper) {
    const S32 source = sourceOf(id);
    if (source < 0 || U32(source) >= mSources.size()) {
        return;
    }
    // Only the source part of the id counts: the effect and its node constraints all get the
    // wrapper, and a null one makes them invalid.
    for (spkConstraint* constraint : mSources[source]) {
        const spkConstraint::ConstraintKind kind = constraint->constraintKind();
        if (kind == spkConstraint::EffectKind || kind == spkConstraint::EffectNodeKind) {
            static_cast<spkEffectConstraint*>(constraint)->set(wrapper);
        }
    }
}

// ---- Scene names

void spkConstraintMgr::packConstraintNames(NetConnection* connection, BitStream* stream) const {
    // The stream holds a flag, the count, then a name and a ghost index for each entry.
    // unpackConstraintNames() reads the same order, so the two must change together.
    if (!stream->writeBool(!mSceneNames.empty())) {
        return;
    }
    stream->write(U32(mSceneNames.size()));
    for (StringTableEntry name : mSceneNames) {
        stream->writeSizedString(name, 255);
        SceneObject* object = sceneObjectNamed(name);
        // An object that is missing or has no connection is sent as -1 rather than left out, as
        // the count is already written.
        const S32 index = connection && object ? connection->getGhostIndex(object) : -1;
        stream->write(index);
    }
}

void spkConstraintMgr::unpackConstraintNames(BitStream* stream) {
    // The two lists run in parallel, entry i of one belonging to entry i of the other, so they are
    // cleared and filled together.
    mSceneNames.clear();
    mSceneGhostIndexes.clear();
    if (!stream->readBool()) {
        return;
    }
    U32 count = 0;
    stream->read(&count);
    // The count comes from the network: the names end with the stream.
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        char name[BitStream::StringHistorySize];
        stream->readSizedString(name);
        S32 index = -1;
        stream->read(&index);
        // Tested after both reads, so an entry cut off halfway is not added.
        if (stream->hasError()) {
            break;
        }
        mSceneNames.push_back(internString(name));
        mSceneGhostIndexes.push_back(index);
    }
}

// For clients only: on the server mSceneNames is filled without matching ghost indexes, so the
// lookup by index would run past the end of that list.
SceneObject* spkConstraintMgr::findSceneObject(StringTableEntry name) const {
    for (U32 i = 0; i < mSceneNames.size(); ++i) {
        if (mSceneNames[i] != name) {
            continue;
        }
        NetConnection* server = NetConnection::getConnectionToServer();
        // A name the server sent is resolved through its ghost alone. Without one the answer is
        // null, and a local object of the same name is not used instead.
        if (mSceneGhostIndexes[i] < 0 || !server) {
            return nullptr;
        }
        return dynamic_cast<SceneObject*>(server->clientGhostAt(mSceneGhostIndexes[i]));
    }
    return sceneObjectNamed(name);
}

// ---- Scope references and waiting constraints

void spkConstraintMgr::addScopeableObject(SceneObject* object) {
    if (!object) {
        return;
    }
    // Listing an object once keeps its acquireEffectId() matched by a single release.
    for (const SimObjectPtr<SceneObject>& listed : mScopeable) {
        if (listed == object) {
            return;
        }
    }
    object->acquireEffectId();
    mScopeable.push_back(object);
}

void spkConstraintMgr::removeScopeableObject(SceneObject* object) {
    for (U32 i = 0; i < mScopeable.size(); ++i) {
        if (mScopeable[i] == object) {
            object->releaseEffectId();
            // The last entry fills the gap, so the list does not keep its order.
            mScopeable[i] = mScopeable.back();
            mScopeable.pop_back();
            return;
        }
    }
}

void spkConstraintMgr::clearScopeableObjects() {
    for (const SimObjectPtr<SceneObject>& listed : mScopeable) {
        // The pointer reads as null once the object has been deleted, and then there is nothing to
        // release.
        if (SceneObject* object = listed.getObject()) {
            object->releaseEffectId();
        }
    }
    mScopeable.clear();
}

void spkConstraintMgr::addWaitingConstraint(spkConstraint* constraint, bool skipLookup) {
    // The flag keeps a constraint from being listed twice. If its id changes while it waits, the
    // entry still serves, because restoreScopedObject() reads the id when an object arrives.
    if (constraint->isWaiting()) {
        return;
    }
    if (!skipLookup) {
        NetObject* found = Sparkwork::findScopeAlwaysObject(constraint->getScopeId());
        if (SceneObject* object = dynamic_cast<SceneObject*>(found)) {
            // The object is already here, so the constraint is bound at once and does not enter
            // the list.
            constraint->setSceneObject(object);
            return;
        }
    }
    constraint->setWaiting(true);
    mWaiting.push_back(constraint);
}

void spkConstraintMgr::dropWaiting(spkConstraint* constraint) {
    for (U32 i = 0; i < mWaiting.size(); ++i) {
        if (mWaiting[i] == constraint) {
            // One removal is enough, as a constraint is listed at most once. Its waiting flag is
            // not cleared, which suits mainOfKind(), the caller here that deletes it next.
            mWaiting.erase(mWaiting.begin() + i);
            return;
        }
    }
}

void spkConstraintMgr::restoreScopedObject(SceneObject* object) {
    const U16 id = object ? object->effectId() : 0;
    if (id == 0) {
        return;
    }
    std::vector<spkConstraint*> still;
    std::vector<spkConstraint*> arrived;
    for (spkConstraint* constraint : mWaiting) {
        (constraint->getScopeId() == id ? arrived : still).push_back(constraint);
    }
    // The list is replaced before anything is bound, so a constraint that starts waiting during
    // the binding is not lost. With ids 4, 7 and 4 waiting, an object of id 4 takes two and leaves
    // the 7.
    mWaiting = still;
    for (spkConstraint* constraint : arrived) {
        // Cleared first, since sample() and addWaitingConstraint() both return early for a
        // constraint marked as waiting.
        constraint->setWaiting(false);
        constraint->setSceneObject(object);
    }
}

void spkConstraintMgr::adjustProcessOrdering(GameBase* choreographer) {
    Vector<GameBase*> gathered;
    gathered.pushBack(choreographer);
    for (const Source& source : mSources) {
        // Only the main of each source is asked, as its nodes follow the same object. Sources
        // without a GameBase are passed over.
        if (GameBase* object = dynamic_cast<GameBase*>(source[0]->getSceneObject())) {
            gathered.pushBack(object);
        }
    }
    TickList& list = choreographer->isServerObject() ? TickList::server() : TickList::client();
    GameBase* last = list.findLastOf(gathered);
    // If the choreographer is itself the last of the group, it already ticks after the objects it
    // follows and the list is left alone.
    if (last && last != choreographer) {
        choreographer->tickAfter(last);
    }
}
