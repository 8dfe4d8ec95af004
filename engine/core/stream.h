// Stream: the byte stream that files, memory blocks and windows onto other streams are read
// and written through, with the typed transfers built on its byte reads and writes.
// Numbers travel little-endian, 32-bit floats as their IEEE 754 bits.
#pragma once

#include "platform/ioStatus.h"
#include "platform/types.h"

struct ColorF;
struct ColorI;
struct Point3F;

// Every stream starts Closed. A stream whose status is neither Ok nor (for writes)
// EndOfStream refuses further transfers until it is reopened or repositioned. A byte read
// or write returns true only when every byte was transferred.
class Stream {
public:
    enum Capability : U32 {
        StreamWrite = 1,
        StreamRead = 2,
        StreamPosition = 4,
    };
    static constexpr U32 MaxSizedStringLength = 255;
    // What readSizedString's destination must hold: the longest text and its NUL.
    static constexpr U32 SizedStringBufferSize = MaxSizedStringLength + 1;

    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual bool readBytes(U32 count, void* destination) = 0;
    virtual bool writeBytes(U32 count, const void* source) = 0;
    virtual bool supports(U32 capability) const = 0;
    virtual U32 tell() const = 0;
    virtual bool seek(U32 position) = 0;
    virtual U32 size() const = 0;
    // Reads a one-byte length and that many characters into destination (at least
    // SizedStringBufferSize bytes); the result is always NUL-terminated, and empty when the
    // read fails.
    virtual void readSizedString(char* destination);
    // Writes the length as one byte, then the characters: at most maxLength and at most
    // MaxSizedStringLength of them; a longer text is cut there. A null text writes length 0.
    virtual bool writeSizedString(const char* text, U32 maxLength = MaxSizedStringLength);

    IoStatus getStatus() const { return mStatus; }

    // A failed read leaves the value unchanged.
    bool read(U8* value);
    bool read(S8* value);
    bool read(U16* value);
    bool read(S16* value);
    bool read(U32* value);
    bool read(S32* value);
    bool read(F32* value);
    bool write(U8 value);
    bool write(S8 value);
    bool write(U16 value);
    bool write(S16 value);
    bool write(U32 value);
    bool write(S32 value);
    bool write(F32 value);

    // One byte: 1 for true, 0 for false; any byte but 0 reads as true.
    bool readBoolByte(bool* value);
    bool writeBoolByte(bool value);

    // Colours as four bytes red, green, blue, alpha; a ColorF channel is written as
    // channel x 255 + 0.5, truncated, and read as byte / 255. A transfer succeeds only when
    // all four bytes went through, and a failed read leaves the colour unchanged, so a file
    // cut short inside a colour is never taken for a whole one.
    bool readColorI(ColorI* color);
    bool writeColorI(const ColorI& color);
    bool readColorF(ColorF* color);
    bool writeColorF(const ColorF& color);
    // Three floats x, y, z; true only when all three were transferred.
    bool readPoint3F(Point3F* point);
    bool writePoint3F(const Point3F& point);

    // A sized string, interned.
    StringTableEntry readInternedString(bool caseSensitive);
    // A 32-bit length, then the characters, NUL-terminated into destination (maxLength + 1
    // bytes). A length above maxLength sets IoError, reads no further and leaves
    // destination unchanged.
    bool readLongString(U32 maxLength, char* destination);
    // Writes at most maxLength characters after their count as 32 bits.
    bool writeLongString(U32 maxLength, const char* text);
    // The text, then CR LF.
    bool writeLine(const char* text);
    // Reads up to a line feed (consumed, not stored), dropping carriage returns. At most
    // size - 1 characters are stored; the rest of a longer line is left for the next call.
    // A failed read ends the line. Always NUL-terminated.
    void readTextLine(char* destination, U32 size);

protected:
    void setStatus(IoStatus status) { mStatus = status; }

private:
    IoStatus mStatus = IoStatus::Closed;
};
