/*
 * Ties a view to one message vector and turns the vector's messages into calls of the view's
 * handlers. The view's own address is the key under which it registers and unregisters.
 */
#include "gui/messageVectorSpectator.h"

#include "core/log.h"

MessageVectorSpectator::~MessageVectorSpectator() {
    if (mVector) {
        mVector->unregisterSpectator(this);
    }
}

bool MessageVectorSpectator::attachVector(MessageVector* vector, bool awake) {
    if (!vector || !awake) {
        return false;
    }
    if (vector == mVector) {
        return true;
    }
    if (mVector) {
        detachVector();
    }
    // Set before registering, because registration at once replays the stored lines to
    // lineInserted.
    mVector = vector;
    vector->registerSpectator(&MessageVectorSpectator::onVectorMessage, this);
    return true;
}

void MessageVectorSpectator::detachVector() {
    if (!mVector) {
        Con::logWarning("%s::detach: not attached!", mViewName);
        return;
    }
    // The vector may still send deletions here, so mVector is cleared only afterwards.
    mVector->unregisterSpectator(this);
    mVector = nullptr;
    linesDropped();
}

// No unregistering is needed: the vector empties its spectator list after this message.
void MessageVectorSpectator::vectorDeleted() {
    mVector = nullptr;
    linesDropped();
}

void MessageVectorSpectator::onVectorMessage(void* userData, MessageVector::MessageCode code,
                                             U32 index) {
    auto* self = static_cast<MessageVectorSpectator*>(userData);
    switch (code) {
    case MessageVector::LineInserted:
        self->lineInserted(index);
        break;
    case MessageVector::LineDeleted:
        self->lineDeleted(index);
        break;
    case MessageVector::VectorDeletion:
        self->vectorDeleted();
        break;
    case MessageVector::VectorCleared:
        self->vectorCleared();
        break;
    }
}
