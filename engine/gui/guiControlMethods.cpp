// GuiControl's script methods.
#include "gui/guiControl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "gui/guiCanvas.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

const char* pointText(const Point2I& point) {
    // Two 32-bit integers, a space and the terminator need at most 24 characters, well within 64.
    return Con::formatReturnText(64, "%d %d", point.x, point.y);
}

// "x y" integers from one text; missing values are 0.
Point2I parsePoint(const char* text) {
    // The zeros matter because sscanf writes only what it can read: "7" gives 7 0, and "1.5 2"
    // gives 1 0 since reading stops at the point.
    S32 x = 0;
    S32 y = 0;
    std::sscanf(text, "%d %d", &x, &y);
    return Point2I(x, y);
}

// x and y as floats, from one "x y" argument or from two.
void parseFloatPair(S32 argc, const char** argv, F32& x, F32& y) {
    x = 0.0f;
    y = 0.0f;
    // Script arguments start at argv[2], so argc 3 means a single "x y" text. Any other count
    // reads argv[3], so callers must limit argc to 3 or 4.
    if (argc == 3) {
        std::sscanf(argv[2], "%f %f", &x, &y);
    } else {
        x = stringToFloat(argv[2]);
        y = stringToFloat(argv[3]);
    }
}

S32 guiControlMethodsRoundAway(F32 value) {
    // The cast truncates toward zero, so the half takes the sign of the value: 2.5 gives 3 and
    // -2.5 gives -3.
    return S32(value < 0.0f ? value - 0.5f : value + 0.5f);
}

} // namespace

// The two numbers in each ConsoleMethod are the lowest and highest argc, which includes the two
// entries before the script's own arguments; 3, 3 therefore means exactly one argument.
ConsoleMethod(GuiControl, setValue, void, 3, 3, "") {
    object->setValue(argv[2]);
}

ConsoleMethod(GuiControl, getValue, const char*, 2, 2, "") {
    const char* value = object->getValue();
    // Script always receives a text, so a null value becomes an empty one.
    return value ? value : "";
}

ConsoleMethod(GuiControl, setActive, void, 3, 3, "") {
    object->setActive(stringToBool(argv[2]));
}

ConsoleMethod(GuiControl, isActive, bool, 2, 2, "") {
    return object->isActive();
}

ConsoleMethod(GuiControl, setVisible, void, 3, 3, "") {
    object->setVisible(stringToBool(argv[2]));
}

ConsoleMethod(GuiControl, makeFirstResponder, void, 3, 3, "") {
    object->makeFirstResponder(stringToBool(argv[2]));
}

ConsoleMethod(GuiControl, getFirstResponder, S32, 2, 2, "") {
    GuiControl* focus = object->getFirstResponder();
    // Zero tells the script that no control was found; getParent and getRoot below follow the same
    // convention.
    return focus ? S32(focus->getId()) : 0;
}

ConsoleMethod(GuiControl, isFirstResponder, bool, 2, 2, "") {
    return object->isFirstResponder();
}

ConsoleMethod(GuiControl, isVisible, bool, 2, 2, "") {
    return object->isVisible();
}

ConsoleMethod(GuiControl, isVisibleRecursive, bool, 2, 2, "") {
    // The walk starts at the control itself and goes up to the top, so a single hidden ancestor is
    // enough to return false.
    for (GuiControl* walk = object; walk; walk = walk->getParent()) {
        if (!walk->isVisible()) {
            return false;
        }
    }
    return true;
}

ConsoleMethod(GuiControl, isAwake, bool, 2, 2, "") {
    return object->isAwake();
}

ConsoleMethod(GuiControl, setProfile, void, 3, 3, "") {
    // The cast yields null both for an unknown name and for an object of another type; either way
    // the error is logged and the old profile stays.
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(argv[2]));
    if (!profile) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "GuiControl::setProfile: requested gui profile (%s) does not exist.",
                        argv[2]);
        return;
    }
    // Asleep and awake again around the change, as after an edit: the control holds one
    // reference, on the new profile.
    object->setProfile(profile);
    object->inspectPreApply();
    object->inspectPostApply();
}

// Takes two texts, "x y" and "width height", where resize takes separate numbers.
ConsoleMethod(GuiControl, reshape, void, 4, 4, "") {
    object->resize(parsePoint(argv[2]), parsePoint(argv[3]));
    // Without this, an older animation target would survive and prepareFrame would pull the
    // control back towards it.
    object->snapMotionToBounds();
}

ConsoleMethod(GuiControl, resize, void, 4, 6, "") {
    // Four numbers are position and extent; otherwise the first two are the extent and the
    // position is kept.
    if (argc == 6) {
        object->resize(Point2I(stringToInt(argv[2]), stringToInt(argv[3])),
                       Point2I(stringToInt(argv[4]), stringToInt(argv[5])));
    } else {
        object->resize(object->getPosition(), Point2I(stringToInt(argv[2]), stringToInt(argv[3])));
    }
    object->snapMotionToBounds();
}

ConsoleMethod(GuiControl, reposition, void, 3, 4, "") {
    F32 x = 0.0f;
    F32 y = 0.0f;
    parseFloatPair(argc, argv, x, y);
    // Fractions are rounded here, so 2.6 becomes 3, and only the position changes: the move skips
    // the notifications that resize makes. The snap afterwards makes the new place the animation
    // target too.
    object->movePositionQuiet(
        Point2I(guiControlMethodsRoundAway(x), guiControlMethodsRoundAway(y)));
    object->snapMotionToBounds();
}

