// The world editor's selection sets: membership with deletion watches, the selection mark
// on objects and their ghosts, the centre means and whole-set changes.
#include "editor/worldEditor.h"

#include <algorithm>

// Keeps an ordered list of distinct objects, each with a delete watch so that a dying object drops
// out through onDeleteNotify. add and remove keep list, watch and selection mark in step, so
// membership changes should go through them. Both means are computed together on demand and
// cached; changes to members or transforms made here clear mCentroidValid, while moves made
// elsewhere need invalidateCentroid.
WorldEditor::Selection::Selection() {
    addToSim();
}

WorldEditor::Selection::~Selection() {
    for (SceneObject* object : mObjects) {
        // Without this, a later deletion would notify a set that no longer exists.
        removeDeleteWatch(object);
    }
    if (isProperlyAdded()) {
        removeFromSim();
    }
}

bool WorldEditor::Selection::contains(SceneObject* object) const {
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

void WorldEditor::Selection::mark(SceneObject* object, bool on) {
    if (!autoMark) {
        return;
    }
    // The qualified call runs SimObject's own version and bypasses any override in the object's
    // class.
    object->SimObject::setSelected(on);
    if (SceneObject* ghost = WorldEditor::ghostOf(object)) {
        ghost->SimObject::setSelected(on);
    }
}

void WorldEditor::Selection::add(SceneObject* object) {
    // Refusing duplicates keeps one watch per object and gives each equal weight in the means.
    if (!object || contains(object)) {
        return;
    }
    mObjects.push_back(object);
    mCentroidValid = false;
    addDeleteWatch(object);
    mark(object, true);
}

void WorldEditor::Selection::remove(SceneObject* object) {
    auto found = std::find(mObjects.begin(), mObjects.end(), object);
    if (found == mObjects.end()) {
        return;
    }
    mObjects.erase(found);
    mCentroidValid = false;
    removeDeleteWatch(object);
    mark(object, false);
}

void WorldEditor::Selection::clear() {
    while (!mObjects.empty()) {
        // Ends because remove finds the front object and erases it on every pass.
        remove(mObjects.front());
    }
}

void WorldEditor::Selection::onDeleteNotify(SimObject* object) {
    // The object is going: drop it without touching its watches or marks.
    auto found = std::find(mObjects.begin(), mObjects.end(), object);
    if (found != mObjects.end()) {
        mObjects.erase(found);
        mCentroidValid = false;
    }
}

void WorldEditor::Selection::updateCentroid() {
    if (mCentroidValid) {
        return;
    }
    mCentroid.set(0, 0, 0);
    mBoxCentroid.set(0, 0, 0);
    for (SceneObject* object : mObjects) {
        mCentroid.addInPlace(object->getPosition());
        mBoxCentroid.addInPlace(WorldEditor::boxCentre(object));
    }
    if (!mObjects.empty()) {
        // Positions (0, 0, 0) and (4, 2, 0) give a share of 0.5 and a mean of (2, 1, 0). An empty
        // set skips the division and leaves both means at the origin.
        const F32 share = 1.0f / F32(mObjects.size());
        mCentroid = mCentroid * share;
        mBoxCentroid = mBoxCentroid * share;
    }
    mCentroidValid = true;
}

const Point3F& WorldEditor::Selection::centroid() {
    updateCentroid();
    return mCentroid;
}

const Point3F& WorldEditor::Selection::boxCentroid() {
    updateCentroid();
    return mBoxCentroid;
}

F32 WorldEditor::Selection::boxRadius() {
    if (mObjects.empty()) {
        return 0.0f;
    }
    const Point3F& middle = boxCentroid();
    F32 radius = 0.0f;
    for (SceneObject* object : mObjects) {
        const Point3F centre = WorldEditor::boxCentre(object);
        // Half the box diagonal plus the distance to the common centre, which bounds the whole
        // box: half extents (1, 2, 2) at distance 4 give 3 + 4 = 7.
        const F32 reach = (object->getWorldBox().max - centre).length() + (centre - middle).length();
        radius = std::max(radius, reach);
    }
    return radius;
}

void WorldEditor::Selection::offset(const Point3F& delta) {
    for (SceneObject* object : mObjects) {
        Matrix44F transform = object->getTransform();
        Point3F position;
        transform.getColumn(3, position);
        // Only the position column is replaced, so each object keeps its rotation.
        transform.setColumn(3, position + delta);
        object->setTransform(transform);
    }
    mCentroidValid = false;
}

void WorldEditor::Selection::scale(const Point3F& factor) {
    for (SceneObject* object : mObjects) {
        const Point3F& current = object->getScale();
        // The factor multiplies the present scale by component: (1, 2, 1) times (2, 2, 1) gives
        // (2, 4, 1).
        object->setScale(Point3F(current.x * factor.x, current.y * factor.y, current.z * factor.z));
    }
    mCentroidValid = false;
}

void WorldEditor::Selection::orientAll(const Matrix44F& rotation) {
    for (SceneObject* object : mObjects) {
        Matrix44F transform = rotation;
        // All members take the same rotation, but each turns in place at its own position.
        transform.setColumn(3, object->getPosition());
        object->setTransform(transform);
    }
    mCentroidValid = false;
}

// Membership should stay unchanged until enableCollision, which resumes only the objects it finds
// in the list then.
void WorldEditor::Selection::disableCollision() {
    for (SceneObject* object : mObjects) {
        object->suspendCollision();
    }
}

void WorldEditor::Selection::enableCollision() {
    for (SceneObject* object : mObjects) {
        object->resumeCollision();
    }
}
