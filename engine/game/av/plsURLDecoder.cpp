// PLSURLDecoder: fetching an entry's address and judging the first piece of its reply.
#include "game/av/plsURLDecoder.h"

#include "core/log.h"
#include "game/av/playlistText.h"
#include "core/urlForLog.h"

// Fetches one entry's address and decides from the reply whether it is an MP3 radio stream.
// parse() gathers the station data from the reply's text or from its HTTP headers, then ends in
// refuse() or in the demuxer's probeSucceeded(). The parsed flag is set on either way out, which
// keeps onErrorDone() from giving a second verdict.
IMPLEMENT_CONOBJECT(PLSURLDecoder);

namespace {

constexpr U32 PlsURLDecoderMedia = Con::LogSystem::Media;

void fillIfUnset(PLSText& text, const char* header) {
    // An empty header counts as missing, so the text stays absent instead of becoming an empty
    // one.
    if (!text && header[0] != '\0') {
        text = header;
    }
}

void fillIfAbsent(S32& number, const char* header) {
    // -1 means not yet known: a header of "128" then gives 128, while a number already read is
    // kept.
    if (number == -1 && header[0] != '\0') {
        number = stringToInt(header);
    }
}

} // namespace

bool PLSURLDecoder::start() {
    mData = PLSIcyData();
    if (!URLParser::start()) {
        return false;
    }
    CURLObject* transfer = getTransfer();
    transfer->setParseHeaders(true);
    transfer->setFollowLocation(true);
    transfer->setAutoReferrer(true);
    // A SHOUTcast server answers "ICY 200 OK" instead of an HTTP status line.
    transfer->setAcceptUnframedReply(true);
    return transfer->start();
}

bool PLSURLDecoder::parse() {
    const CURLObject* transfer = getTransfer();
    const char* contentType = transfer->getHeaderValue("Content-Type");
    // With this content type the text is not scanned; isIcy stays false, and the branch below
    // takes the icy-* values from the headers.
    if (beginsWith(contentType, "audio/mpeg")) {
        mData.contentType = contentType;
        mData.url = transfer->getURL();
    } else {
        readIcyLines(receivedText(), receivedSize(), mData);
    }
    if (!mData.isIcy) {
        if (!contains(contentType, "audio/mpeg")) {
            Con::logErrorIn(PlsURLDecoderMedia,
                            "PLSURLDecoder::parse() - Not a SHOUTcast stream %s",
                            urlForLog(getURL()).c_str());
            return refuse("Not a SHOUTcast stream.");
        }
        mData.contentType = contentType;
        readIcyHeaders(transfer);
    }
    // Only a url that is present but empty is replaced; an absent one stays absent, and
    // getHomeURL() then gives "".
    if (mData.url && mData.url->empty()) {
        mData.url = transfer->getURL();
    }
    // A reply that named no content type at all passes this test.
    if (mData.contentType && !contains(mData.contentType->c_str(), "audio/mpeg")) {
        Con::logErrorIn(PlsURLDecoderMedia,
                        "PLSURLDecoder::parse() - Unsupported SHOUTcast content. Stream "
                        "content-type: %s, %s",
                        mData.contentType->c_str(), urlForLog(getURL()).c_str());
        return refuse("Unsupported SHOUTcast content.");
    }
    // The verdict is given once: the stream itself is not read.
    setParsed(true);
    PLSDemuxer* demuxer = mDemuxer;
    // With no demuxer to tell, the probe ends as failed.
    return demuxer && demuxer->probeSucceeded(this);
}

bool PLSURLDecoder::onErrorDone() {
    // Read before the base handler runs, so that it tells how the fetch itself ended.
    const bool unanswered = !isParsed();
    URLParser::onErrorDone();
    if (unanswered) {
        refuse("Not a SHOUTcast stream.");
    }
    return false;
}

void PLSURLDecoder::readIcyHeaders(const CURLObject* transfer) {
    fillIfAbsent(mData.bitrate, transfer->getHeaderValue("icy-br"));
    fillIfAbsent(mData.metaint, transfer->getHeaderValue("icy-metaint"));
    fillIfUnset(mData.name, transfer->getHeaderValue("icy-name"));
    fillIfUnset(mData.description, transfer->getHeaderValue("icy-description"));
    fillIfUnset(mData.url, transfer->getHeaderValue("icy-url"));
    fillIfUnset(mData.genre, transfer->getHeaderValue("icy-genre"));
}

// The result is false in every case, so parse() can return it directly.
bool PLSURLDecoder::refuse(const char* errorText) {
    setParsed(true);
    if (PLSDemuxer* demuxer = mDemuxer) {
        demuxer->reportError(errorText);
    }
    return false;
}
