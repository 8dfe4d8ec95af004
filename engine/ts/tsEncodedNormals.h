// Normals encoded as one byte: the index of the nearest entry of a fixed table of 256 unit
// vectors, shared by every writer and reader of encoded normals.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

constexpr U32 EncodedNormalCount = 256;

const Point3F& decodeNormal(U8 index);
// The entry with the largest dot product; the lowest index wins a tie.
U8 encodeNormal(const Point3F& normal);
