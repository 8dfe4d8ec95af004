// GuiMLMessageVectorCtrl: a mark-up text control showing a MessageVector's lines joined by
// newlines, following the vector as its spectator and the scroll container's bottom.
#pragma once

#include "gui/guiMLTextCtrl.h"
#include "gui/messageVector.h"

class GuiMLMessageVectorCtrl : public GuiMLTextCtrl {
public:
    DECLARE_CONOBJECT(GuiMLMessageVectorCtrl, GuiMLTextCtrl);

    // A new line follows the bottom when the container is this close to it.
    static constexpr S32 BottomSlack = 12;

    GuiMLMessageVectorCtrl() = default;
    ~GuiMLMessageVectorCtrl() override;

    bool attach(MessageVector* vector);
    void detach();
    MessageVector* getAttached() const { return mVector; }

    virtual void lineInserted(U32 index);
    virtual void lineDeleted(U32 index);
    virtual void vectorDeleted();
    virtual void vectorCleared();
    virtual void rebuildText();
    virtual void clearText();

private:
    static void onVectorMessage(void* userData, MessageVector::MessageCode code, U32 index);
    void appendLine(U32 index, bool relayout);

    MessageVector* mVector = nullptr;
    U32 mLinesShown = 0;
};
