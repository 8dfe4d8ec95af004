// BitRunMemo: the bits one encoder wrote for a set of inputs, copied again while the inputs
// stay the same. A server writes each avatar's state into a packet for every member about
// it; the parts that do not depend on the receiver are then encoded once a change.
#pragma once

#include "core/bitStream.h"
#include "platform/types.h"

#include <cstring>

// Inputs is compared byte by byte: a plain struct without padding, every byte set.
template <typename Inputs, U32 MaxBytes> class BitRunMemo {
public:
    // Writes what encode writes for the inputs, into the stream as one run of bits. A run
    // longer than the memo holds is encoded into the stream directly.
    template <typename Encode>
    void write(const Inputs& inputs, BitStream* stream, Encode&& encode) {
        if (!mValid || std::memcmp(&inputs, &mInputs, sizeof(Inputs)) != 0) {
            BitStream run(mBits, MaxBytes);
            encode(&run);
            mValid = !run.hasError();
            if (!mValid) {
                encode(stream);
                return;
            }
            mInputs = inputs;
            mBitCount = run.getBitPosition();
        }
        stream->writeBits(mBitCount, mBits);
    }

private:
    Inputs mInputs{};
    U8 mBits[MaxBytes] = {};
    U32 mBitCount = 0;
    bool mValid = false;
};
