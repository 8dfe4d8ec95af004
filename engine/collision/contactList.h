// ContactList: the contacts a swept collision or a convex contact gathering found, at most
// 64, with the earliest time along the sweep and the highest contact height at that time.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

// One contact. Swept collisions fill the face fields, convex contacts the distance.
struct Collision {
    SceneObject* object = nullptr;
    Point3F point;
    Point3F normal;
    U32 material = 0;
    bool flag = false;
    // The hull face that made a swept contact, and -(polygon normal . face normal).
    S32 faceIndex = 0;
    F32 faceDot = 0.0f;
    // Signed distance of a convex contact.
    F32 distance = 0.0f;
};

struct ContactList {
    static constexpr S32 MaxContacts = 64;
    // The time of a list that holds no hit.
    static constexpr F32 NoHit = 2.0f;

    // A new list is empty and holds no hit, so it can be filled before anyone resets it.
    S32 count = 0;
    Collision records[MaxContacts];
    // Earliest time along the sweep, 0..1.
    F32 time = NoHit;
    // Highest contact z among the records at the earliest time.
    F32 highestContact = 0.0f;

    bool isFull() const { return count >= MaxContacts; }
    // The next free record, counted in; null when the list is full.
    Collision* append() { return isFull() ? nullptr : &records[count++]; }
    void clear() {
        count = 0;
        time = NoHit;
    }
};
