// GuiControl's fields, registration, waking and sleeping, the tree helpers and the bound
// script global.
#include "gui/guiControl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <cstring>

// Gives controls their script fields and takes them through registration, waking, sleeping and
// removal. awaken() and sleep() handle the children before the control itself, and onWake() and
// onSleep() keep the count on the profile in step with the awake flag. The walks that wake, put to
// sleep, prepare or message controls go over a snapshot of weak pointers, since a callback on the
// way may delete members. Coordinates and dirty regions are found by climbing the parents; without
// a canvas at the top, marking a region dirty does nothing.
IMPLEMENT_CONOBJECT(GuiControl);

namespace {

const EnumTable::Value HorizSizingValues[] = {
    {GuiControl::HorizResizeRight, "right"},
    {GuiControl::HorizResizeWidth, "width"},
    {GuiControl::HorizResizeLeft, "left"},
    {GuiControl::HorizResizeCenter, "center"},
    {GuiControl::HorizResizeRelative, "relative"},
    {GuiControl::HorizResizeRightRelative, "right relative"},
    {GuiControl::HorizResizeLeftRelative, "left relative"},
    {GuiControl::HorizResizeFloating, "floating"},
    {GuiControl::HorizResizeFit, "fit"},
};
// The count is written by hand and has to change together with the rows above.
const EnumTable HorizSizingTable = {9, HorizSizingValues};

const EnumTable::Value VertSizingValues[] = {
    {GuiControl::VertResizeBottom, "bottom"},
    {GuiControl::VertResizeHeight, "height"},
    {GuiControl::VertResizeTop, "top"},
    {GuiControl::VertResizeCenter, "center"},
    {GuiControl::VertResizeRelative, "relative"},
    {GuiControl::VertResizeBottomRelative, "bottom relative"},
    {GuiControl::VertResizeTopRelative, "top relative"},
    {GuiControl::VertResizeFloating, "floating"},
};
// One row fewer than the horizontal table, because "fit" has no vertical counterpart.
const EnumTable VertSizingTable = {8, VertSizingValues};

} // namespace

// The texts start as the interned empty text rather than null, and the motion rectangle repeats
// the default numbers of mBounds, so the two agree from the start.
GuiControl::GuiControl()
    : mClassName(gInternedEmpty), mSuperClassName(gInternedEmpty), mBounds(0, 0, 64, 64),
      mMinExtent(8, 2), mConsoleVariable(gInternedEmpty), mConsoleCommand(gInternedEmpty),
      mAltConsoleCommand(gInternedEmpty), mAcceleratorKey(gInternedEmpty),
      mTrgReachedCommand(gInternedEmpty), mFirstRenderCommand(gInternedEmpty),
      mTooltip(gInternedEmpty), mTrgPosition(UnsetTarget, UnsetTarget),
      mTrgExtent(UnsetTarget, UnsetTarget), mMotionBounds{0.0f, 0.0f, 64.0f, 64.0f} {}

GuiControl::~GuiControl() = default;

void GuiControl::registerFields() {
    typedef GuiControl C;
    Parent::registerFields();
    beginFieldGroup("Parent");
    declareScalarField("class", TypeString, Offset(mClassName, C), "Script Class of object.");
    declareScalarField("superclass", TypeString, Offset(mSuperClassName, C),
                       "Script SuperClass of object.");
    declareScalarField("profile", TypeGuiProfile, Offset(mProfile, C));
    declareField("horizSizing", TypeEnum, Offset(mHorizSizing, C), 1, &HorizSizingTable);
    declareField("vertSizing", TypeEnum, Offset(mVertSizing, C), 1, &VertSizingTable);
    // Position and extent are bound directly to mBounds, so writing these fields doesn't go
    // through resize(). onAdd() and inspectPostApply() bring the aspect ratio up to date
    // afterwards.
    declareScalarField("position", TypePoint2I, Offset(mBounds.point, C));
    declareScalarField("extent", TypePoint2I, Offset(mBounds.extent, C));
    declareScalarField("minExtent", TypePoint2I, Offset(mMinExtent, C));
    declareScalarField("sluggishness", TypeF32, Offset(mSluggishness, C));
    declareScalarField("visible", TypeBool, Offset(mVisible, C));
    declareScalarField("modal", TypeBool, Offset(mModal, C));
    declareScalarField("systemDragDrop", TypeBool, Offset(mSystemDragDrop, C));
    declareDeprecatedField("setFirstResponder");
    declareScalarField("variable", TypeString, Offset(mConsoleVariable, C));
    declareScalarField("command", TypeString, Offset(mConsoleCommand, C));
    declareScalarField("altCommand", TypeString, Offset(mAltConsoleCommand, C));
    declareScalarField("accelerator", TypeString, Offset(mAcceleratorKey, C));
    declareScalarField("trgReachedCommand", TypeString, Offset(mTrgReachedCommand, C));
    declareScalarField("firstRenderCommand", TypeString, Offset(mFirstRenderCommand, C));
    declareScalarField("tooltip", TypeCaseString, Offset(mTooltip, C));
    declareScalarField("canHilite", TypeBool, Offset(mCanHilite, C));
    declareScalarField("allowAutoFirstResponderUpdates", TypeBool,
                       Offset(mAllowAutoFirstResponderUpdates, C));
    endFieldGroup("Parent");
}

