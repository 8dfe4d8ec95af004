// The seventeen terrain actions.
#include "editor/terrainActions.h"

#include "editor/terrainEditor.h"
#include "gui/guiCanvas.h"
#include "math/mMatrix.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>

namespace {

// Implements the terrain editor's selecting, painting and height tools behind one apply call, and
// builds the whole set in makeTerrainActions. The tools that change terrain work on the caller's
// GridInfo copies: they record a square, alter the copy, write it back through the editor and
// finish with one update call for the batch. Recording must precede the change, or undo would
// restore the new value. Most tools return when selected is false, which is how the editor's timed
// repeats pass them by; the raise, lower and drag tools ignore that argument and so keep working
// while the button is held.
constexpr U8 CtrlKeys = 0x0C;
// Both key masks hold two bits and are tested with a plain AND, so either bit alone is enough to
// count as the key being down.
constexpr U8 ShiftKeys = 0x03;
constexpr U16 EmptyFlag = TerrainFile::Empty;
constexpr U16 ModifiedFlag = TerrainFile::Modified;
constexpr F32 HeightStepScale = 0.033333335f;
constexpr F32 RayLength = 1000.0f;
constexpr F32 MaxAdjustHeight = 2047.0f;

Point3F cross(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

// ---- Selection actions ----------------------------------------------------------------------

class SelectAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "select"; }
    // Merges the brush's squares into the editor's selection, or takes them out while a control
    // key is held. A selection handed to itself is refused, because removing from it would shift
    // the entries the loop is indexing.
    void apply(Selection& sel, const EditorMouseEvent3D& event, bool selected,
               Type type) override {
        Selection& current = mEditor->currentSelection();
        if (!selected || type == Process || &sel == &current) {
            return;
        }
        for (U32 i = 0; i < sel.size(); ++i) {
            const GridInfo& square = sel[i];
            if (event.modifier & CtrlKeys) {
                current.remove(square.gridPos);
                continue;
            }
            GridInfo stored;
            // A square selected twice keeps the stronger of its two states: weights 0.3 and 0.8
            // leave 0.8, and a primary square stays primary. Passing over it again with a weaker
            // brush therefore never weakens it.
            if (current.getInfo(square.gridPos, stored)) {
                stored.primarySelect = stored.primarySelect || square.primarySelect;
                stored.weight = std::max(stored.weight, square.weight);
                current.setInfo(stored);
            } else {
                current.add(square);
            }
        }
    }
};

// Selects the given squares as primary and surrounds them with non-primary squares whose weight
// follows the filter curve out to the soft-select radius. Flatten and smooth later read those
// weights to blend the edge.
class SoftSelectAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "softSelect"; }
    void apply(Selection& sel, const EditorMouseEvent3D&, bool selected, Type type) override {
        // The curve is parsed once when a stroke or a processed action starts and kept for the
        // drag that follows, so a filter string edited in mid-stroke takes effect at the next one.
        if (type == Begin || type == Process) {
            const char* filter = mEditor->softSelectFilter();
            mFilter.parse(1, &filter);
        }
        const F32 radius = mEditor->softSelectRadius();
        TerrainBlock* block = mEditor->getTerrainBlock();
        // The zero radius has to be turned away here, since spread divides the distance by it.
        if (!selected || radius == 0.0f || !block) {
            return;
        }
        Selection& current = mEditor->currentSelection();
        // Copied because processAction can pass the current selection itself, and the loop adds
        // squares to that selection; without the copy it would also spread from the squares it had
        // just added.
        const Selection source = sel;
        const F32 square = F32(block->getSquareSize());
        // The extra one makes up for the truncation. With radius 20 and square size 8, 2.5 becomes
        // 2 and then 3, giving a 7 by 7 block of candidates; spread drops those that lie too far
        // out, such as one 24 units away.
        const S32 reach = S32(radius / square) + 1;
        for (U32 i = 0; i < source.size(); ++i) {
            GridInfo g = source[i];
            g.primarySelect = 1;
            g.weight = mFilter.sample(0.0f);
            // A square that is already selected is overwritten, which promotes one that an earlier
            // falloff had added as non-primary.
            if (!current.add(g)) {
                current.setInfo(g);
            }
            for (S32 y = g.gridPos.y - reach; y <= g.gridPos.y + reach; ++y) {
                for (S32 x = g.gridPos.x - reach; x <= g.gridPos.x + reach; ++x) {
                    spread(current, g.gridPos, Point2I(x, y), square, radius);
                }
            }
        }
    }

