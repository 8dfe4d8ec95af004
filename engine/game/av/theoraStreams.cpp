// TheoraStreams: pages, headers, packets and the colour conversion.
#include "game/av/theoraStreams.h"

#include "core/curlStream.h"
#include "core/log.h"
#include "core/stream.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Splits an Ogg stream into a Theora stream and an optional Vorbis stream and gives out decoded
// frames and samples. parseHeaders must run first and openDecoders second; until then the decoding
// methods have nothing to give. Data goes from readData into mSync, comes out as pages that
// submitPage offers to the streams, and leaves those as packets for the decoders. Video and sound
// both pull pages through nextPage, so a page read for one may serve the other. The found and open
// flags tell freeAll what there is to release.
constexpr S32 ClampLow = -384;
// The range covers the sums made from the tables: the extremes are both blue, -19 - 258 = -277 and
// 278 + 256 = 534.
constexpr S32 ClampHigh = 639;

// The ITU-R BT.601 studio-range coefficients with the chroma rounding folded in.
struct ColourTables {
    S32 luma[256];
    S32 redFromV[256];
    S32 greenFromV[256];
    S32 greenFromU[256];
    S32 blueFromU[256];
    U8 clamp[ClampHigh - ClampLow + 1];

    ColourTables() {
        for (S32 i = 0; i < 256; ++i) {
            // Fixed point with eight fraction bits. 4768 is 298 * 16, so black at 16 gives 0, and
            // white at 235 gives (70030 - 4768) >> 8 = 254.
            luma[i] = (298 * i - 4768) >> 8;
            // The constant is 409 * 128 less 128: neutral chroma at 128 leaves 128 >> 8 = 0, and
            // the spare 128 rounds to nearest. The three tables below are built the same way.
            redFromV[i] = (409 * i - 52224) >> 8;
            greenFromV[i] = (208 * i - 26496) >> 8;
            greenFromU[i] = (100 * i - 12672) >> 8;
            blueFromU[i] = (516 * i - 65920) >> 8;
        }
        for (S32 v = ClampLow; v <= ClampHigh; ++v) {
            clamp[v - ClampLow] = U8(v < 1 ? 0 : v > 255 ? 255 : v);
        }
    }
    U8 clamped(S32 value) const {
        // The index is the value plus 384, so 0 lies in slot 384. The inner clamp keeps a sum
        // outside the range from reading past the table.
        return clamp[std::clamp(value, ClampLow, ClampHigh) - ClampLow];
    }
};

const ColourTables& colourTables() {
    // Built at the first call, and only once even if several threads come first together.
    static const ColourTables tables;
    return tables;
}

void logError(const char* text) {
    Con::logErrorIn(Con::LogSystem::Media, "%s", text);
}

// "key=value" with a non-empty value: the value for the key (any case), else empty.
std::string commentValue(const char* comment, S32 length, const char* key) {
    const std::string text(comment, size_t(std::max(length, 0)));
    // Splits at the first equals sign: "TITLE=a=b" gives "a=b" for the key title, while "title="
    // and text without a sign give an empty string.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals + 1 >= text.size() ||
        strcasecmp(text.substr(0, equals).c_str(), key) != 0) {
        return std::string();
    }
    return text.substr(equals + 1);
}

} // namespace

TheoraStreams::TheoraStreams() {
    ogg_sync_init(&mSync);
    th_info_init(&mTheoraInfo);
    th_comment_init(&mTheoraComment);
    vorbis_info_init(&mVorbisInfo);
    vorbis_comment_init(&mVorbisComment);
    // Zeroed only; parseHeaders fills the stream states, and the found flags tell when they hold
    // something to clear.
    std::memset(&mPage, 0, sizeof(mPage));
    std::memset(&mTheoraStream, 0, sizeof(mTheoraStream));
    std::memset(&mVorbisStream, 0, sizeof(mVorbisStream));
}

TheoraStreams::~TheoraStreams() {
    freeAll();
}

