// The typed transfers of Stream, all built on readBytes and writeBytes.
#include "core/stream.h"

#include "core/stringTable.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// byteCount may be at most 4, the size of the local buffer. value is assigned only after the whole
// read succeeded, which is what lets the typed reads leave their target alone on failure.
bool readLittleEndian(Stream& stream, U32 byteCount, U32& value) {
    U8 bytes[4];
    if (!stream.readBytes(byteCount, bytes)) {
        return false;
    }
    value = 0;
    for (U32 i = 0; i < byteCount; ++i) {
        // The first byte lands lowest whatever the host's byte order: 0x34, 0x12 give 0x34, then
        // 0x34 | 0x1200 = 0x1234.
        value |= static_cast<U32>(bytes[i]) << (8 * i);
    }
    return true;
}

bool writeLittleEndian(Stream& stream, U32 byteCount, U32 value) {
    U8 bytes[4];
    for (U32 i = 0; i < byteCount; ++i) {
        bytes[i] = static_cast<U8>(value >> (8 * i));
    }
    return stream.writeBytes(byteCount, bytes);
}

// A null text counts as length 0, so the writers can skip its characters by testing the length
// alone.
U32 lengthAtMost(const char* text, U32 maxLength) {
    const U32 length = text ? stringLength(text) : 0;
    return length < maxLength ? length : maxLength;
}

} // namespace

void Stream::readSizedString(char* destination) {
    destination[0] = '\0';
    U8 length = 0;
    if (!read(&length)) {
        return;
    }
    if (!readBytes(length, destination)) {
        // A failed readBytes may have left part of the text behind; ending it at the first
        // character hides that.
        destination[0] = '\0';
        return;
    }
    // The length came from one byte, so this index is at most 255, the last one in a buffer of
    // SizedStringBufferSize.
    destination[length] = '\0';
}

bool Stream::writeSizedString(const char* text, U32 maxLength) {
    // The limit keeps the length within its one byte: 300 characters are cut to 255, where the
    // cast below would otherwise turn 300 into 44 and no longer match the characters sent.
    const U32 limit = maxLength < MaxSizedStringLength ? maxLength : MaxSizedStringLength;
    const U32 length = lengthAtMost(text, limit);
    if (!write(static_cast<U8>(length))) {
        return false;
    }
    return length == 0 || writeBytes(length, text);
}

bool Stream::read(U8* value) {
    return readBytes(1, value);
}

bool Stream::read(S8* value) {
    return readBytes(1, value);
}

bool Stream::read(U16* value) {
    U32 bits = 0;
    if (!readLittleEndian(*this, 2, bits)) {
        return false;
    }
    *value = static_cast<U16>(bits);
    return true;
}

bool Stream::read(S16* value) {
    U16 bits = 0;
    if (!read(&bits)) {
        return false;
    }
    *value = static_cast<S16>(bits);
    return true;
}

bool Stream::read(U32* value) {
    return readLittleEndian(*this, 4, *value);
}

bool Stream::read(S32* value) {
    U32 bits = 0;
    if (!read(&bits)) {
        return false;
    }
    *value = static_cast<S32>(bits);
    return true;
}

bool Stream::read(F32* value) {
    U32 bits = 0;
    if (!read(&bits)) {
        return false;
    }
    // The bits are copied, not converted: 0x3F800000 must become 1.0, while a numeric cast would
    // give 1065353216.0.
    memoryCopy(value, &bits, sizeof(bits));
    return true;
}

bool Stream::write(U8 value) {
    return writeBytes(1, &value);
}

bool Stream::write(S8 value) {
    return writeBytes(1, &value);
}

bool Stream::write(U16 value) {
    return writeLittleEndian(*this, 2, value);
}

// The cast keeps the bit pattern: -2 travels as 0xFFFE, and the signed read casts it back to -2.
bool Stream::write(S16 value) {
    return write(static_cast<U16>(value));
}

bool Stream::write(U32 value) {
    return writeLittleEndian(*this, 4, value);
}

bool Stream::write(S32 value) {
    return write(static_cast<U32>(value));
}

bool Stream::write(F32 value) {
    U32 bits = 0;
    memoryCopy(&bits, &value, sizeof(bits));
    return write(bits);
}

bool Stream::readBoolByte(bool* value) {
    U8 byte = 0;
    if (!read(&byte)) {
        return false;
    }
    *value = byte != 0;
    return true;
}

bool Stream::writeBoolByte(bool value) {
    return write(static_cast<U8>(value ? 1 : 0));
}

bool Stream::readColorI(ColorI* color) {
    U8 bytes[4];
    if (!readBytes(4, bytes)) {
        return false;
    }
    *color = ColorI(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool Stream::writeColorI(const ColorI& color) {
    const U8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
    return writeBytes(4, bytes);
}

bool Stream::readColorF(ColorF* color) {
    ColorI bytes;
    if (!readColorI(&bytes)) {
        return false;
    }
    *color =
        ColorF(bytes.red / 255.0f, bytes.green / 255.0f, bytes.blue / 255.0f, bytes.alpha / 255.0f);
    return true;
}

bool Stream::writeColorF(const ColorF& color) {
    return writeColorI(color.toColorI());
}

bool Stream::readPoint3F(Point3F* point) {
    // Collected in a local, so that a stream ending after x or y leaves the caller's point whole.
    // The bytes already read stay consumed.
    Point3F read;
    if (!this->read(&read.x) || !this->read(&read.y) || !this->read(&read.z)) {
        return false;
    }
    *point = read;
    return true;
}

bool Stream::writePoint3F(const Point3F& point) {
    return write(point.x) && write(point.y) && write(point.z);
}

// Reports no failure of its own: a failed read leaves the buffer empty and so yields the interned
// empty text, just as a stored length of 0 does.
StringTableEntry Stream::readInternedString(bool caseSensitive) {
    char buffer[SizedStringBufferSize] = {};
    readSizedString(buffer);
    return internString(buffer, caseSensitive);
}

bool Stream::readLongString(U32 maxLength, char* destination) {
    U32 length = 0;
    if (!read(&length)) {
        return false;
    }
    // Tested before any character is read, because destination has room for maxLength and the NUL
    // only. A length equal to maxLength still fits.
    if (length > maxLength) {
        setStatus(IoStatus::IoError);
        return false;
    }
    if (!readBytes(length, destination)) {
        destination[0] = '\0';
        return false;
    }
    destination[length] = '\0';
    return true;
}

bool Stream::writeLongString(U32 maxLength, const char* text) {
    const U32 length = lengthAtMost(text, maxLength);
    return write(length) && (length == 0 || writeBytes(length, text));
}

bool Stream::writeLine(const char* text) {
    const U32 length = text ? stringLength(text) : 0;
    return (length == 0 || writeBytes(length, text)) && writeBytes(2, "\r\n");
}

// With size 4, the line "abcdef" comes back as "abc", then "def", and a third call meets the line
// feed and gives an empty text.
void Stream::readTextLine(char* destination, U32 size) {
    if (size == 0) {
        return;
    }
    U32 count = 0;
    while (count + 1 < size) {
        U8 c = 0;
        // A failed read and a line feed end the loop alike, so the text alone doesn't tell an
        // empty line from the stream's end.
        if (!read(&c) || c == '\n') {
            break;
        }
        if (c != '\r') {
            destination[count++] = static_cast<char>(c);
        }
    }
    destination[count] = '\0';
}
