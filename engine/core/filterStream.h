// FilterStream: a read-only Stream that wraps another stream, and ResizeFilterStream's base.
#pragma once

#include "core/stream.h"

// Forwards positioning, size and reads to the wrapped stream (never owned) and takes its
// status after each read. Writes are refused, and the stream says so: supports never
// reports the write capability.
class FilterStream : public Stream {
public:
    virtual bool attachTo(Stream* stream) = 0;
    virtual void detach() = 0;
    virtual Stream* getWrappedStream() const = 0;

    bool readBytes(U32 count, void* destination) override;
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override;
    U32 tell() const override;
    bool seek(U32 position) override;
    U32 size() const override;
};
