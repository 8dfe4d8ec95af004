// M3UDemuxer: a PLSDemuxer that reads M3U lists ("#EXTM3U", "#EXTINF:" lines and
// addresses); relative addresses are joined to the list's own folder. Of several address
// lines the last one, with the last title and length read, becomes the entry.
#pragma once

#include "game/av/plsDemuxer.h"

class M3UDemuxer : public PLSDemuxer {
public:
    DECLARE_CONOBJECT(M3UDemuxer, PLSDemuxer);

    bool parse() override;
};
