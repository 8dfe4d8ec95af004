// Two small classes that exercise the event and ghost paths from script.
//
// SimpleMessageEvent: an ordered event carrying one text of at most 255 characters ("msg");
// its arrival logs the receiving connection's id and the text.
//
// SimpleNetObject: a scope-always replicated object with a message text, "Hello World!" at
// first; every update carries the whole text and every client logs it as it arrives.
#pragma once

#include "core/stream.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"

class SimpleMessageEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(SimpleMessageEvent, NetEvent);

    explicit SimpleMessageEvent(const char* text = nullptr);
    ~SimpleMessageEvent() override;

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    // Logs the text on a client; a server counts a client's messages instead of echoing them.
    void process(NetConnection* connection) override;
    U32 queuedBytes() const override;

    const char* text() const { return mText ? mText : ""; }

private:
    void setText(const char* text);

    char* mText = nullptr;
};

class SimpleNetObject : public NetObject {
public:
    DECLARE_CONOBJECT(SimpleNetObject, NetObject);

    static constexpr U32 MessageMask = 1;
    static constexpr U32 MaxMessageLength = Stream::MaxSizedStringLength;

    SimpleNetObject();

    // Cut to MaxMessageLength characters; the next update sends it.
    void setMessage(const char* text);
    const char* message() const { return mMessage; }

    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

private:
    char mMessage[MaxMessageLength + 1];
};
