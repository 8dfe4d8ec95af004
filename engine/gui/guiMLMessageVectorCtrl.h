// GuiMLMessageVectorCtrl: a mark-up text control showing a MessageVector's lines joined by
// newlines, following the vector as its spectator and the scroll container's bottom.
#pragma once

#include "gui/guiMLTextCtrl.h"
#include "gui/messageVectorSpectator.h"

class GuiMLMessageVectorCtrl : public GuiMLTextCtrl, public MessageVectorSpectator {
public:
    DECLARE_CONOBJECT(GuiMLMessageVectorCtrl, GuiMLTextCtrl);

    // A new line follows the bottom when the container is this close to it.
    static constexpr S32 BottomSlack = 12;

    GuiMLMessageVectorCtrl() : MessageVectorSpectator("GuiMLMessageVectorCtrl") {}

    bool attach(MessageVector* vector) { return attachVector(vector, mAwake); }
    void detach() { detachVector(); }

    void lineInserted(U32 index) override;
    void lineDeleted(U32 index) override;
    void vectorCleared() override;
    virtual void rebuildText();
    virtual void clearText();

private:
    void linesDropped() override { clearText(); }
    void appendLine(U32 index, bool relayout);

    U32 mLinesShown = 0;
};