// ---- Registration -------------------------------------------------------------------------

void GuiControl::computeAspectRatio() {
    // Both sides are converted before dividing: 64 by 48 gives 1.333, where integer division would
    // give 1.
    mAspectRatio = F32(mBounds.extent.x) / F32(mBounds.extent.y);
}

bool GuiControl::onAdd() {
    computeAspectRatio();
    if (!Parent::onAdd()) {
        return false;
    }
    // The links have to exist before the onAdd callback below, because callIfDefined() looks
    // methods up through the namespace set here.
    setNamespace(mLinks.link(getClassRep()->className(), mSuperClassName, mClassName,
                             getObjectName()));
    if (SimGroup* parking = Sim::guiGroup()) {
        parking->addObject(this);
    }
    // Runs before the motion state is taken from mBounds, so a position or extent that the script
    // sets in onAdd is picked up by the snap.
    callIfDefined("onAdd", 1);
    snapMotionToBounds();
    return true;
}

void GuiControl::onRemove() {
    // The script callback comes before unlink(), while the class and superclass links still lead
    // to its method.
    callIfDefined("onRemove", 1);
    mLinks.unlink();
    releaseFirstResponder(true);
    Parent::onRemove();
}

void GuiControl::onGroupAdd() {
    // Entering the parking group isn't passed to the base class; onGroupRemove() leaves out the
    // matching exit, so the two stay balanced.
    if (getGroup() != Sim::guiGroup()) {
        Parent::onGroupAdd();
    }
}

void GuiControl::onGroupRemove(SimGroup* group) {
    if (group != Sim::guiGroup()) {
        Parent::onGroupRemove(group);
    }
}

void GuiControl::inspectPreApply() {
    if (mAwake) {
        // Sleeping gives back the count on the present profile before an edit can replace it, and
        // the wake in inspectPostApply() takes one on whatever profile is set by then. onSleep()
        // clears mAwake, so it is raised again as a note that the control was awake.
        onSleep();
        mAwake = true; // inspectPostApply wakes it again
    }
}

void GuiControl::inspectPostApply() {
    if (mAwake) {
        // onWake() turns away a control that is already awake, so the flag has to drop first.
        mAwake = false;
        onWake();
    }
    computeAspectRatio();
}

void GuiControl::addObject(SimObject* object) {
    GuiControl* child = dynamic_cast<GuiControl*>(object);
    // Objects that aren't controls are ignored here. The walks over members depend on that: they
    // use static_cast to GuiControl without a check.
    if (!child || child->getGroup() == this) {
        return;
    }
    Parent::addObject(child);
    // The group is tested again so that a child is woken only if it really ended up in this
    // control.
    if (mAwake && child->getGroup() == this) {
        child->awaken();
    }
}

void GuiControl::dropObject(SimObject* object) {
    GuiControl* child = dynamic_cast<GuiControl*>(object);
    if (mAwake && child && child->getGroup() == this) {
        // The child sleeps while it is still a member, because onSleep() climbs the parents to
        // release the focus and the mouse. After the removal that climb would no longer start from
        // this control.
        child->sleep();
    }
    Parent::dropObject(object);
}

// ---- Waking and sleeping ------------------------------------------------------------------

void GuiControl::awaken() {
    // Waking a child may delete it: walk weak pointers taken before the walk.
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        auto* child = static_cast<GuiControl*>(member.getObject());
        // The callbacks of a sibling woken earlier may have moved this child to another group or
        // woken it already.
        if (child && child->getGroup() == this && !child->mAwake) {
            child->awaken();
        }
    }
    // onWake() also returns false for a control that is awake, so without the first test such a
    // control would be reported as failed and deleted.
    if (!mAwake && !onWake()) {
        Con::logErrorIn(Con::LogSystem::General, "GuiControl::awaken: failed onWake for obj: %s",
                        getObjectName() ? getObjectName() : "");
        deleteSelf();
    }
}

