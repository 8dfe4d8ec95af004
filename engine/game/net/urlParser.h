// URLParser: a content job that parses what arrives instead of storing it (playlists,
// stream probes). Every delivered piece of the reply is added to the receive buffer and
// the subclass's parse reads the text received so far, until it reaches its result; the
// transfer then stops at the end of that frame's delivery.
#pragma once

#include "core/pcBuffer.h"
#include "game/net/dynamicContent.h"

class URLParser : public DynamicContent {
public:
    static constexpr S32 BufferGrowBytes = 8096;
    static constexpr S32 BufferKeepBytes = 65536;
    // Pieces parsed without a result before the transfer is given up.
    static constexpr U32 MaxUnparsedPieces = 10;

    URLParser();
    // Frees the buffer, then aborts.
    ~URLParser() override;

    // Makes and configures a fresh transfer (script callbacks off, body and headers
    // collected) without starting it: the subclass adds its options and starts it. False
    // without a URL.
    bool start() override;
    // A last parse when none reached its result, then the buffer is emptied.
    bool onSuccessDone() override;
    bool onErrorDone() override;
    // Reads the text received so far; false when the reply is refused.
    virtual bool parse() = 0;

    bool isParsed() const { return mParsed; }

protected:
    void setParsed(bool parsed) { mParsed = parsed; }
    // The text received so far (main thread only); valid until the next piece arrives.
    const char* receivedText() const { return reinterpret_cast<const char*>(mBuffer.items()); }
    U32 receivedSize() const { return mBuffer.count(); }

private:
    static void bodyReceiver(void* job, const char* data, U32 size);
    static void headerReceiver(void* job, const char* data, U32 size);
    static void errorReceiver(void* job, S32 code);
    static void doneReceiver(void* job, S32 code);
    void receivePiece(const char* data, U32 size);
    void receiveHeaders(const char* data, U32 size);

    PCBuffer mBuffer;
    bool mParsed = false;
    U32 mPieces = 0;
};
