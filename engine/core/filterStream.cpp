// FilterStream's forwarding.
#include "core/filterStream.h"

// Asks getWrappedStream afresh on every call, so with nothing attached reads and seeks return
// false and tell and size return 0. Only readBytes takes over the wrapped stream's status; seek
// leaves the filter's own status as it was.
bool FilterStream::readBytes(U32 count, void* destination) {
    Stream* wrapped = getWrappedStream();
    if (!wrapped) {
        return false;
    }
    const bool read = wrapped->readBytes(count, destination);
    setStatus(wrapped->getStatus());
    return read;
}

bool FilterStream::writeBytes(U32 count, const void* source) {
    setStatus(IoStatus::IllegalCall);
    return false;
}

bool FilterStream::supports(U32 capability) const {
    const Stream* wrapped = getWrappedStream();
    // A mask that includes the write bit gives false, even when combined with read.
    return (capability & StreamWrite) == 0 && wrapped && wrapped->supports(capability);
}

U32 FilterStream::tell() const {
    const Stream* wrapped = getWrappedStream();
    return wrapped ? wrapped->tell() : 0;
}

bool FilterStream::seek(U32 position) {
    Stream* wrapped = getWrappedStream();
    return wrapped && wrapped->seek(position);
}

U32 FilterStream::size() const {
    const Stream* wrapped = getWrappedStream();
    return wrapped ? wrapped->size() : 0;
}
