// The text encoding the pack's datablocks share: a sized string of at most 255 characters,
// read back interned.
#pragma once

#include "core/bitStream.h"
#include "core/stringTable.h"

inline void spkWriteText(BitStream* stream, StringTableEntry text) {
    stream->writeSizedString(text ? text : "", 255);
}

inline StringTableEntry spkReadText(BitStream* stream) {
    char text[BitStream::StringHistorySize];
    stream->readSizedString(text);
    return internString(text, true);
}
