// The handshake's challenge digest: one MD5 compression step, without padding or length
// block, over the client's address, port and handshake sequence and the server's secret
// words. Only the process holding the secret words can make it.
#pragma once

#include "platform/netAddress.h"
#include "platform/types.h"

constexpr U32 ChallengeDigestWords = 4;
constexpr U32 ChallengeSecretWords = 12;

// MD5's compression function over one 64-byte block of sixteen little-endian words: each
// chaining word becomes its value plus the step's output.
void md5CompressBlock(U32 (&state)[4], const U32 (&block)[16]);

// The block {0, address (first byte most significant), port, sequence, secret words 0-11}
// compressed from MD5's initial chaining values; the words in the order A, B, C, D.
void computeChallengeDigest(const NetAddress& address, U32 handshakeSeq,
                            const U32 (&secretWords)[ChallengeSecretWords],
                            U32 (&digest)[ChallengeDigestWords]);
