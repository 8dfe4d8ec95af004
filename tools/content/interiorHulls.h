// Collision hulls of interior detail levels written with InteriorFiles: a box hull with its
// feature strings and poly-list string, and the 16 x 16 hull bins over a level's bounds.
#pragma once

#include "content/interiorFiles.h"
#include "math/mBox.h"

#include <functional>
#include <vector>

namespace InteriorHulls {

// The plane reference the caller's tables hold for an oriented plane (normal, distance), and
// the point index of a point.
using PlaneRefOf = std::function<U16(const Point3F& normal, F32 distance)>;
using PointIndexOf = std::function<U32(const Point3F& point)>;

// Appends the hull of box: its eight corners (corner c takes x, y and z from max when bit 0, 1
// or 2 of c is set), one feature string that holds the whole box for every corner, and a
// poly-list string of its six faces (x min, x max, y min, y max, z min, z max), each face a
// group of its own; the hull lies on surfaceRefs. Points are asked for before planes.
void addBoxHull(InteriorFiles::HullTables& tables, const Box3F& box,
                const std::vector<U32>& surfaceRefs, const PlaneRefOf& planeOf,
                const PointIndexOf& pointOf);

// Every bin of the level lists the hulls whose x-y extent reaches into it.
void fillHullBins(InteriorFiles::InteriorDescription& level);

} // namespace InteriorHulls