void TheoraStreams::freeAll() {
    // The decoders go before the info structures they were set up with, and the Vorbis block
    // before the state it belongs to.
    if (mTheoraDecoder) {
        th_decode_free(mTheoraDecoder);
        mTheoraDecoder = nullptr;
    }
    // Needs no test, as th_setup_free accepts null.
    th_setup_free(mTheoraSetup);
    mTheoraSetup = nullptr;
    if (mVorbisDecoderOpen) {
        vorbis_block_clear(&mVorbisBlock);
        vorbis_dsp_clear(&mVorbisDsp);
        mVorbisDecoderOpen = false;
    }
    if (mTheoraFound) {
        ogg_stream_clear(&mTheoraStream);
        mTheoraFound = false;
    }
    if (mVorbisFound) {
        ogg_stream_clear(&mVorbisStream);
        mVorbisFound = false;
    }
    th_comment_clear(&mTheoraComment);
    th_info_clear(&mTheoraInfo);
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    ogg_sync_clear(&mSync);
}

bool TheoraStreams::readData() {
    if (!mStream || mDataEnded) {
        return false;
    }
    // The last block of a file, or what a download has so far, may be shorter.
    U32 available = 0;
    if (const CURLStream* download = dynamic_cast<const CURLStream*>(mStream)) {
        available = download->unreadBytes();
    } else {
        const U32 size = mStream->size();
        const U32 position = mStream->tell();
        // The comparison keeps the unsigned subtraction from wrapping to a huge count when the
        // position is at or past the end.
        available = position < size ? size - position : 0;
    }
    const U32 count = std::min(BlockBytes, available);
    // The space belongs to mSync, and its bytes count only once ogg_sync_wrote reports them, so a
    // failed read adds nothing.
    char* block = count ? ogg_sync_buffer(&mSync, long(count)) : nullptr;
    if (!block || !mStream->readBytes(count, block)) {
        // Once set, this makes later calls return false without touching the stream.
        mDataEnded = true;
        return false;
    }
    ogg_sync_wrote(&mSync, long(count));
    return true;
}

void TheoraStreams::submitPage() {
    // A page can be offered to both streams, because ogg_stream_pagein refuses one whose serial
    // number is not the stream's own.
    if (mTheoraFound) {
        ogg_stream_pagein(&mTheoraStream, &mPage);
    }
    if (mVorbisFound) {
        ogg_stream_pagein(&mVorbisStream, &mPage);
    }
}

bool TheoraStreams::nextPage() {
    // 0 asks for more data and a negative result means bytes were skipped to find a page start;
    // both lead to another block.
    while (ogg_sync_pageout(&mSync, &mPage) <= 0) {
        if (!readData()) {
            return false;
        }
    }
    submitPage();
    return true;
}