ConsoleMethod(GuiControl, getPosition, const char*, 2, 2, "") {
    return pointText(object->getPosition());
}

ConsoleMethod(GuiControl, fitInParent, void, 2, 3, "") {
    // A negative value aligns to the top or left, a positive one to the bottom or right, and the
    // default 0 centres. The same holds for fitAroundParent.
    object->fitInParent(argc > 2 ? stringToInt(argv[2]) : 0);
}

ConsoleMethod(GuiControl, fitAroundParent, void, 2, 3, "") {
    object->fitAroundParent(argc > 2 ? stringToInt(argv[2]) : 0);
}

ConsoleMethod(GuiControl, getScreenPosition, const char*, 2, 2, "") {
    // The control's own origin, (0, 0) in its local coordinates, is converted to canvas
    // coordinates.
    return pointText(object->toCanvasPoint(Point2I(0, 0)));
}

ConsoleMethod(GuiControl, getExtent, const char*, 2, 2, "") {
    return pointText(object->getExtent());
}

ConsoleMethod(GuiControl, setTrgPosition, void, 3, 4, "") {
    F32 x = 0.0f;
    F32 y = 0.0f;
    parseFloatPair(argc, argv, x, y);
    // Fractions are cut off, not rounded as in reposition: 2.6 becomes 2. With a sluggishness of
    // zero or less the control moves at once; otherwise prepareFrame blends towards the target.
    object->setTrgPosition(Point2I(S32(x), S32(y)));
}

ConsoleMethod(GuiControl, setTrgExtent, void, 3, 4, "") {
    F32 x = 0.0f;
    F32 y = 0.0f;
    parseFloatPair(argc, argv, x, y);
    // The stored target is raised to the minimum extent, so getTrgExtent may return more than was
    // set here.
    object->setTrgExtent(Point2I(S32(x), S32(y)));
}

ConsoleMethod(GuiControl, getTrgPosition, const char*, 2, 2, "") {
    return pointText(object->getTrgPosition());
}

ConsoleMethod(GuiControl, getTrgExtent, const char*, 2, 2, "") {
    return pointText(object->getTrgExtent());
}

ConsoleMethod(GuiControl, setSluggishness, void, 3, 3, "") {
    // Positive values animate, zero jumps to the target, and a negative value makes the next step
    // discard a target not yet reached.
    object->setSluggishness(stringToFloat(argv[2]));
}

ConsoleMethod(GuiControl, getSluggishness, F32, 2, 2, "") {
    return object->getSluggishness();
}

ConsoleMethod(GuiControl, isAtRest, F32, 2, 2, "") {
    // The result is a number, 1 or 0. It turns 1 only when a frame step finds the target reached,
    // so it still reads 0 right after a target is set, even if the control has already jumped
    // there.
    return object->isAtRest() ? 1.0f : 0.0f;
}

ConsoleMethod(GuiControl, getMinExtent, const char*, 2, 2, "") {
    return pointText(object->getMinExtent());
}

ConsoleMethod(GuiControl, setAsDragControl, void, 3, 3, "") {
    // True hands over to the control's onDragSet; false clears the root's drag control and does
    // nothing when the control has no root.
    if (stringToBool(argv[2])) {
        object->onDragSet();
    } else if (GuiCanvas* root = object->getRoot()) {
        root->setDragControl(nullptr);
    }
}

ConsoleMethod(GuiControl, inspectPostApply, void, 2, 2, "") {
    object->inspectPostApply();
}

ConsoleMethod(GuiControl, getParent, S32, 2, 2, "") {
    GuiControl* parent = object->getParent();
    return parent ? S32(parent->getId()) : 0;
}

ConsoleMethod(GuiControl, getRoot, S32, 2, 2, "") {
    GuiCanvas* root = object->getRoot();
    return root ? S32(root->getId()) : 0;
}

ConsoleMethod(GuiControl, cursorInControl, bool, 2, 2, "") {
    return object->cursorInControl();
}

ConsoleMethod(GuiControl, pointInControl, bool, 3, 3, "") {
    // The point is one "x y" text, so a missing coordinate counts as 0.
    return object->pointInControl(parsePoint(argv[2]));
}

ConsoleMethod(GuiControl, getStringFromKeyCode, const char*, 3, 3, "") {
    return GuiControl::keyCodeName(U32(stringToInt(argv[2])));
}

ConsoleMethod(GuiControl, getStringFromModifier, const char*, 3, 3, "") {
    // The buffer is local to this call, so its text is formatted into the return text instead of
    // being returned directly. Both have 32 characters, so whatever fits in the first fits in the
    // second.
    char words[32];
    return Con::formatReturnText(32, "%s", GuiControl::modifierNames(U32(stringToInt(argv[2])),
                                                                     words, sizeof(words)));
}

ConsoleMethod(GuiControl, getStringFromModifierSideSpecific, const char*, 3, 3, "") {
    // Same scheme as getStringFromModifier, with both sizes doubled to 64; they should be changed
    // together.
    char words[64];
    return Con::formatReturnText(
        64, "%s",
        GuiControl::modifierNamesSideSpecific(U32(stringToInt(argv[2])), words, sizeof(words)));
}
