// URLParser: the transfer's set-up, the piece-by-piece parse and the completion.
#include "game/net/urlParser.h"

#include "console/simObjectPtr.h"
#include "core/log.h"

#include <string>

namespace {

URLParser* parserOf(void* job) {
    return static_cast<URLParser*>(static_cast<DynamicContent*>(job));
}

bool endsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// libcurl hands over header lines whole, the blank line that closes a block included.
bool endsHeaderBlock(const char* data, U32 size) {
    const std::string text(data, size);
    return text == "\r\n" || text == "\n" || endsWith(text, "\r\n\r\n") || endsWith(text, "\n\n");
}

} // namespace

URLParser::URLParser() : mBuffer(BufferGrowBytes, BufferKeepBytes) {
    setErrorReceiver(errorReceiver, static_cast<DynamicContent*>(this));
    setDoneReceiver(doneReceiver, static_cast<DynamicContent*>(this));
}

URLParser::~URLParser() {
    mBuffer.releaseStorage();
    abort();
}

bool URLParser::start() {
    if (getURL()[0] == '\0') {
        return false;
    }
    cancelPendingCleanup();
    abort();
    mBuffer.clear();
    mParsed = false;
    mPieces = 0;
    CURLObject* transfer = new CURLObject;
    transfer->setScriptCallbacks(false);
    adoptTransfer(transfer);
    return configureTransfer(bodyReceiver, headerReceiver, false, true, true);
}

bool URLParser::onSuccessDone() {
    if (!mParsed) {
        SimObjectPtr<CURLObject> transfer(getTransfer());
        parse();
        if (transfer.isNull()) {
            return false;
        }
    }
    mBuffer.clear();
    return DynamicContent::onSuccessDone();
}

bool URLParser::onErrorDone() {
    mBuffer.clear();
    return DynamicContent::onErrorDone();
}

void URLParser::bodyReceiver(void* job, const char* data, U32 size) {
    parserOf(job)->receivePiece(data, size);
}

void URLParser::headerReceiver(void* job, const char* data, U32 size) {
    parserOf(job)->receiveHeaders(data, size);
}

void URLParser::errorReceiver(void* job, S32) {
    parserOf(job)->onErrorDone();
}

void URLParser::doneReceiver(void* job, S32) {
    parserOf(job)->onSuccessDone();
}

// A status above 399 fails the transfer. Headers of a redirect are followed by the next
// response's; once the header block of a 200 response has ended (its blank line came in
// this delivery), nothing more is collected. A block split over two frames keeps its
// second part.
void URLParser::receiveHeaders(const char* data, U32 size) {
    CURLObject* transfer = getTransfer();
    if (!transfer || transfer->hasFailed()) {
        return;
    }
    transfer->parseHeaders(data, size);
    if (transfer->getHTTPStatus() > 399) {
        transfer->markFailed();
    } else if (transfer->getHTTPStatus() == 200 && endsHeaderBlock(data, size)) {
        transfer->setHeader(false);
    }
}

// A failed transfer's data is not parsed: an error page arrives in the same frame as the
// status that failed it. The parse may end in script callbacks that delete this job (and
// with it the transfer) or restart it (a new transfer): then nothing more is done here.
void URLParser::receivePiece(const char* data, U32 size) {
    SimObjectPtr<CURLObject> transfer(getTransfer());
    if (transfer.isNull() || transfer->hasFailed()) {
        return;
    }
    if (!mBuffer.append(data, size)) {
        transfer->markFailed();
        return;
    }
    if (!mParsed && mPieces >= MaxUnparsedPieces) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "URLParser::recvDataCallback(): Could not parse header.");
        transfer->markFailed();
        transfer->setFinished(true);
        return;
    }
    ++mPieces;
    const bool accepted = parse();
    if (transfer.isNull()) {
        return;
    }
    if (!accepted) {
        transfer->markFailed();
    }
    if (mParsed) {
        transfer->setFinished(true);
    }
}
