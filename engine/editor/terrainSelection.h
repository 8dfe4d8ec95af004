// The terrain editor's sets of grid squares: GridInfo (one square's editable state),
// Selection (squares in insertion order with a 1024-bucket position hash, so adding and
// finding stay constant-time for thousands of squares; also the undo records), and the
// brushes that follow the mouse (box, ellipse, and the empty selection brush).
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"
#include "terrain/terrFile.h"

#include <vector>

class TerrainEditor;

struct GridInfo {
    Point2I gridPos{0, 0};
    // The square's flags word: 0x08 empty, 0x80 modified.
    U16 material = 0;
    U8 materialAlpha[TerrainFile::MaterialGroups] = {};
    F32 height = 0.0f; // metres
    U8 materialGroup = 0;
    F32 weight = 1.0f;
    F32 startHeight = 0.0f;
    U8 primarySelect = 1;
    U8 materialChanged = 0;
    // Chain links in the selection's hash table; -1 = none.
    S32 next = -1;
    S32 prev = -1;
};

class Selection {
public:
    static constexpr U32 HashSize = 1024;

    Selection() { reset(); }
    virtual ~Selection() = default;
    Selection(const Selection&) = default;
    Selection& operator=(const Selection&) = default;

    void reset();
    S32 indexOf(const Point2I& position) const;
    // Adds a square whose position is absent; false when present.
    bool add(const GridInfo& info);
    // Removes a square, moving the last entry into its place.
    bool remove(const Point2I& position);
    bool getInfo(const Point2I& position, GridInfo& out) const;
    // Overwrites the stored square of that position, keeping its chain links.
    bool setInfo(const GridInfo& info);
    F32 averageHeight() const;

    U32 size() const { return U32(mEntries.size()); }
    bool empty() const { return mEntries.empty(); }
    GridInfo& operator[](U32 index) { return mEntries[index]; }
    const GridInfo& operator[](U32 index) const { return mEntries[index]; }

    static U32 bucketOf(const Point2I& position);

protected:
    // Appends without the hash table (brushes).
    void append(const GridInfo& info) { mEntries.push_back(info); }

private:
    void link(U32 index);
    void unlink(U32 index);

    // Grows geometrically: a selection may gather tens of thousands of squares.
    std::vector<GridInfo> mEntries;
    S32 mHash[HashSize];
};

// A selection that follows the mouse. Its squares are appended without the hash table: a
// brush is only iterated, so it may hold a position twice.
class Brush : public Selection {
public:
    static constexpr S32 MaxSize = 40;

    Brush(TerrainEditor* editor);
    ~Brush() override = default;
    virtual void rebuild() = 0;
    // Stores the size; the squares follow at the next rebuild.
    virtual void setSize(const Point2I& size) { mSize = size; }

    void setPosition(const Point2I& position) {
        mGridPos = position;
        rebuild();
    }
    const Point2I& getPosition() const { return mGridPos; }
    const Point2I& getSize() const { return mSize; }

protected:
    TerrainEditor* mEditor;
    Point2I mSize;
    Point2I mGridPos{0, 0};
};

class BoxBrush : public Brush {
public:
    using Brush::Brush;
    void rebuild() override;
};

class EllipseBrush : public Brush {
public:
    using Brush::Brush;
    void rebuild() override;
};

// Always empty: with it, actions work on the current selection only.
class SelectionBrush : public Brush {
public:
    using Brush::Brush;
    void rebuild() override { reset(); }
    void setSize(const Point2I&) override {}
};