bool TheoraStreams::parseHeaders(Stream* stream, TheoraMetadata& metadata) {
    // Only the pointer is kept and freeAll does not delete it, so the stream must last as long as
    // packets are drawn from it.
    mStream = stream;
    if (!mStream) {
        return false;
    }
    const char* noTheora = "TheoraTextureAdv::parseHeaders - No theora stream headers found.";
    if (!readData()) {
        logError(noTheora);
        return false;
    }
    S32 theoraHeaders = 0;
    S32 vorbisHeaders = 0;
    // The beginning-of-stream pages name the logical streams.
    for (;;) {
        if (ogg_sync_pageout(&mSync, &mPage) <= 0) {
            if (!readData()) {
                break;
            }
            continue;
        }
        // The first page without the mark ends the search. It may already carry headers or data of
        // a stream found above, so it is submitted and not dropped.
        if (!ogg_page_bos(&mPage)) {
            submitPage();
            break;
        }
        // Each starting page is tried as a stream of its own, first as Theora and then as Vorbis.
        // The first match of each kind is kept and further ones are cleared.
        ogg_stream_state candidate;
        ogg_stream_init(&candidate, ogg_page_serialno(&mPage));
        ogg_stream_pagein(&candidate, &mPage);
        ogg_packet packet{};
        const bool hasPacket = ogg_stream_packetout(&candidate, &packet) == 1;
        if (hasPacket && !mTheoraFound &&
            th_decode_headerin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet) > 0) {
            // The plain copy hands the candidate's buffers to the member, so the candidate must
            // not be cleared on this path.
            mTheoraStream = candidate;
            mTheoraFound = true;
            theoraHeaders = 1;
        } else if (hasPacket && !mVorbisFound &&
                   vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) == 0) {
            mVorbisStream = candidate;
            mVorbisFound = true;
            vorbisHeaders = 1;
        } else {
            ogg_stream_clear(&candidate);
        }
    }
    if (!mTheoraFound) {
        logError(noTheora);
        return false;
    }
    // Both formats begin with three header packets, and the first of each was taken from its
    // starting page. The loop alternates between emptying the streams of packets and adding a
    // page.
    while (theoraHeaders < 3 || (mVorbisFound && vorbisHeaders < 3)) {
        ogg_packet packet;
        while (theoraHeaders < 3) {
            const int got = ogg_stream_packetout(&mTheoraStream, &packet);
            if (got < 0) {
                logError("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; "
                         "corrupt stream? (nothing read?)");
                return false;
            }
            if (got == 0) {
                break;
            }
            // 0 means that video data came before the third header, so it counts as an error as
            // well as the negative codes.
            if (th_decode_headerin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet) <= 0) {
                logError("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; "
                         "corrupt stream?  (failed to decode)");
                return false;
            }
            ++theoraHeaders;
        }
        while (mVorbisFound && vorbisHeaders < 3) {
            const int got = ogg_stream_packetout(&mVorbisStream, &packet);
            if (got < 0) {
                logError("Error parsing vorbis stream headers; corrupt stream? (nothing read?)");
                return false;
            }
            if (got == 0) {
                break;
            }
            if (vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) != 0) {
                logError("Error parsing Vorbis stream headers; corrupt stream? (bad "
                         "synthesis_headerin)");
                return false;
            }
            ++vorbisHeaders;
        }
        // Leaves before another page is taken, so a file that ends right after its headers is not
        // reported as an error.
        if (theoraHeaders >= 3 && (!mVorbisFound || vorbisHeaders >= 3)) {
            break;
        }
        if (ogg_sync_pageout(&mSync, &mPage) > 0) {
            submitPage();
        } else if (!readData()) {
            logError("TheoraTextureAdv::parseHeaders - End of file while searching for codec "
                     "headers.");
            return false;
        }
    }
    for (S32 i = 0; i < mTheoraComment.comments; ++i) {
        const char* comment = mTheoraComment.user_comments[i];
        const S32 length = mTheoraComment.comment_lengths[i];
        // A later comment with the same key replaces an earlier one, but an empty value leaves the
        // field as it was.
        for (auto [key, field] : {std::pair<const char*, std::string*>{"artist", &metadata.artist},
                                  {"title", &metadata.title},
                                  {"album", &metadata.album}}) {
            std::string value = commentValue(comment, length, key);
            if (!value.empty()) {
                *field = value;
            }
        }
    }
    Con::logInfoIn(Con::LogSystem::Media,
                   "TheoraTextureAdv::parseHeaders(): MetaData - Artist: %s, Title: %s, Album: %s",
                   metadata.artist.c_str(), metadata.title.c_str(), metadata.album.c_str());
    return true;
}

bool TheoraStreams::openDecoders() {
    if (mTheoraFound) {
        // Works from the info and setup that parseHeaders filled, so it must not run before a
        // successful parse.
        mTheoraDecoder = th_decode_alloc(&mTheoraInfo, mTheoraSetup);
        if (!mTheoraDecoder) {
            logError("TheoraTextureAdv::doLoad - mTheoraState not new'd: theora");
            return false;
        }
        // Builds the tables now, so that the first frame does not have to wait for them.
        colourTables();
    }
    if (mVorbisFound) {
        if (vorbis_synthesis_init(&mVorbisDsp, &mVorbisInfo) != 0) {
            logError("TheoraTextureAdv::doLoad - mVorbisDspState not new'd: vorbis");
            return false;
        }
        if (vorbis_block_init(&mVorbisDsp, &mVorbisBlock) != 0) {
            // Cleared here because mVorbisDecoderOpen is still false and freeAll would pass over
            // it.
            vorbis_dsp_clear(&mVorbisDsp);
            logError("TheoraTextureAdv::doLoad - mVorbisBlock not new'd: vorbis");
            return false;
        }
        mVorbisDecoderOpen = true;
    }
    return true;
}

