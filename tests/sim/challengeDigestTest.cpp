// The MD5 compression step against whole one-block MD5 digests, and the challenge digest's
// dependence on each of its inputs.
#include "sim/challengeDigest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A message of up to 55 bytes padded into one block as MD5 pads it: 0x80, zeros, then the
// bit length; the digest is the chaining words' bytes, least significant first.
std::string md5OfShortMessage(const std::string& message) {
    // The zeros set here serve as the padding and as the upper half of the length field, so
    // neither has to be written later.
    unsigned char bytes[64] = {};
    for (size_t i = 0; i < message.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(message[i]);
    }
    // A message of 55 bytes puts this marker at index 55, just before the length field at 56. A
    // longer one would run into that field.
    bytes[message.size()] = 0x80;
    const U32 bitLength = U32(message.size() * 8);
    // Four of the eight length bytes are enough, since 55 bytes are only 440 bits: 440 is 0x1b8,
    // stored as b8 01 00 00.
    for (U32 i = 0; i < 4; ++i) {
        bytes[56 + i] = static_cast<unsigned char>(bitLength >> (8 * i));
    }
    U32 block[16];
    for (U32 w = 0; w < 16; ++w) {
        // Builds each word with its least significant byte first, whatever the host's byte order.
        // For "abc" the bytes 61 62 63 80 give 0x80636261.
        block[w] = U32(bytes[4 * w]) | (U32(bytes[4 * w + 1]) << 8) |
                   (U32(bytes[4 * w + 2]) << 16) | (U32(bytes[4 * w + 3]) << 24);
    }
    // MD5's standard starting values. The compression step updates them in place, which leaves the
    // digest here after the single block.
    U32 state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    md5CompressBlock(state, block);
    std::string hex;
    for (U32 word : state) {
        for (U32 i = 0; i < 4; ++i) {
            // Two hex digits and the terminating null.
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", (word >> (8 * i)) & 0xff);
            hex += pair;
        }
    }
    return hex;
}

TEST(Md5CompressBlock, GivesTheDigestsOfOneBlockMessages) {
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(md5OfShortMessage(c.message), c.digest);
    }
}

TEST(ChallengeDigest, DependsOnAddressPortSequenceAndSecret) {
    U32 secret[ChallengeSecretWords];
    for (U32 i = 0; i < ChallengeSecretWords; ++i) {
        secret[i] = 0x1000 + i;
    }
    const NetAddress address{{127, 0, 0, 1}, 28000};
    U32 reference[ChallengeDigestWords];
    computeChallengeDigest(address, 7, secret, reference);
    // The same inputs must give the same digest again; otherwise the differences checked below
    // would prove nothing.
    U32 again[ChallengeDigestWords];
    computeChallengeDigest(address, 7, secret, again);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(again), sizeof(again)),
              std::string(reinterpret_cast<char*>(reference), sizeof(reference)));

    U32 otherSecret[ChallengeSecretWords];
    for (U32 i = 0; i < ChallengeSecretWords; ++i) {
        otherSecret[i] = secret[i];
    }
    // Flips a single bit of one word, so the two secrets are otherwise equal.
    otherSecret[11] ^= 1;
    struct Case {
        const char* name;
        NetAddress address;
        U32 sequence;
        const U32* secretWords;
    };
    const Case cases[] = {
        {"another address", {{127, 0, 0, 2}, 28000}, 7, secret},
        {"another port", {{127, 0, 0, 1}, 28001}, 7, secret},
        {"another sequence", {{127, 0, 0, 1}, 28000}, 8, secret},
        {"another secret", {{127, 0, 0, 1}, 28000}, 7, otherSecret},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U32 digest[ChallengeDigestWords];
        // The table holds plain pointers, so the cast restores the array type with its length.
        // Each row must therefore point at a full array of ChallengeSecretWords words.
        computeChallengeDigest(c.address, c.sequence,
                               *reinterpret_cast<const U32(*)[ChallengeSecretWords]>(c.secretWords),
                               digest);
        for (U32 i = 0; i < ChallengeDigestWords; ++i) {
            // Asks for a change in each word, which is stricter than asking that the digests
            // differ somewhere.
            EXPECT_NE(digest[i], reference[i]) << i;
        }
    }
}

} // namespace
