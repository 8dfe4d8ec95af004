// DebugView: the text slots, segments and avatar labels, and their script methods.
#include "gui/debugView.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "gui/guiControlProfile.h"
#include "gui/guiTSControl.h"
#include "platform/platformString.h"

#include <cstdio>

// Draws debugging aids over the 3D view: line segments given in world space, a label above each
// client's player, and fixed slots of text. Scripts fill the segments and slots through the
// methods at the end, and drawing does not use them up; the labels are asked from script anew on
// each render. The "PlayGui" control supplies the projection from world to screen. Segments come
// first, then labels, text and child controls, so later ones cover earlier ones.
IMPLEMENT_CONOBJECT(DebugView);

namespace {

// The avatar label stands this far above the player's position.
constexpr F32 LabelHeight = 1.7f;
constexpr U32 HighestColorIndex = 9;

ColorF fontColorOf(const GuiControlProfile* profile) {
    return profile ? profile->fontColors[0].toColorF() : ColorF(0.0f, 0.0f, 0.0f, 1.0f);
}

bool readPoint(const char* text, Point3F* point) {
    return std::sscanf(text, "%f %f %f", &point->x, &point->y, &point->z) == 3;
}

bool readColor(const char* text, ColorF* color) {
    // Reading into locals leaves the caller's colour untouched unless all three numbers parse. A
    // fourth number is ignored, and alpha is always 1.
    F32 r = 0.0f, g = 0.0f, b = 0.0f;
    if (std::sscanf(text, "%f %f %f", &r, &g, &b) != 3) {
        return false;
    }
    *color = ColorF(r, g, b, 1.0f);
    return true;
}

// Drops the depth and cuts fractions toward zero, so 10.9 becomes 10.
Point2I truncated(const Point3F& point) {
    return Point2I(S32(point.x), S32(point.y));
}

} // namespace

