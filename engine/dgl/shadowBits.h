// The one-bit shadow masks turned into 8-bit alpha pictures: a size x size mask holds each
// row in size / 32 words, pixel x in bit (x & 31) of word (x >> 5); the picture holds one
// byte per pixel, row after row. size is a multiple of 32.
#pragma once

#include "platform/types.h"

// 0xFF where a bit is set, 0 elsewhere.
void expandBitsToAlpha(const U32* bits, U8* picture, U32 size);
// 0x11 times the set bits of each pixel's 3 x 3 neighbourhood weighted 1 2 1 / 2 3 2 /
// 1 2 1, so a full neighbourhood gives 0xFF; the first and last rows are 0. Neighbours
// run in memory order: a row's first pixel has the row above's last pixel on its left.
void blurBitsToAlpha(const U32* bits, U8* picture, U32 size);