void GuiControl::sleep() {
    if (!mAwake) {
        return;
    }
    // Children sleep first, so each of them still has an awake parent during its own onSleep().
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        auto* child = static_cast<GuiControl*>(member.getObject());
        if (child && child->mAwake) {
            child->sleep();
        }
    }
    onSleep();
}

// Builds a profile name from the class name up to "Ctrl": GuiConsoleTextCtrl looks for
// GuiConsoleTextProfile. A name without "Ctrl" is used whole, so GuiControl looks for
// GuiControlProfile. If that object doesn't exist or isn't a profile, GuiDefaultProfile is tried,
// and the result is null when that fails too.
GuiControlProfile* GuiControl::findDefaultProfile() const {
    const char* className = getClassRep()->className();
    const char* ctrl = std::strstr(className, "Ctrl");
    const U32 prefixLength = ctrl ? U32(ctrl - className) : U32(std::strlen(className));
    if (prefixLength > 0) {
        char name[256];
        formatBuffer(name, sizeof(name), "%.*sProfile", S32(prefixLength), className);
        if (auto* own = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name))) {
            return own;
        }
    }
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
}

bool GuiControl::onWake() {
    if (mAwake) {
        return false;
    }
    if (!mProfile) {
        mProfile = findDefaultProfile();
        if (!mProfile) {
            return false;
        }
    }
    // Raised before firstTabStop() below, which passes over controls that are asleep, and before
    // the callback, so that a script can't start a second wake from inside it.
    mAwake = true;
    GuiControl* parent = getParent();
    // A direct child of the canvas keeps its own layer; a deeper control copies its parent's at
    // this moment.
    if (parent && parent != getRoot()) {
        mLayer = parent->mLayer;
    }
    if (!mFirstResponder) {
        mFirstResponder = firstTabStop();
    }
    // This count is held until onSleep(); setProfile() moves it to the new profile if there is a
    // change in between.
    mProfile->incRefCount();
    callIfDefined("onWake", 1);
    return true;
}

void GuiControl::onSleep() {
    if (!mAwake) {
        return;
    }
    if (GuiControlProfile* profile = mProfile.getObject()) {
        profile->decRefCount();
    }
    releaseFirstResponder(true);
    releaseMouse();
    // The flag drops only after the callback, so the script still sees an awake control.
    callIfDefined("onSleep", 1);
    mAwake = false;
}

void GuiControl::preRender() {
    if (!mAwake) {
        return;
    }
    // The control prepares itself first, then its children run their whole pass, and frameUpdate()
    // comes last, when the children's updates for this frame are done.
    prepareFrame();
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        if (auto* child = static_cast<GuiControl*>(member.getObject())) {
            child->preRender();
        }
    }
    frameUpdate();
}

// ---- Tree, coordinates and dirty regions --------------------------------------------------

GuiControl* GuiControl::getParent() const {
    SimGroup* group = getGroup();
    // A group that isn't a control counts as no parent, which is where the climb in getRoot()
    // ends.
    return group && group->isClassGuiControl() ? static_cast<GuiControl*>(group) : nullptr;
}

GuiCanvas* GuiControl::getRoot() const {
    const GuiControl* top = this;
    while (GuiControl* parent = top->getParent()) {
        top = parent;
    }
    // The topmost control may be an ordinary one, in a tree that isn't attached to a canvas; the
    // result is then null and callers have to test for it.
    return top->isClassGuiCanvas() ? static_cast<GuiCanvas*>(const_cast<GuiControl*>(top))
                                   : nullptr;
}

// Adds up the positions from this control to the top, its own included. Local (5, 5) in a control
// at (10, 20), inside a parent at (100, 50) under a canvas at (0, 0), gives (115, 75).
Point2I GuiControl::toCanvasPoint(const Point2I& local) const {
    Point2I point = local;
    for (const GuiControl* walk = this; walk; walk = walk->getParent()) {
        point = point + walk->mBounds.point;
    }
    return point;
}

Point2I GuiControl::toLocalPoint(const Point2I& canvasPoint) const {
    Point2I point = canvasPoint;
    for (const GuiControl* walk = this; walk; walk = walk->getParent()) {
        point = point - walk->mBounds.point;
    }
    return point;
}

void GuiControl::markDirty() {
    markRegionDirty(Point2I(0, 0), mBounds.extent);
}

void GuiControl::markRegionDirty(const Point2I& point, const Point2I& extent) {
    if (GuiCanvas* root = getRoot()) {
        // The control's own position is part of its parent's coordinates.
        const GuiControl* parent = getParent();
        const Point2I origin = parent ? parent->toCanvasPoint(mBounds.point) : mBounds.point;
        root->addUpdateRegion(origin + point, extent);
    }
}

