// DCObjOwner: the owner's dynamic-content object and whether it takes part.
#include "sim/dcObjOwner.h"

#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// Ties the life of a dynamic-content object to its owner: onOwnerAdd makes it through the
// installed factory, and removal or destruction drops it. The factory is shared by all owners, so
// it must be set before an owner is added for that owner to get an object. The accessors test
// mObject before using mLink.
DCObjectLinkFactory gLinkFactory = nullptr;

} // namespace

DCObjOwner::~DCObjOwner() {
    dropObject();
}

void DCObjOwner::setLinkFactory(DCObjectLinkFactory factory) {
    gLinkFactory = factory;
}

void DCObjOwner::onOwnerAdd(SimObject* owner, bool isGhost) {
    mOwnerObject = owner;
    if (mObject.isNull() && gLinkFactory) {
        mLink = gLinkFactory(this);
        mObject = mLink ? mLink->linkedObject() : nullptr;
    }
    if (isGhost) {
        return;
    }
    mDynamicContent = stringToBool(owner->getFieldByName(internString("isDC"), nullptr));
}

void DCObjOwner::onOwnerRemove() {
    dropObject();
}

void DCObjOwner::dropObject() {
    if (mObject.isNull()) {
        // The object is already gone, so the link may dangle: it is cleared without being called.
        mLink = nullptr;
        return;
    }
    SimObject* object = mObject;
    DCObjectLink* link = mLink;
    // Both members are cleared before the calls below, so a nested dropObject finds nothing left
    // to delete.
    mObject = nullptr;
    mLink = nullptr;
    link->forgetOwner();
    object->deleteSelf();
}

SimObjectId DCObjOwner::dcObjectId() const {
    return mObject.isNull() ? 0 : static_cast<SimObject*>(mObject)->getId();
}

DCObjectLink* DCObjOwner::dcObject() const {
    return mObject.isNull() ? nullptr : mLink;
}

bool DCObjOwner::isDownloadReady() const {
    DCObjectLink* link = dcObject();
    return link && link->isDownloadReady();
}

void DCObjOwner::startDownload() {
    if (DCObjectLink* link = dcObject()) {
        link->startDownload();
    }
}
