// Player: proximity chat. Said lines go to the chat line store, whose newest line the ghost
// update carries to nearby clients; a client turns the lines it receives into displayed
// lines through the script each tick. The chat preview is the text being typed.
#include "game/player.h"

#include "console/consoleCall.h"
#include "platform/platformString.h"

#include <cstring>

F32 Player::smPChatRangeRadial = 4.0f;
F32 Player::smPChatRangeAngular = 1.5707964f;

void Player::sayChatLine(const char* text, PChatLineType type, S32 extra) {
    mChatLines.pushBackLine(text, S32(type), extra);
    while (mChatLines.getNumLines() > MaxChatLines) {
        mChatLines.popFrontLine();
    }
    markServerDirty(ChatLineMask);
}

void Player::pchatSayReally(const char* text, const char* typeName, S32 extra) {
    sayChatLine(text, pchatTypeFromName(typeName), extra);
}

void Player::receiveChatLine(const char* text, PChatLineType type) {
    if (text[0]) {
        mIncomingLines.pushBackLine(text, S32(type), 0);
    }
}

S32 Player::processIncomingChat() {
    S32 appended = 0;
    for (U32 i = 0; i < mIncomingLines.getNumLines(); ++i) {
        const MessageVector::MessageLine& line = mIncomingLines.getLine(i);
        const char* result =
            Con::executeObjectMethod(this, 4, "PChatProcessIncomingLine", line.text,
                                     pchatTypeName(U32(line.tag)), line.extra ? "1" : "0");
        if (result && result[0]) {
            // Kept to the newest lines as said ones are, so a client's store stays bounded.
            sayChatLine(result, PChatLineType(line.tag), 0);
            ++appended;
        }
    }
    mIncomingLines.clear();
    return appended;
}

void Player::setChatPreview(const char* text) {
    if (!text || std::strcmp(text, mSocial.chatPreview) == 0) {
        return;
    }
    formatBuffer(mSocial.chatPreview, sizeof(mSocial.chatPreview), "%s", text);
    markServerDirty(ChatPreviewMask);
}
