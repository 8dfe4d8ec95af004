// PLSURLDecoder: the probe of one playlist entry. It fetches the entry's address and reads
// the first piece of the reply: a SHOUTcast "ICY 200 OK" reply with its icy-* lines, or an
// HTTP reply whose content type and icy headers it takes. Only MP3 ("audio/mpeg") streams
// pass; the verdict goes to its demuxer, and the transfer stops once it is known.
#pragma once

#include "console/simObjectPtr.h"
#include "game/av/plsDemuxer.h"

class PLSURLDecoder : public SimObject, public URLParser {
public:
    DECLARE_CONOBJECT(PLSURLDecoder, SimObject);

    void setDemuxer(PLSDemuxer* demuxer) { mDemuxer = demuxer; }
    // Fetches the address without asking for stream titles, following redirects.
    bool start() override;
    bool parse() override;
    // A fetch that failed before the reply was read refuses the stream.
    bool onErrorDone() override;

    const PLSIcyData& getData() const { return mData; }

private:
    // Fills what is still unset from the HTTP headers.
    void readIcyHeaders(const CURLObject* transfer);
    // Sets the demuxer's error text and raises its "onError"; false.
    bool refuse(const char* errorText);

    SimObjectPtr<PLSDemuxer> mDemuxer;
    PLSIcyData mData;
};