private:
    // Gives one candidate its falloff weight, sampled at its distance as a fraction of the radius:
    // 0 at the source square, 1 at the rim. Distances are in world units, hence the multiplication
    // by the square size.
    void spread(Selection& current, const Point2I& from, const Point2I& p, F32 square,
                F32 radius) {
        const F32 dx = F32(p.x - from.x);
        const F32 dy = F32(p.y - from.y);
        const F32 d = std::sqrt(dx * dx + dy * dy) * square;
        if (d > radius) {
            return;
        }
        const F32 w = mFilter.sample(d / radius);
        GridInfo stored;
        if (!current.getInfo(p, stored)) {
            mEditor->getGridInfo(p, stored);
            stored.weight = w;
            stored.primarySelect = 0;
            current.add(stored);
        } else if (!stored.primarySelect && stored.weight < w) {
            // Where falloffs overlap the larger weight wins, so the result doesn't depend on the
            // order of the source squares. Primary squares are left alone and keep their full
            // weight.
            stored.weight = w;
            current.setInfo(stored);
        }
    }

    FilterCurve mFilter;
};

class OutlineSelectAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "outlineSelect"; }
    bool wantsMouseBrush() const override { return false; }
    // Acts only on the press that begins a stroke; drags, repeats and the release leave the
    // selection as it is.
    void apply(Selection&, const EditorMouseEvent3D& event, bool, Type type) override {
        if (type != Begin) {
            return;
        }
        // Without shift the press starts a new selection; with it, the squares already selected
        // stay.
        if (!(event.modifier & ShiftKeys)) {
            mEditor->currentSelection().reset();
        }
        mLastEvent = event;
    }

private:
    EditorMouseEvent3D mLastEvent;
};

// ---- Square actions -------------------------------------------------------------------------

// An action that changes every square of the selection once while selected.
class SquareAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    // Template for the simple actions: subclasses supply change, and may supply begin, while the
    // recording and writing order stays here. A drag onto another square arrives with selected
    // true and runs the whole brush again, so scaleHeight compounds on squares that remain under
    // it.
    void apply(Selection& sel, const EditorMouseEvent3D&, bool selected, Type) override {
        if (!selected) {
            return;
        }
        begin();
        for (U32 i = 0; i < sel.size(); ++i) {
            mEditor->recordSquare(sel[i]);
            change(sel[i]);
            mEditor->setGridInfo(sel[i]);
        }
        mEditor->gridUpdateComplete();
    }

protected:
    // Runs once per applied call, before the first square is recorded or changed.
    virtual void begin() {}
    virtual void change(GridInfo& square) = 0;
};

class SetHeightAction : public SquareAction {
public:
    using SquareAction::SquareAction;
    const char* actionName() const override { return "setHeight"; }
    void change(GridInfo& square) override { square.height = mEditor->setHeightVal(); }
};

class ScaleHeightAction : public SquareAction {
public:
    using SquareAction::SquareAction;
    const char* actionName() const override { return "scaleHeight"; }
    void change(GridInfo& square) override { square.height *= mEditor->scaleVal(); }
};

// Sets or clears one bit of the flags word.
class FlagAction : public SquareAction {
public:
    // Only the name's pointer is kept, so it must outlive the action; makeTerrainActions passes
    // string literals.
    FlagAction(TerrainEditor* editor, const char* name, U16 flag, bool set)
        : SquareAction(editor), mName(name), mFlag(flag), mSet(set) {}
    const char* actionName() const override { return mName; }
    void begin() override {
        // Only the empty flag marks the mission as changed; the modified flag leaves that mark
        // alone.
        if (mFlag == EmptyFlag) {
            mEditor->setMissionDirty();
        }
    }
    void change(GridInfo& square) override {
        square.material = mSet ? U16(square.material | mFlag) : U16(square.material & ~mFlag);
    }

private:
    const char* mName;
    U16 mFlag;
    bool mSet;
};