bool TheoraStreams::decodeVideoPacket(bool& granuleKnown, F64& time) {
    if (!mTheoraDecoder) {
        return false;
    }
    ogg_packet packet;
    for (;;) {
        const int got = ogg_stream_packetout(&mTheoraStream, &packet);
        if (got > 0) {
            break;
        }
        // A hole in the data (got < 0) is skipped; no packet waits for the next page.
        if (got == 0 && !nextPage()) {
            return false;
        }
    }
    // Only a page's last packet is marked with its granule position, but the decoder
    // counts from the start of the stream: its position is known for every frame.
    ogg_int64_t granule = -1;
    // If the decoder sets no position, granule keeps its -1: granuleKnown becomes false and the
    // time is negative.
    th_decode_packetin(mTheoraDecoder, &packet, &granule);
    granuleKnown = granule >= 0;
    time = th_granule_time(mTheoraDecoder, granule);
    return true;
}

S32 TheoraStreams::vorbisSamples(F32*** channels) {
    if (!mVorbisDecoderOpen) {
        return 0;
    }
    for (;;) {
        // Ready samples are asked for before a packet is read, so those left over from a partly
        // used block come first. The channel pointers lead into the decoder's own memory and must
        // be used before it goes on.
        const S32 frames = vorbis_synthesis_pcmout(&mVorbisDsp, channels);
        if (frames > 0) {
            return frames;
        }
        ogg_packet packet;
        const int got = ogg_stream_packetout(&mVorbisStream, &packet);
        if (got > 0) {
            // A packet that is no good audio is skipped, and the loop goes on to the next.
            if (vorbis_synthesis(&mVorbisBlock, &packet) == 0) {
                vorbis_synthesis_blockin(&mVorbisDsp, &mVorbisBlock);
            }
        } else if (got == 0 && !nextPage()) {
            return 0;
        }
    }
}

void TheoraStreams::consumeVorbisSamples(S32 frames) {
    if (mVorbisDecoderOpen) {
        // Frames not reported here are given out again by the next vorbisSamples call.
        vorbis_synthesis_read(&mVorbisDsp, frames);
    }
}

void TheoraStreams::writeFrameRGB(U8* pixels, U32 width, U32 height, U32 pitch) {
    th_ycbcr_buffer planes;
    // The planes point into the decoder's frame and are not copies, so they are used up within
    // this call.
    if (!mTheoraDecoder || th_decode_ycbcr_out(mTheoraDecoder, planes) != 0) {
        return;
    }
    const ColourTables& t = colourTables();
    const th_img_plane& luma = planes[0];
    // Chroma planes of half width or height hold one sample per two luma ones.
    const U32 xShift = planes[1].width < luma.width ? 1 : 0;
    const U32 yShift = planes[1].height < luma.height ? 1 : 0;
    // The visible picture is a window in the coded frame. Limiting its corner to the plane keeps
    // the subtractions below from wrapping: with 1088 rows and a top of 4, at most 1084 rows are
    // written.
    const U32 left = std::min(U32(mTheoraInfo.pic_x), U32(luma.width));
    const U32 top = std::min(U32(mTheoraInfo.pic_y), U32(luma.height));
    const U32 columns = std::min(width, U32(luma.width) - left);
    const U32 rows = std::min(height, U32(luma.height) - top);
    for (U32 row = 0; row < rows; ++row) {
        const U32 y = top + row;
        // The signed offset also suits a negative stride, with which rows run backwards in memory.
        const U8* yRow = luma.data + ptrdiff_t(y) * luma.stride;
        const U8* uRow = planes[1].data + ptrdiff_t(y >> yShift) * planes[1].stride;
        const U8* vRow = planes[2].data + ptrdiff_t(y >> yShift) * planes[2].stride;
        // Each row starts from the pitch, so padding at the end of a bitmap row is left untouched.
        U8* out = pixels + size_t(row) * pitch;
        for (U32 column = 0; column < columns; ++column) {
            const U32 x = left + column;
            // Y 81, U 90, V 240 gives 75 here; red is 75 + 179 = 254, green 75 - (-15 + 91) = -1
            // and blue 75 - 77 = -2, both clamped to 0.
            const S32 yValue = t.luma[yRow[x]];
            // With xShift at 1, luma columns 6 and 7 share chroma sample 3.
            const U8 u = uRow[x >> xShift];
            const U8 v = vRow[x >> xShift];
            *out++ = t.clamped(yValue + t.redFromV[v]);
            *out++ = t.clamped(yValue - (t.greenFromU[u] + t.greenFromV[v]));
            *out++ = t.clamped(yValue + t.blueFromU[u]);
        }
    }
}