GuiControl* GuiControl::findFirstMatching(const std::function<bool(GuiControl*)>& predicate) {
    if (predicate(this)) {
        return this;
    }
    // This walk goes over the live member list, so the predicate must not add or remove controls.
    for (SimObject* member : *this) {
        if (GuiControl* found = static_cast<GuiControl*>(member)->findFirstMatching(predicate)) {
            return found;
        }
    }
    return nullptr;
}

void GuiControl::messageSiblings(S32 message) {
    GuiControl* parent = getParent();
    if (!parent) {
        return;
    }
    Vector<SimObjectPtr<SimObject>> siblings;
    parent->snapshotMembers(siblings);
    for (SimObjectPtr<SimObject>& member : siblings) {
        auto* sibling = static_cast<GuiControl*>(member.getObject());
        if (sibling && sibling != this) {
            sibling->onRadioGroupMessage(this, message);
        }
    }
}

// ---- Profile, visibility, activity --------------------------------------------------------

void GuiControl::setProfile(GuiControlProfile* profile) {
    if (profile == mProfile.getObject()) {
        return;
    }
    // Only an awake control holds a count, so a sleeping one just swaps the pointer. The old
    // profile must be released before mProfile changes, as it can't be reached afterwards.
    if (mAwake) {
        if (GuiControlProfile* old = mProfile.getObject()) {
            old->decRefCount();
        }
    }
    mProfile = profile;
    if (mAwake && profile) {
        profile->incRefCount();
    }
}

void GuiControl::setSizing(S32 horizontal, S32 vertical) {
    mHorizSizing = horizontal;
    mVertSizing = vertical;
}

void GuiControl::setVisible(bool visible) {
    mVisible = visible;
    // Needed for hiding as well as showing: the area the control gives up has to be redrawn.
    markDirty();
    if (!visible) {
        Vector<SimObjectPtr<SimObject>> children;
        snapshotMembers(children);
        for (SimObjectPtr<SimObject>& member : children) {
            if (auto* child = static_cast<GuiControl*>(member.getObject())) {
                child->releaseFirstResponder(true);
            }
        }
    }
    if (GuiControl* parent = getParent()) {
        // A change of visibility is reported like a change of size, which lets a container that
        // overrides onChildResized() lay out again.
        parent->onChildResized(this);
    }
}

void GuiControl::setActive(bool active) {
    mActive = active;
    if (!active) {
        releaseFirstResponder(true);
    }
    if (mVisible && mAwake) {
        markDirty();
    }
}

void GuiControl::scrollLineSteps(S32& rowHeight, S32& columnWidth) {
    rowHeight = 10;
    columnWidth = 30;
}

void GuiControl::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent&) {
    cursor = nullptr;
    showCursor = true;
}

void GuiControl::onDialogPush() {
    Con::executeObjectMethod(this, 1, "onDialogPush");
}

void GuiControl::onDialogPop() {
    Con::executeObjectMethod(this, 1, "onDialogPop");
}

// ---- Script helpers -----------------------------------------------------------------------

const char* GuiControl::callIfDefined(const char* method, S32 count, const char* a,
                                      const char* b, const char* c) {
    // Testing first keeps an undefined callback silent. The count passed on includes the method
    // name, so a call without arguments passes 1.
    if (!getNamespace() || !hasMethod(method)) {
        return "";
    }
    return Con::executeObjectMethod(this, count, method, a, b, c);
}

void GuiControl::evaluateWithThisControl(const char* text) {
    const Con::NumberText id{S32(getId())};
    // One global serves all controls, so a command that sets off another control's command finds
    // the value changed afterwards.
    Con::setVariableValue("$ThisControl", id.text);
    Con::evaluateScript(text, false, nullptr);
}

void GuiControl::setVariable(const char* value) {
    if (mConsoleVariable && *mConsoleVariable) {
        Con::setVariableValue(mConsoleVariable, value);
    }
}

void GuiControl::setIntVariable(S32 value) {
    const Con::NumberText text{S32(value)};
    setVariable(text.text);
}

void GuiControl::setFloatVariable(F32 value) {
    char text[64];
    // "%f" writes six decimals: 0.5 is stored as 0.500000.
    formatBuffer(text, sizeof(text), "%f", F64(value));
    setVariable(text);
}

const char* GuiControl::getVariable() {
    // Null here means that no global is bound, which a caller can tell from a bound global holding
    // empty text.
    if (!mConsoleVariable || !*mConsoleVariable) {
        return nullptr;
    }
    return Con::getVariableValue(mConsoleVariable);
}
