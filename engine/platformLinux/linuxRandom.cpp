// Unpredictable bytes from the kernel's random source.
#include "platform/platformRandom.h"

#include <sys/random.h>

#include <cerrno>

// Calls getrandom until the buffer is full, since one call may return fewer bytes than asked or be
// interrupted by a signal; after false the buffer may be partly filled.
bool fillSecureRandom(void* buffer, U32 sizeBytes) {
    U8* to = static_cast<U8*>(buffer);
    U32 filled = 0;
    while (filled < sizeBytes) {
        const ssize_t got = getrandom(to + filled, sizeBytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += U32(got);
    }
    return true;
}
