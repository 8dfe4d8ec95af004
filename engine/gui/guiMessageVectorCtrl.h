// GuiMessageVectorCtrl: a light chat view of a MessageVector. It wraps each line itself when
// the line arrives (continued parts indented), draws colour codes, and underlines addresses
// of the allowed schemes; a click on one reports it to script ("urlClickCallback"), nothing
// is opened here. Files: guiMessageVectorCtrl.cpp (lines, wrapping, attaching),
// guiMessageVectorCtrlInput.cpp (drawing, hit test, mouse, script methods).
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"
#include "gui/messageVectorSpectator.h"

class GFont;

class GuiMessageVectorCtrl : public GuiControl, public MessageVectorSpectator {
public:
    DECLARE_CONOBJECT(GuiMessageVectorCtrl, GuiControl);
    static void registerFields();

    static constexpr U32 MatchCount = 16;

    // Character ranges, ends inclusive.
    struct Range {
        S32 start;
        S32 end;
    };
    struct LineWrapping {
        Vector<Range> lines;
    };
    struct Marker {
        S32 matchIndex;
        S32 start;
        S32 end;
    };
    struct SpecialMarkers {
        Vector<Marker> markers;
    };
    struct Element {
        S32 start;
        S32 end;
        S32 marker; // -1: plain
    };
    struct LineElement {
        U32 firstPhysicalLine;
        Vector<Vector<Element>> chains; // one per physical line
    };
    struct Hit {
        S32 line = -1;
        S32 marker = -1;
    };

    GuiMessageVectorCtrl();

    bool onWake() override;
    void onSleep() override;
    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;

    bool attach(MessageVector* vector) { return attachVector(vector, mAwake); }
    void detach() { detachVector(); }

    void lineInserted(U32 index) override;
    void lineDeleted(U32 index) override;
    void vectorCleared() override { dropLines(); }

    S32 physicalLineHeight() const;
    const Vector<LineWrapping>& getWrappings() const { return mWrappings; }
    const Vector<SpecialMarkers>& getMarkers() const { return mMarkers; }
    // The line and marker under the local point (-1 each when none).
    Hit hitTest(const Point2I& local);

protected:
    GFont* font() const;
    void buildLine(U32 index);
    void linesDropped() override { dropLines(); }
    void dropLines();
    void renumber();
    // Lines removed while the vector did not announce removals: every line is built again.
    void resynchronise();

    S32 mLineSpacing = 0;
    S32 mLineContinuedIndex = 10;
    StringTableEntry mAllowedMatches[MatchCount];
    ColorI mMatchColor = ColorI(0, 0, 255, 255);
    S32 mMaxColorIndex = 9;

    Vector<LineWrapping> mWrappings;
    Vector<SpecialMarkers> mMarkers;
    Vector<LineElement> mElements;
    bool mMousePressed = false;
    Hit mPressed;
};
