// IcyStreamReader: splits the body of a SHOUTcast stream asked for titles into its audio
// bytes and its metadata blocks. Every metaint audio bytes comes one length byte n, then
// n x 16 bytes of text such as "StreamTitle='Artist - Song';StreamUrl='';", NUL-padded.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>
#include <vector>

class IcyStreamReader {
public:
    // metaint 0: the body is all audio.
    explicit IcyStreamReader(U32 metaint = 0) : mMetaint(metaint), mAudioLeft(metaint) {}

    // Appends the audio bytes of the piece to audio and the text of each metadata block
    // completed in it to blocks.
    void read(const U8* data, U32 size, std::vector<U8>& audio, std::vector<std::string>& blocks);

private:
    enum class Part { Audio, Length, Metadata };

    U32 mMetaint;
    U32 mAudioLeft;
    Part mPart = Part::Audio;
    U32 mMetadataLeft = 0;
    std::string mBlock;
};

// The StreamTitle value of a metadata block; none when the block has no StreamTitle.
std::optional<std::string> icyStreamTitle(const std::string& block);
