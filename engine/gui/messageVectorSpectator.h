// MessageVectorSpectator: what both message-vector views share about following a vector.
// One vector at a time; attaching registers the view as its spectator and the vector's
// messages reach the view's handlers; detaching or destroying the view unregisters it.
#pragma once

#include "gui/messageVector.h"

class MessageVectorSpectator {
public:
    MessageVector* getAttached() const { return mVector; }

    virtual void lineInserted(U32 index) = 0;
    virtual void lineDeleted(U32 index) = 0;
    virtual void vectorCleared() = 0;
    // The vector is going away: forget it and its lines.
    virtual void vectorDeleted();

protected:
    // viewName names the view in the detach warning.
    explicit MessageVectorSpectator(const char* viewName) : mViewName(viewName) {}
    virtual ~MessageVectorSpectator();

    // A view follows a vector only while it is awake.
    bool attachVector(MessageVector* vector, bool awake);
    void detachVector();
    // The view no longer follows a vector: it lets its lines go.
    virtual void linesDropped() = 0;

    MessageVector* mVector = nullptr;

private:
    static void onVectorMessage(void* userData, MessageVector::MessageCode code, U32 index);

    const char* mViewName;
};