class SetMaterialGroupAction : public SquareAction {
public:
    using SquareAction::SquareAction;
    const char* actionName() const override { return "setMaterialGroup"; }
    void change(GridInfo& square) override {
        square.material |= ModifiedFlag;
        square.materialGroup = U8(mEditor->materialGroup() & 0xFF);
    }
};

class PaintMaterialAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "paintMaterial"; }
    void apply(Selection& sel, const EditorMouseEvent3D&, bool selected, Type) override {
        // The material slot is looked up on the client's copy of the terrain, so painting does
        // nothing when that copy can't be reached.
        TerrainBlock* client = mEditor->getClientTerrain();
        if (!selected || !client || !mEditor->paintMaterial()) {
            return;
        }
        const S32 slot = client->findOrAddMaterial(mEditor->paintMaterial());
        if (slot < 0) {
            return;
        }
        for (U32 i = 0; i < sel.size(); ++i) {
            GridInfo& square = sel[i];
            mEditor->recordSquare(square);
            // setGridInfo writes the alphas only when this mark is set. It is set after
            // recordSquare, which puts its own mark on the copy it keeps.
            square.materialChanged = 1;
            paint(square, U32(slot));
            mEditor->setGridInfo(square);
        }
        // Used in place of gridUpdateComplete because the client terrain's material flags must be
        // refreshed as well.
        mEditor->materialUpdateComplete();
    }

private:
    // Raises one material's alpha to the brush weight and shrinks the others to fit in what is
    // left of 255. Painting never lowers the chosen material: a weight of 0.5 gives 127, and a
    // square already at 200 is left untouched.
    static void paint(GridInfo& square, U32 slot) {
        const U8 v = U8(std::min(std::max(square.weight, 0.0f), 1.0f) * 255.0f);
        if (square.materialAlpha[slot] >= v) {
            return;
        }
        square.materialAlpha[slot] = v;
        U32 others = 0;
        for (U32 k = 0; k < TerrainFile::MaterialGroups; ++k) {
            others += k == slot ? 0 : square.materialAlpha[k];
        }
        // With no other material present there is nothing to shrink, and the division below would
        // be by zero.
        if (others == 0) {
            return;
        }
        // With v at 200 and others of 100 and 55, the scale is 55 / 155, and they become 35 and
        // 19. Each result is truncated, so the total may end slightly under 255, here 254, but the
        // shares are not rounded up past it.
        const F32 scale = F32(255 - v) / F32(others);
        for (U32 k = 0; k < TerrainFile::MaterialGroups; ++k) {
            if (k != slot) {
                square.materialAlpha[k] = U8(scale * F32(square.materialAlpha[k]));
            }
        }
    }
};

// raiseHeight and lowerHeight: every call (repeats included) moves each brush square by its
// weight's share of the step, up to the cap (down to the floor) set by the centre square.
class StepHeightAction : public TerrainAction {
public:
    StepHeightAction(TerrainEditor* editor, const char* name, F32 sign)
        : TerrainAction(editor), mName(name), mSign(sign) {}
    const char* actionName() const override { return mName; }
    void apply(Selection& sel, const EditorMouseEvent3D&, bool, Type) override {
        // The limit comes from the brush's centre, so a plain selection can't be used: processing
        // this action on the current selection does nothing unless processUsesBrush is set.
        Brush* brush = dynamic_cast<Brush*>(&sel);
        if (!brush) {
            return;
        }
        GridInfo centre;
        // Read afresh from the terrain on each call, so the limit climbs or sinks with the centre
        // square as the button is held.
        mEditor->getGridInfo(brush->getPosition(), centre);
        const F32 step = mEditor->adjustHeightVal() * HeightStepScale * mSign;
        // With adjustHeightVal 15 the step is about 0.5. For a centre at 50 the raising limit is
        // 50.5: a square at 50.4 with weight 1 stops at 50.5, and one at 60 is not pulled down.
        // Lowering has zero as its lowest limit.
        const F32 limit = mSign > 0.0f ? centre.height + step
                                       : std::max(centre.height + step, 0.0f);
        for (U32 i = 0; i < sel.size(); ++i) {
            GridInfo& square = sel[i];
            mEditor->recordSquare(square);
            if (mSign > 0.0f ? square.height < limit : square.height > limit) {
                square.height += square.weight * step;
                square.height = mSign > 0.0f ? std::min(square.height, limit)
                                             : std::max(square.height, limit);
            }
            mEditor->setGridInfo(square);
        }
        mEditor->gridUpdateComplete();
    }

private:
    const char* mName;
    F32 mSign;
};

class FlattenHeightAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "flattenHeight"; }
    // Pulls the selection towards the average height of its primary squares. Primary squares land
    // on that level exactly, while the others move by their weight, so a soft selection slopes
    // into the flat part.
    void apply(Selection& sel, const EditorMouseEvent3D&, bool selected, Type) override {
        F32 sum = 0.0f;
        U32 primaries = 0;
        for (U32 i = 0; i < sel.size(); ++i) {
            if (sel[i].primarySelect) {
                sum += sel[i].height;
                ++primaries;
            }
        }
        // Without a primary square there is no level to flatten to.
        if (!selected || primaries == 0) {
            return;
        }
        // Primary squares at 10 and 20 give a level of 15; a non-primary square at 5 with weight
        // 0.5 then rises to 10.
        const F32 level = sum / F32(primaries);
        for (U32 i = 0; i < sel.size(); ++i) {
            GridInfo& square = sel[i];
            mEditor->recordSquare(square);
            square.height = square.primarySelect
                                ? level
                                : square.height + (level - square.height) * square.weight;
            mEditor->setGridInfo(square);
        }
        mEditor->gridUpdateComplete();
    }
};

class SmoothHeightAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "smoothHeight"; }
    // Moves the squares towards their common mean. The mean is summed in a first pass, before a
    // height changes, so that squares handled early don't influence those handled later.
    void apply(Selection& sel, const EditorMouseEvent3D&, bool selected, Type) override {
        if (!selected || sel.empty()) {
            return;
        }
        F32 sum = 0.0f;
        for (U32 i = 0; i < sel.size(); ++i) {
            mEditor->recordSquare(sel[i]);
            sum += sel[i].height;
        }
        const F32 mean = sum / F32(sel.size());
        // A reference to the editor's own field: the clamped value is written back, so a script
        // that set 3 reads 1 after smoothing.
        F32& factor = mEditor->smoothFactor();
        factor = std::min(std::max(factor, 0.0f), 1.0f);
        for (U32 i = 0; i < sel.size(); ++i) {
            GridInfo& square = sel[i];
            // With mean 10, factor 0.5 and weight 1, a square at 20 moves to 15.
            square.height += factor * (mean - square.height) * square.weight;
            mEditor->setGridInfo(square);
        }
        mEditor->gridUpdateComplete();
    }
};

// Drags heights up and down with the mouse on an upright plane through the hit point facing
// the camera.
class BrushAdjustHeightAction : public TerrainAction {
public:
    using TerrainAction::TerrainAction;
    const char* actionName() const override { return "brushAdjustHeight"; }
    void apply(Selection& sel, const EditorMouseEvent3D& event, bool, Type type) override {
        // Begin and Update must resolve to the same squares, since the drag relies on the
        // startHeight values that begin stored in them.
        Selection& target = workingSelection(sel);
        TerrainBlock* block = mEditor->getTerrainBlock();
        if (!block) {
            return;
        }
        if (type == Begin) {
            begin(target, event, *block);
        } else if (type == Update) {
            drag(target, event);
        } else if (type == End) {
            // The release undoes the canvas lock taken in begin and puts the cursor back where the
            // press happened.
            if (GuiCanvas* canvas = mEditor->getRoot()) {
                canvas->mouseUnlock(mEditor);
                canvas->setCursorPoint(mBeginPoint);
            }
        }
    }

protected:
    // The hook that lets a subclass drag other squares than the ones passed to apply.
    virtual Selection& workingSelection(Selection& given) { return given; }

private:
    void begin(Selection& target, const EditorMouseEvent3D& event, TerrainBlock& block) {
        // Makes mouseDragged3D return early, so the brush stays on its squares. The height changes
        // then come from the timed repeats, which pass the last mouse event with type Update.
        mEditor->setMouseAdjusting(true);
        mBeginPoint = mLastPoint = event.mousePoint;
        if (GuiCanvas* canvas = mEditor->getRoot()) {
            canvas->mouseLock(mEditor);
        }
        block.getTransform().getColumn(2, mUp);
        Point3F forward;
        EditTSCtrl::cameraMatrix.getColumn(1, forward);
        Point3F side = cross(forward, mUp);
        const F32 length = std::sqrt(side.lengthSquared());
        // Looking straight along the up axis makes the cross product zero; a fixed side vector
        // then avoids dividing by zero.
        side = length > 0.0f ? side * (1.0f / length) : Point3F(1.0f, 0.0f, 0.0f);
        Point3F hit(0.0f, 0.0f, 0.0f);
        mEditor->castMouseRay(event, hit);
        // The normal is perpendicular to the up axis, which is what makes the plane upright.
        mPlane.setFromPointNormal(hit, cross(mUp, side));
        mBase = mDot(mUp, hit);
        for (U32 i = 0; i < target.size(); ++i) {
            mEditor->recordSquare(target[i]);
            target[i].startHeight = target[i].height;
        }
    }

