// TheoraStreams: the Ogg page reader over one stream and the Theora video and Vorbis audio
// decoders of the logical streams it holds. It reads the headers, hands out decoded video
// frames and Vorbis samples, and converts a frame to RGB with the studio-range tables.
// One thread at a time uses it.
#pragma once

#include "platform/types.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <string>

class Stream;

struct TheoraMetadata {
    std::string artist;
    std::string title;
    std::string album;
};

class TheoraStreams {
public:
    static constexpr U32 BlockBytes = 4096;

    TheoraStreams();
    ~TheoraStreams();
    TheoraStreams(const TheoraStreams&) = delete;
    TheoraStreams& operator=(const TheoraStreams&) = delete;

    // Reads the stream's beginning pages and every codec header; false, logged, when there
    // is no Theora stream or a header is broken. Comments artist, title and album (any
    // case, non-empty values) go to metadata. The stream stays the caller's.
    bool parseHeaders(Stream* stream, TheoraMetadata& metadata);
    // Makes the decoders of the streams found (after parseHeaders); false when one cannot
    // be made.
    bool openDecoders();

    bool hasTheora() const { return mTheoraFound; }
    bool hasVorbis() const { return mVorbisFound; }
    const th_info& theoraInfo() const { return mTheoraInfo; }
    const vorbis_info& vorbisInfo() const { return mVorbisInfo; }
    U32 theoraSerial() const { return U32(mTheoraStream.serialno); }
    U32 vorbisSerial() const { return U32(mVorbisStream.serialno); }

    // Decodes the next video packet: false at the end of the data. granuleKnown tells
    // whether the packet carried a granule position; time is the decoder's granule time.
    bool decodeVideoPacket(bool& granuleKnown, F64& time);
    // Decoded sample frames waiting (pointer to each channel's samples), reading more
    // packets while none are; 0 at the end of the data.
    S32 vorbisSamples(F32*** channels);
    void consumeVorbisSamples(S32 frames);

    // The decoded frame as RGB24 rows of width × 3 bytes (pitch bytes apart), at most
    // width × height pixels.
    void writeFrameRGB(U8* pixels, U32 width, U32 height, U32 pitch);

    // The read of a block failed: the data has ended or broken.
    bool dataEnded() const { return mDataEnded; }

private:
    // Reads one block into the sync state; false at the end or on a read error.
    bool readData();
    // Reads blocks until a page is out, then gives it to the streams it belongs to.
    bool nextPage();
    void submitPage();
    void freeAll();

    Stream* mStream = nullptr;
    ogg_sync_state mSync;
    ogg_page mPage;
    ogg_stream_state mTheoraStream;
    ogg_stream_state mVorbisStream;
    bool mTheoraFound = false;
    bool mVorbisFound = false;
    th_info mTheoraInfo;
    th_comment mTheoraComment;
    th_setup_info* mTheoraSetup = nullptr;
    th_dec_ctx* mTheoraDecoder = nullptr;
    vorbis_info mVorbisInfo;
    vorbis_comment mVorbisComment;
    vorbis_dsp_state mVorbisDsp;
    vorbis_block mVorbisBlock;
    bool mVorbisDecoderOpen = false;
    bool mDataEnded = false;
};
