// Screen and cell rectangles: a corner (left, top) and an extent (width, height). Right and
// bottom edges are exclusive; a negative extent is allowed and each operation says what it
// does with one.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

struct RectI {
    Point2I point;
    Point2I extent;

    RectI() = default;
    RectI(const Point2I& corner, const Point2I& size) : point(corner), extent(size) {}
    RectI(S32 left, S32 top, S32 width, S32 height) : point(left, top), extent(width, height) {}

    bool operator==(const RectI& other) const {
        return point == other.point && extent == other.extent;
    }
    bool operator!=(const RectI& other) const { return !(*this == other); }

    bool containsPoint(const Point2I& p) const {
        return point.x <= p.x && p.x < edge(point.x, extent.x) && point.y <= p.y &&
               p.y < edge(point.y, extent.y);
    }

    // Becomes the overlap of the two (always written, over inclusive last pixels); true only
    // when both extents of the overlap are positive.
    bool clipTo(const RectI& other) {
        const S64 left = maximum(point.x, other.point.x);
        const S64 top = maximum(point.y, other.point.y);
        const S64 lastColumn =
            minimum(edge(point.x, extent.x), edge(other.point.x, other.extent.x)) - 1;
        const S64 lastRow =
            minimum(edge(point.y, extent.y), edge(other.point.y, other.extent.y)) - 1;
        point.set(static_cast<S32>(left), static_cast<S32>(top));
        extent.set(static_cast<S32>(lastColumn - left + 1), static_cast<S32>(lastRow - top + 1));
        return extent.x > 0 && extent.y > 0;
    }

    // Becomes the smallest rectangle holding both; an empty rectangle's corner counts too.
    void growToInclude(const RectI& other) {
        const S64 left = minimum(point.x, other.point.x);
        const S64 top = minimum(point.y, other.point.y);
        const S64 right = maximum(edge(point.x, extent.x), edge(other.point.x, other.extent.x));
        const S64 bottom = maximum(edge(point.y, extent.y), edge(other.point.y, other.extent.y));
        point.set(static_cast<S32>(left), static_cast<S32>(top));
        extent.set(static_cast<S32>(right - left), static_cast<S32>(bottom - top));
    }

private:
    // Edges are computed in 64 bits so that no corner and extent overflow.
    static S64 edge(S32 start, S32 size) { return static_cast<S64>(start) + size; }
    static S64 minimum(S64 a, S64 b) { return a < b ? a : b; }
    static S64 maximum(S64 a, S64 b) { return a > b ? a : b; }
};

struct RectF {
    Point2F point;
    Point2F extent;

    RectF() = default;
    RectF(const Point2F& corner, const Point2F& size) : point(corner), extent(size) {}
    RectF(F32 left, F32 top, F32 width, F32 height) : point(left, top), extent(width, height) {}

    // Scales this rectangle to fill target's width or height keeping its aspect ratio, and
    // places it in target: at the left or top for a negative mode, centred for 0, at the
    // right or bottom for a positive one. When either rectangle has a zero width or height
    // this one only takes target's extent (its point unchanged), and the answer is false.
    bool fitInside(const RectF& target, S32 mode);
};