    // Finds where the mouse ray meets the plane and takes the height gained since the press as the
    // offset for all squares.
    void drag(Selection& target, const EditorMouseEvent3D& event) {
        const Point3F start = event.pos;
        const Point3F end = event.pos + event.vec * RayLength;
        const F32 t = mPlane.segmentFraction(start, end);
        const Point3F hit = start + (end - start) * t;
        const F32 delta = mDot(mUp, hit) - mBase;
        for (U32 i = 0; i < target.size(); ++i) {
            GridInfo& square = target[i];
            // Measured from the height at the press, not the last one, so repeats don't
            // accumulate. With start 100 and weight 0.5, an offset of 20 gives 110, and moving
            // back to offset 0 gives 100 again.
            const F32 h = delta * square.weight + square.startHeight;
            // A ray that yields an infinite or NaN height puts the square back at its starting
            // height instead of storing the bad value.
            square.height = std::isfinite(h) ? std::min(std::max(h, 0.0f), MaxAdjustHeight)
                                             : square.startHeight;
            mEditor->setGridHeight(square.gridPos, square.height);
        }
        mEditor->gridUpdateComplete();
        mLastPoint = event.mousePoint;
    }

    Point2I mBeginPoint{0, 0};
    Point2I mLastPoint{0, 0};
    Point3F mUp{0.0f, 0.0f, 1.0f};
    Plane3F mPlane;
    F32 mBase = 0.0f;
};

// The same drag applied to the current selection instead of the brush, so the brush need not
// follow the mouse.
class AdjustHeightAction : public BrushAdjustHeightAction {
public:
    using BrushAdjustHeightAction::BrushAdjustHeightAction;
    const char* actionName() const override { return "adjustHeight"; }
    bool wantsMouseBrush() const override { return false; }

protected:
    Selection& workingSelection(Selection&) override { return mEditor->currentSelection(); }
};

} // namespace

// Builds one instance of each action for the editor to own. The order is part of the interface:
// callers look actions up by index, and the editor's constructor takes the first entry, select, as
// the initial action.
std::vector<std::unique_ptr<TerrainAction>> makeTerrainActions(TerrainEditor* editor) {
    std::vector<std::unique_ptr<TerrainAction>> actions;
    actions.emplace_back(new SelectAction(editor));
    actions.emplace_back(new SoftSelectAction(editor));
    actions.emplace_back(new OutlineSelectAction(editor));
    actions.emplace_back(new PaintMaterialAction(editor));
    actions.emplace_back(new StepHeightAction(editor, "raiseHeight", 1.0f));
    actions.emplace_back(new StepHeightAction(editor, "lowerHeight", -1.0f));
    actions.emplace_back(new SetHeightAction(editor));
    actions.emplace_back(new FlagAction(editor, "setEmpty", EmptyFlag, true));
    actions.emplace_back(new FlagAction(editor, "clearEmpty", EmptyFlag, false));
    actions.emplace_back(new ScaleHeightAction(editor));
    actions.emplace_back(new BrushAdjustHeightAction(editor));
    actions.emplace_back(new AdjustHeightAction(editor));
    actions.emplace_back(new FlattenHeightAction(editor));
    actions.emplace_back(new SmoothHeightAction(editor));
    actions.emplace_back(new SetMaterialGroupAction(editor));
    actions.emplace_back(new FlagAction(editor, "setModified", ModifiedFlag, true));
    actions.emplace_back(new FlagAction(editor, "clearModified", ModifiedFlag, false));
    return actions;
}
