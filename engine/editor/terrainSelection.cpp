// Selection's position hash and the brushes' square patterns.
#include "editor/terrainSelection.h"

#include "editor/terrainEditor.h"
#include "math/mFilterCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps sets of grid squares and fills the mouse brushes. A Selection stores its squares in a
// vector and finds them by position through hash chains, whose links are vector indices held in
// the squares themselves. Adding, removing and overwriting therefore have to keep vector and
// chains in step. Brushes share the vector but append past the hash, and each rebuild starts from
// an empty set and asks the editor for the squares around the current position.
constexpr U32 Selection::HashSize;
constexpr S32 Brush::MaxSize;

// ---- Selection ----------------------------------------------------------------------------

U32 Selection::bucketOf(const Point2I& position) {
    // Hashes by the fractional part of a scaled distance from an off-grid point. Position (0, 0)
    // gives about 3.734 * 0.618 = 2.307, and 0.307 * 1024 falls in bucket 314. The final min keeps
    // the index inside the table.
    const F32 dx = F32(position.x) + 1.3f;
    const F32 dy = F32(position.y) + 3.5f;
    const F32 value = std::sqrt(dx * dx + dy * dy) * 0.618f;
    const F32 fraction = value - std::floor(value);
    return std::min(U32(fraction * F32(HashSize)), HashSize - 1);
}

void Selection::reset() {
    std::fill(mHash, mHash + HashSize, -1);
    mEntries.clear();
}

S32 Selection::indexOf(const Point2I& position) const {
    for (S32 i = mHash[bucketOf(position)]; i >= 0; i = (*this)[U32(i)].next) {
        const GridInfo& info = (*this)[U32(i)];
        if (info.gridPos.x == position.x && info.gridPos.y == position.y) {
            return i;
        }
    }
    return -1;
}

// Puts the entry at the head of its bucket's chain, overwriting whatever links it carried, so
// copied entries need no cleaning first.
void Selection::link(U32 index) {
    GridInfo& info = (*this)[index];
    S32& head = mHash[bucketOf(info.gridPos)];
    info.prev = -1;
    info.next = head;
    if (head >= 0) {
        (*this)[U32(head)].prev = S32(index);
    }
    head = S32(index);
}

void Selection::unlink(U32 index) {
    GridInfo& info = (*this)[index];
    if (info.prev >= 0) {
        (*this)[U32(info.prev)].next = info.next;
    } else {
        // The bucket is found again from gridPos, so a stored square's position must not change
        // while it is linked.
        mHash[bucketOf(info.gridPos)] = info.next;
    }
    if (info.next >= 0) {
        (*this)[U32(info.next)].prev = info.prev;
    }
}

bool Selection::add(const GridInfo& info) {
    if (indexOf(info.gridPos) >= 0) {
        return false;
    }
    mEntries.push_back(info);
    link(size() - 1);
    return true;
}

// Indices and order do not survive a removal: taking index 1 out of five entries moves entry 4
// into slot 1.
bool Selection::remove(const Point2I& position) {
    const S32 found = indexOf(position);
    if (found < 0) {
        return false;
    }
    const U32 index = U32(found);
    const U32 last = size() - 1;
    // Both entries leave their chains before the copy. The two may be neighbours in one chain, and
    // unlinking in turn keeps the links right.
    unlink(index);
    if (index != last) {
        // The last entry moves into the hole; its neighbours point at its new place.
        unlink(last);
        (*this)[index] = (*this)[last];
        link(index);
    }
    mEntries.pop_back();
    return true;
}

bool Selection::getInfo(const Point2I& position, GridInfo& out) const {
    const S32 index = indexOf(position);
    if (index < 0) {
        return false;
    }
    out = (*this)[U32(index)];
    return true;
}

bool Selection::setInfo(const GridInfo& info) {
    const S32 index = indexOf(info.gridPos);
    if (index < 0) {
        return false;
    }
    GridInfo& stored = (*this)[U32(index)];
    // The incoming info carries links of its own, which would break this chain if they were
    // stored.
    const S32 next = stored.next;
    const S32 prev = stored.prev;
    stored = info;
    stored.next = next;
    stored.prev = prev;
    return true;
}

F32 Selection::averageHeight() const {
    if (empty()) {
        return 0.0f;
    }
    F32 sum = 0.0f;
    for (U32 i = 0; i < size(); ++i) {
        sum += (*this)[i].height;
    }
    return sum / F32(size());
}

// ---- Brushes ------------------------------------------------------------------------------

Brush::Brush(TerrainEditor* editor) : mEditor(editor), mSize(editor->getBrushSize()) {}

void BoxBrush::rebuild() {
    reset();
    FilterCurve curve;
    const char* filter = mEditor->softSelectFilter();
    curve.parse(1, &filter);
    // Offset of the first square from the centre. Size 5 gives 2 and covers -2 to 2; size 4 gives
    // 1 and covers -1 to 2.
    const S32 a = (mSize.x - 1) / 2;
    const S32 d = (mSize.y - 1) / 2;
    // Sizes 1 and 2 give a half-width of zero, which the weights below would divide by.
    const bool soft = mEditor->softBrushes() && a != 0 && d != 0;
    for (S32 i = 0; i < mSize.x; ++i) {
        for (S32 j = 0; j < mSize.y; ++j) {
            GridInfo info;
            mEditor->getGridInfo(Point2I(mGridPos.x + i - a, mGridPos.y + j - d), info);
            if (soft) {
                // The added half keeps the edge of an odd-sized brush below 1: with a = 2, the
                // outermost column gives 2 / 2.5 = 0.8. The larger of the two axes decides the
                // weight, so equal weights form rectangles.
                const F32 fa = F32(std::abs(a - i)) / F32(a) * F32(a) / (F32(a) + 0.5f);
                const F32 fd = F32(std::abs(d - j)) / F32(d) * F32(d) / (F32(d) + 0.5f);
                info.weight = curve.sample(std::max(fa, fd));
            }
            append(info);
        }
    }
}

void EllipseBrush::rebuild() {
    reset();
    FilterCurve curve;
    const char* filter = mEditor->softSelectFilter();
    curve.parse(1, &filter);
    const F32 cx = F32(mSize.x - 1) * 0.5f;
    const F32 cy = F32(mSize.y - 1) * 0.5f;
    for (S32 x = 0; x < mSize.x; ++x) {
        for (S32 y = 0; y < mSize.y; ++y) {
            const F32 ex = (cx - F32(x)) * 2.0f / F32(mSize.x);
            const F32 ey = (cy - F32(y)) * 2.0f / F32(mSize.y);
            // Squared distance in units of the half size. In a 5 by 5 brush a corner gives 0.64 +
            // 0.64 = 1.28 and is left out, while its neighbour gives 0.64 + 0.16 = 0.8 and stays.
            const F32 e = ex * ex + ey * ey;
            if (e > 1.0f) {
                continue;
            }
            GridInfo info;
            mEditor->getGridInfo(Point2I(S32(F32(mGridPos.x) + F32(x) - cx),
                                         S32(F32(mGridPos.y) + F32(y) - cy)),
                                 info);
            if (mEditor->softBrushes()) {
                // The curve is sampled at the squared distance, so no root is taken.
                info.weight = curve.sample(e);
            }
            append(info);
        }
    }
}