DebugView::DebugView() {
    // An empty first character marks a slot as unused, which is what renderTextLines tests.
    for (S32 i = 0; i < LineCount; ++i) {
        mLines[i][0] = '\0';
        mLineColors[i] = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

DebugView::~DebugView() = default;

void DebugView::addLine(const Point3F& start, const Point3F& end, const ColorF& color) {
    // The trip through ColorI rounds the colour to the steps an integer colour can hold.
    mSegments.pushBack({start, end, color.toColorI().toColorF()});
}

void DebugView::setLineText(S32 index, const char* text, const ColorF& color) {
    if (index < 0 || index >= LineCount) {
        return;
    }
    // The text is passed as an argument and not as the format, so a percent sign in it is shown as
    // it stands.
    formatBuffer(mLines[index], sizeof(mLines[index]), "%s", text);
    mLineColors[index] = color;
}

void DebugView::clearLineText(S32 index) {
    if (index >= LineCount) {
        return;
    }
    // A negative index clears every slot. The colours stay, since setLineText sets one with each
    // new text.
    for (S32 i = 0; i < LineCount; ++i) {
        if (index < 0 || i == index) {
            mLines[i][0] = '\0';
        }
    }
}

void DebugView::render(const Point2I& offset, const RectI& updateRect) {
    // The cast gives null both for a missing object and for one of another type. In either case
    // nothing is drawn, child controls included.
    auto* view = dynamic_cast<GuiTSCtrl*>(Sim::lookupObject("PlayGui"));
    if (!view) {
        Con::logInfo("DebugView failed - unable to find TS ctrl.");
        return;
    }
    GFont* font = getFont();
    renderSegments(view);
    if (font) {
        renderAvatarLabels(view, font);
        renderTextLines(offset, font);
    }
    renderChildren(offset, updateRect);
}

void DebugView::renderSegments(GuiTSCtrl* view) {
    for (const Segment& segment : mSegments) {
        Point3F from, to;
        // Both ends must project; a segment with one end that does not is left out whole, not
        // clipped.
        if (view->projectToScreen(segment.start, &from) && view->projectToScreen(segment.end, &to)) {
            const ColorI color = ColorF(segment.color.red, segment.color.green,
                                        segment.color.blue, 1.0f).toColorI();
            Draw2D::line(truncated(from), truncated(to), color);
        }
    }
}

void DebugView::renderAvatarLabels(GuiTSCtrl* view, GFont* font) {
    SimGroup* clients = Sim::clientGroup();
    if (!clients) {
        return;
    }
    const ColorF fontColor = fontColorOf(getProfile());
    for (U32 i = 0; i < clients->size(); ++i) {
        auto* connection = dynamic_cast<GameConnection*>(clients->at(i));
        auto* player = connection ? dynamic_cast<Player*>(connection->getControlObject()) : nullptr;
        if (!player) {
            continue;
        }
        Point3F screen;
        // Projecting before the script call spares that call for players whose label has no place
        // on the screen.
        if (!view->projectToScreen(player->getPosition() + Point3F(0.0f, 0.0f, LabelHeight),
                                   &screen)) {
            continue;
        }
        const Con::NumberText id{S32(connection->getId())};
        const char* result = Con::executeFunction(2, "aiGetTaskDesc", id.text);
        const char* label = "Shoot Me!";
        ColorF color = fontColor;
        // A result of "E:stuck" shows "stuck" in red, and "F:" does the same in green. Other text
        // is shown whole in the profile's colour, and an empty result keeps the default label. The
        // label points into result, so it is drawn before the next script call.
        if (result && result[0]) {
            label = result;
            if (stringCompareN(result, "E:", 2) == 0) {
                label = result + 2;
                color = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
            } else if (stringCompareN(result, "F:", 2) == 0) {
                label = result + 2;
                color = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
            }
        }
        Draw2D::setTint(color);
        Draw2D::text(font, truncated(screen), label, nullptr, HighestColorIndex);
    }
}

void DebugView::renderTextLines(const Point2I& offset, GFont* font) {
    Point2I pen = offset;
    for (S32 i = 0; i < LineCount; ++i) {
        Draw2D::setTint(mLineColors[i]);
        if (mLines[i][0]) {
            Draw2D::text(font, pen, mLines[i], nullptr, HighestColorIndex);
        }
        // The pen moves on for empty slots too, so each slot keeps its row: with a font height of
        // 14, slot 3 is always 42 pixels down.
        pen.y += S32(font->fontHeight);
    }
}

// ---- Script ---------------------------------------------------------------------------------

ConsoleMethod(DebugView, addLine, void, 5, 5, "(start, end, color)") {
    Point3F start, end;
    ColorF color;
    // The first argument that fails to parse is logged, and no segment is added.
    if (!readPoint(argv[2], &start)) {
        Con::logInfo("%s() - invalid start point.", argv[0]);
    } else if (!readPoint(argv[3], &end)) {
        Con::logInfo("%s() - invalid end point.", argv[0]);
    } else if (!readColor(argv[4], &color)) {
        Con::logInfo("%s() - invalid color.", argv[0]);
    } else {
        object->addLine(start, end, color);
    }
}

ConsoleMethod(DebugView, clearLines, void, 2, 2, "()") {
    object->clearLines();
}

ConsoleMethod(DebugView, setText, void, 4, 5, "(index, text [, color])") {
    ColorF color;
    // argc is tested first so that argv[4] is read only when it was given. A missing or unreadable
    // colour becomes the profile's font colour as it is at this moment.
    if (argc < 5 || !readColor(argv[4], &color)) {
        color = fontColorOf(object->getProfile());
    }
    object->setLineText(stringToInt(argv[2]), argv[3], color);
}

ConsoleMethod(DebugView, clearText, void, 2, 3, "([index])") {
    // Without an index, -1 asks clearLineText to empty all slots.
    object->clearLineText(argc > 2 ? stringToInt(argv[2]) : -1);
}
