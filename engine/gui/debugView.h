// DebugView: a transparent overlay over the game view for script debugging. It shows up to
// 64 coloured text lines in its top-left corner, 3-D line segments projected through the
// view named "PlayGui", and a task label over the avatar of every client on the server.
#pragma once

#include "core/vector.h"
#include "gui/guiTextCtrl.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class DebugView : public GuiTextCtrl {
public:
    DECLARE_CONOBJECT(DebugView, GuiTextCtrl);

    static constexpr S32 LineCount = 64;
    static constexpr U32 LineLength = 255;

    struct Segment {
        Point3F start;
        Point3F end;
        ColorF color;
    };

    DebugView();
    ~DebugView() override;

    void render(const Point2I& offset, const RectI& updateRect) override;

    // The colour passes through 8 bits per channel, as it is kept.
    void addLine(const Point3F& start, const Point3F& end, const ColorF& color);
    void clearLines() { mSegments.clear(); }
    // An index outside 0 .. 63 does nothing.
    void setLineText(S32 index, const char* text, const ColorF& color);
    // A negative index empties every slot; a larger one than the last does nothing.
    void clearLineText(S32 index);

    const char* getLineText(S32 index) const { return mLines[index]; }
    const ColorF& getLineColor(S32 index) const { return mLineColors[index]; }
    const Vector<Segment>& getSegments() const { return mSegments; }

private:
    void renderSegments(class GuiTSCtrl* view);
    void renderAvatarLabels(GuiTSCtrl* view, GFont* font);
    void renderTextLines(const Point2I& offset, GFont* font);

    char mLines[LineCount][LineLength + 1];
    ColorF mLineColors[LineCount];
    Vector<Segment> mSegments;
};
