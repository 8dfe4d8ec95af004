// The MD5 compression step and the challenge digest built on it.
#include "sim/challengeDigest.h"

namespace {

// Computes a four-word digest from a network address, a handshake number and secret words by a
// single run of the MD5 compression step. computeChallengeDigest lays the inputs out in one
// sixteen-word block, loads these standard MD5 starting values into the digest, and
// md5CompressBlock mixes the block into it. Equal inputs give equal digests, and no state is kept
// between calls.
constexpr U32 InitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// The per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr U32 StepConstants[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u,
    0xfd469501u, 0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u,
    0xa679438eu, 0x49b40821u, 0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du,
    0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u, 0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu,
    0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au, 0xfffa3942u, 0x8771f681u, 0x6d9d6122u,
    0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u, 0x289b7ec6u, 0xeaa127fau,
    0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u, 0xf4292244u,
    0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu,
    0xeb86d391u,
};

// Left-rotation amounts: four per round, repeated over its sixteen steps.
constexpr U32 Rotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The count must lie between 1 and 31, since 0 would shift right by the full 32 bits, which is
// undefined; the table uses 4 to 23.
U32 rotateLeft(U32 value, U32 count) {
    return (value << count) | (value >> (32 - count));
}

} // namespace

// Updates state in place, so the caller must load it first. Sums wrap modulo 2^32, as MD5
// requires.
void md5CompressBlock(U32 (&state)[4], const U32 (&block)[16]) {
    U32 a = state[0];
    U32 b = state[1];
    U32 c = state[2];
    U32 d = state[3];
    for (U32 step = 0; step < 64; ++step) {
        const U32 round = step / 16;
        U32 mixed = 0;
        U32 wordIndex = 0;
        switch (round) {
        case 0:
            mixed = (b & c) | (~b & d);
            wordIndex = step;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            // Each round visits all sixteen words in its own order: steps 16 and 17 take words 1
            // and 6.
            wordIndex = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            wordIndex = (3 * step + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            wordIndex = (7 * step) % 16;
            break;
        }
        const U32 sum = a + mixed + StepConstants[step] + block[wordIndex];
        // The sum is taken before the roles shift, and b changes last because c needs its old
        // value.
        a = d;
        d = c;
        c = b;
        b += rotateLeft(sum, Rotations[round][step % 4]);
    }
    // Adds the result to the incoming state, which is still unchanged here.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void computeChallengeDigest(const NetAddress& address, U32 handshakeSeq,
                            const U32 (&secretWords)[ChallengeSecretWords],
                            U32 (&digest)[ChallengeDigestWords]) {
    U32 block[16];
    block[0] = 0;
    // Bytes 1, 2, 3, 4 pack to 0x01020304. Widening before the shift keeps a first byte above 127
    // out of a signed int's sign bit.
    block[1] = (U32(address.ip[0]) << 24) | (U32(address.ip[1]) << 16) | (U32(address.ip[2]) << 8) |
               U32(address.ip[3]);
    block[2] = address.port;
    block[3] = handshakeSeq;
    // Four words are already set, so ChallengeSecretWords must be 12 to fill the block exactly.
    for (U32 i = 0; i < ChallengeSecretWords; ++i) {
        block[4 + i] = secretWords[i];
    }
    for (U32 i = 0; i < ChallengeDigestWords; ++i) {
        digest[i] = InitialState[i];
    }
    // The block goes in without MD5's padding and length, so hashing the same bytes with an
    // ordinary MD5 routine gives a different result.
    md5CompressBlock(digest, block);
}
