// MessageVector: the store of chat and message lines (text, tag, time added, one value from
// native callers). Views register as spectators, keyed by their user data, and are told of
// every insertion, deletion, clearing and the vector's end; they read lines back by index.
// The lines can be written to a text file without their mark-up (dumpToFile).
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

class MessageVector : public SimObject {
public:
    DECLARE_CONOBJECT(MessageVector, SimObject);

    enum MessageCode : S32 {
        LineInserted = 0,
        LineDeleted = 1,
        VectorDeletion = 2,
        VectorCleared = 3,
    };
    typedef void (*SpectatorCallback)(void* userData, MessageCode code, U32 lineIndex);

    struct MessageLine {
        char* text; // owned, NUL-terminated
        S32 tag;
        S32 time;
        S32 extra;
    };
    struct SpectatorRef {
        SpectatorCallback callback;
        void* userData;
    };

    MessageVector() = default;
    ~MessageVector() override;
    MessageVector(const MessageVector&) = delete;
    MessageVector& operator=(const MessageVector&) = delete;

    bool onAdd() override;
    void onRemove() override;

    // The caller checks the index: 0..count for insertLine, below count for deleteLine.
    virtual void insertLine(U32 index, const char* text, S32 tag, S32 extra);
    virtual void deleteLine(U32 index);
    void pushBackLine(const char* text, S32 tag, S32 extra);
    void pushFrontLine(const char* text, S32 tag, S32 extra);
    void popBackLine();
    bool popFrontLine();
    void clear();

    U32 getNumLines() const { return U32(mLines.size()); }
    const MessageLine& getLine(U32 index) const { return mLines[index]; }
    S32 getLineTag(U32 index) const;
    void setLineTag(U32 index, S32 tag);
    S32 getLineIndexByTag(S32 tag, bool fromNewest) const;
    S32 getLineTime(S32 index) const;
    S32 getTagTime(S32 tag, bool fromNewest) const;
    void collectTags(Vector<S32>& tags, bool fromNewest) const;
    S32 getLongestLineLength(S32 maxLines, bool stripMarkup) const;
    bool isSendingDeleteMessages() const { return mSendDeleteMessages; }
    void setSendDeleteMessages(bool send) { mSendDeleteMessages = send; }

    // The spectator's position; one already registered with this user data is not told
    // anything again.
    U32 registerSpectator(SpectatorCallback callback, void* userData);
    void unregisterSpectator(void* userData);

    // False when the file cannot be opened for writing.
    bool dumpToFile(const char* fileName, const char* header, S32 maxLines, bool keepMarkup);

private:
    // Tells each spectator in order; one that leaves meanwhile is not told, one that joins
    // meanwhile is told from the next message on.
    void notifyAll(MessageCode code, U32 index);
    bool isRegistered(void* userData) const;
    // Deleted lines (when announced) and the vector's end, then an empty spectator list.
    void announceDeletion();

    Vector<MessageLine> mLines;
    Vector<SpectatorRef> mSpectators;
    bool mSendDeleteMessages = false;
};
