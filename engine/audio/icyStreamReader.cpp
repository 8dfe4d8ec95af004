// Reading SHOUTcast metadata out of a stream's body.
#include "audio/icyStreamReader.h"

#include <cstring>

// Splits a station's body into audio bytes and metadata blocks, and picks the title out of a
// block. The body repeats mMetaint audio bytes, one length byte and the metadata; an interval of 0
// means audio alone. The current part and its remaining count are members, so a chunk may end
// anywhere and the next call goes on from there.
void IcyStreamReader::read(const U8* data, U32 size, std::vector<U8>& audio,
                           std::vector<std::string>& blocks) {
    if (mMetaint == 0) {
        audio.insert(audio.end(), data, data + size);
        return;
    }
    U32 at = 0;
    while (at < size) {
        switch (mPart) {
        case Part::Audio: {
            const U32 taken = size - at < mAudioLeft ? size - at : mAudioLeft;
            audio.insert(audio.end(), data + at, data + at + taken);
            at += taken;
            mAudioLeft -= taken;
            if (mAudioLeft == 0) {
                mPart = Part::Length;
            }
            break;
        }
        case Part::Length:
            // The length byte counts units of 16 bytes: 3 means 48 bytes, and 255 the most, 4080.
            // Zero means no metadata this time, so no block is reported and audio follows
            // directly.
            mMetadataLeft = U32(data[at++]) * 16;
            mBlock.clear();
            mPart = mMetadataLeft == 0 ? Part::Audio : Part::Metadata;
            mAudioLeft = mMetaint;
            break;
        case Part::Metadata: {
            const U32 taken = size - at < mMetadataLeft ? size - at : mMetadataLeft;
            mBlock.append(reinterpret_cast<const char*>(data + at), taken);
            at += taken;
            mMetadataLeft -= taken;
            if (mMetadataLeft == 0) {
                // The padding ends the text.
                blocks.push_back(std::string(mBlock.c_str()));
                mPart = Part::Audio;
            }
            break;
        }
        }
    }
}

// StreamTitle='...'; : the text between the quote after "StreamTitle=" and the next "';"
// (a title may hold quotes), or the block's end.
std::optional<std::string> icyStreamTitle(const std::string& block) {
    const char* const key = "StreamTitle='";
    const std::string::size_type start = block.find(key);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::string::size_type value = start + std::strlen(key);
    // Searching for quote and semicolon together keeps an apostrophe in the title:
    // StreamTitle='It's on'; gives It's on.
    const std::string::size_type end = block.find("';", value);
    return block.substr(value, end == std::string::npos ? std::string::npos : end - value);
}
