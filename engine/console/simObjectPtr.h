// SimObjectPtr: a weak pointer to an object it does not own. It reads null once the object
// is deleted; the id it was given stays readable. While set, the object holds a watch on
// the pointer's address, so copies and moves register a watch of their own (a Vector of
// them relocates through these constructors).
#pragma once

#include "console/simObject.h"

class SimObjectPtrBase {
public:
    SimObjectPtrBase(const SimObjectPtrBase&) = delete;
    SimObjectPtrBase& operator=(const SimObjectPtrBase&) = delete;

    // The id of the object when it was assigned; 0 when assigned null.
    SimObjectId getId() const { return mId; }
    bool isNull() const { return mObject == nullptr; }

protected:
    SimObjectPtrBase() = default;
    explicit SimObjectPtrBase(SimObject* object) { assign(object); }
    ~SimObjectPtrBase() { release(); }

    void assign(SimObject* object) {
        if (object == mObject) {
            return;
        }
        release();
        mObject = object;
        mId = object ? object->getId() : 0;
        if (object) {
            object->addPointerWatch(&mObject);
        }
    }

    SimObject* mObject = nullptr;
    SimObjectId mId = 0;

private:
    void release() {
        if (mObject) {
            mObject->removePointerWatch(&mObject);
        }
    }
};

template <class T> class SimObjectPtr : public SimObjectPtrBase {
public:
    SimObjectPtr() = default;
    SimObjectPtr(T* object) : SimObjectPtrBase(object) {}
    SimObjectPtr(const SimObjectPtr& other) : SimObjectPtrBase(other.mObject) {}

    SimObjectPtr& operator=(const SimObjectPtr& other) {
        assign(other.mObject);
        return *this;
    }
    SimObjectPtr& operator=(T* object) {
        assign(object);
        return *this;
    }

    T* getObject() const { return static_cast<T*>(mObject); }
    T* operator->() const { return getObject(); }
    operator T*() const { return getObject(); }
};
