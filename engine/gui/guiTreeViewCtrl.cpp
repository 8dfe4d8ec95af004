// GuiTreeViewCtrl's items: the guarded accessors, the item table with its free list,
// inserting and removing, building the visible rows, the icon table, wake, sleep and the
// periodic rebuild.
#include "gui/guiTreeViewCtrl.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/simSet.h"
#include "core/log.h"
#include "dgl/gFont.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>

// Keeps a tree of linked items and flattens it into the rows the grid draws. Items are owned by
// mStore, found by id through mItems and recycled through a free list, so an id can later name a
// different item. Plain items come from insertItem and object items from open and
// addInspectorItem; buildVisibleTree then walks down from mRoot, fills mVisibleItems, sizes the
// grid and marks the selected rows. That walk also creates items for set members and frees items
// whose object is gone, so an item pointer may not survive a rebuild. While a root exists,
// frameUpdate repeats the walk periodically to follow changes in the objects.
IMPLEMENT_CONOBJECT(GuiTreeViewCtrl);

namespace {

constexpr U32 MaxIconNameLength = 255;

// Names of the default icon table, indices 0 to 29.
const char* const DefaultIconNames[] = {
    "common/ui/default",
    "common/ui/simgroup",
    "common/ui/simgroup_closed",
    "common/ui/simgroup_selected",
    "common/ui/simgroup_selected_closed",
    "common/ui/audio",
    "common/ui/camera",
    "common/ui/fxfoliage",
    "common/ui/fxlight",
    "common/ui/fxshapereplicator",
    "common/ui/fxsunlight",
    "common/ui/hidden",
    "common/ui/interior",
    "common/ui/lightning",
    "common/ui/shll_icon_passworded_hi",
    "common/ui/shll_icon_passworded",
    "common/ui/mission_area",
    "common/ui/particle",
    "common/ui/path",
    "common/ui/pathmarker",
    "common/ui/physical_area",
    "common/ui/precipitation",
    "common/ui/shape",
    "common/ui/sky",
    "common/ui/static_shape",
    "common/ui/sun",
    "common/ui/terrain",
    "common/ui/trigger",
    "common/ui/water",
    "common/ui/default",
};
// The numbers in ClassIcons and DefaultIcon (29) index this table, so inserting a name shifts the
// meaning of the numbers after it. The count must also stay within the 32 slots of mIconTable,
// which buildIconTable fills without a further check.
static_assert(sizeof(DefaultIconNames) / sizeof(DefaultIconNames[0]) == 30,
              "the default icon table has 30 names");

// A class matches by its exact name only; a derived class that is not listed gets DefaultIcon
// rather than its base's icon.
struct ClassIcon {
    const char* className;
    S32 icon;
};

// Class names compared with case; 2, 3 and 4 are chosen while drawing, 11 and 14 mark
// hidden and locked objects.
const ClassIcon ClassIcons[] = {
    {"SimGroup", 1},           {"SimSpace", 1},
    {"AudioEmitter", 5},       {"Camera", 6},
    {"fxFoliageReplicator", 7}, {"fxLight", 8},
    {"fxShapeReplicator", 9},  {"fxSunLight", 10},
    {"Interior", 12},          {"InteriorInstance", 12},
    {"Lightning", 13},         {"MissionArea", 16},
    {"ParticleEmitter", 17},   {"ParticleEmitterNode", 17},
    {"Path", 18},              {"PathMarker", 19},
    {"Marker", 19},            {"PhysicalZone", 20},
    {"Precipitation", 21},     {"Item", 22},
    {"Sky", 23},               {"TSStatic", 24},
    {"Sun", 25},               {"Terrain", 26},
    {"TerrainBlock", 26},      {"Trigger", 27},
    {"Water", 28},             {"WaterBlock", 28},
};

// A null object gives null, which isParent relies on when the item's object is gone.
SimSet* asSet(SimObject* object) {
    return dynamic_cast<SimSet*>(object);
}

// Whether the item or any of its descendants shows the object.
bool subtreeShows(const GuiTreeViewCtrl::Item* item, const SimObject* object) {
    // The search starts at the children: the item's own object is not compared.
    for (const GuiTreeViewCtrl::Item* child = item->child; child; child = child->next) {
        if (child->object.getObject() == object || subtreeShows(child, object)) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- Items ---------------------------------------------------------------------------------

bool GuiTreeViewCtrl::Item::isParent() const {
    // Real children settle the question first. ForceItemParent covers an item that has none yet,
    // such as a collapsed set whose members have not been turned into items.
    if (child) {
        return true;
    }
    if (!(state & ForceItemParent)) {
        return false;
    }
    if (!isInspectorData()) {
        return true;
    }
    // A set item shows as a parent only while its set has members, so an emptied set loses its
    // expander although the flag stays on.
    SimSet* set = asSet(object.getObject());
    return set && !set->empty();
}

// For an object item the state lives on the object, so it outlasts the item and is shared by any
// other tree showing that object. An item whose object is gone counts as collapsed.
bool GuiTreeViewCtrl::Item::isExpanded() const {
    if (!isInspectorData()) {
        return (state & Expanded) != 0;
    }
    SimObject* shown = object.getObject();
    return shown && shown->isExpanded();
}

void GuiTreeViewCtrl::Item::setExpanded(bool expanded) {
    if (!isInspectorData()) {
        setState(Expanded, expanded);
    } else if (SimObject* shown = object.getObject()) {
        shown->setExpanded(expanded);
    }
}

S32 GuiTreeViewCtrl::Item::reportedId() const {
    SimObject* shown = shownObject();
    return shown ? S32(shown->getId()) : id;
}

std::string GuiTreeViewCtrl::Item::getDisplayText() const {
    if (!isInspectorData()) {
        return text;
    }
    SimObject* shown = object.getObject();
    if (!shown) {
        return std::string();
    }
    char buffer[512];
    const char* className = shown->getClassRep()->className();
    const char* name = shown->getObjectName();
    const char* internal = shown->getInternalNameText();
    // The object name wins over the internal name. An object 12 of class Sun reads "12: Sun -
    // noon" with the name noon, "12: Sun [noon]" with only that internal name, and "12: Sun" with
    // neither.
    if (name && *name) {
        formatBuffer(buffer, sizeof(buffer), "%d: %s - %s", S32(shown->getId()), className, name);
    } else if (internal && *internal) {
        formatBuffer(buffer, sizeof(buffer), "%d: %s [%s]", S32(shown->getId()), className,
                     internal);
    } else {
        formatBuffer(buffer, sizeof(buffer), "%d: %s", S32(shown->getId()), className);
    }
    return buffer;
}

// The width is cached here because buildItem reads it for every row it lays out. Without a profile
// the old width stays; with a profile but no font it becomes 0.
void GuiTreeViewCtrl::Item::updateTextWidth() {
    GuiControlProfile* look = profile.getObject();
    if (!look) {
        return;
    }
    GFont* font = look->getFont();
    textWidth = font ? S32(font->widthOf(getDisplayText().c_str())) : 0;
}

void GuiTreeViewCtrl::Item::setText(const char* newText) {
    if (isInspectorData()) {
        Con::logError("Tried to set text for item %d, which is InspectorData!", id);
        return;
    }
    text = newText ? newText : "";
    updateTextWidth();
}

void GuiTreeViewCtrl::Item::setValue(const char* newValue) {
    if (isInspectorData()) {
        Con::logError("Tried to set value for item %d, which is InspectorData!", id);
        return;
    }
    value = newValue ? newValue : "";
    updateTextWidth();
}

void GuiTreeViewCtrl::Item::setNormalImage(S32 image) {
    if (isInspectorData()) {
        Con::logError("Tried to set normal image %d for item %d, which is InspectorData!", image,
                      id);
        return;
    }
    // Only the low eight bits are kept, so -1 is stored as 255 and 256 as 0.
    normalImage = U8(image);
}

void GuiTreeViewCtrl::Item::setExpandedImage(S32 image) {
    if (isInspectorData()) {
        Con::logError("Tried to set expanded image %d for item %d, which is InspectorData!",
                      image, id);
        return;
    }
    expandedImage = U8(image);
}

// Null is accepted: the item then has an empty text, and the next walk that reaches it frees it.
void GuiTreeViewCtrl::Item::setObject(SimObject* newObject) {
    if (!isInspectorData()) {
        Con::logError("Tried to set the object for item %d, which is not InspectorData!", id);
        return;
    }
    object = newObject;
    updateTextWidth();
}

S32 GuiTreeViewCtrl::Item::getNormalImage() const {
    if (isInspectorData()) {
        Con::logError("Tried to get the normal image for item %d, which is InspectorData!", id);
        return 0;
    }
    return normalImage;
}

S32 GuiTreeViewCtrl::Item::getExpandedImage() const {
    if (isInspectorData()) {
        Con::logError("Tried to get the expanded image for item %d, which is InspectorData!",
                      id);
        return 0;
    }
    return expandedImage;
}

const char* GuiTreeViewCtrl::Item::getText() const {
    if (isInspectorData()) {
        Con::logError("Tried to get the text for item %d, which is InspectorData!", id);
        // Null marks the wrong kind of item, while a plain item without text gives "", so callers
        // must test the pointer before using it as a string.
        return nullptr;
    }
    return text.c_str();
}

const char* GuiTreeViewCtrl::Item::getValue() const {
    if (isInspectorData()) {
        Con::logError("Tried to get the value for item %d, which is InspectorData!", id);
        return nullptr;
    }
    return value.c_str();
}

SimObject* GuiTreeViewCtrl::Item::getObject() const {
    if (!isInspectorData()) {
        Con::logError("Tried to get the object for item %d, which is not InspectorData!", id);
        return nullptr;
    }
    return object.getObject();
}

// ---- The control ---------------------------------------------------------------------------

GuiTreeViewCtrl::GuiTreeViewCtrl() {
    // One column and no rows; buildVisibleTree later sets the row count from mVisibleItems.
    mSize.set(1, 0);
}

GuiTreeViewCtrl::~GuiTreeViewCtrl() {
    destroyTree();
}

void GuiTreeViewCtrl::registerFields() {
    typedef GuiTreeViewCtrl C;
    Parent::registerFields();
    beginFieldGroup("TreeView");
    declareScalarField("tabSize", TypeS32, Offset(mTabSize, C));
    declareScalarField("textOffset", TypeS32, Offset(mTextOffset, C));
    declareScalarField("fullRowSelect", TypeBool, Offset(mFullRowSelect, C));
    declareScalarField("itemHeight", TypeS32, Offset(mItemHeight, C));
    declareScalarField("destroyTreeOnSleep", TypeBool, Offset(mDestroyOnSleep, C));
    declareScalarField("MouseDragging", TypeBool, Offset(mSupportMouseDragging, C));
    declareScalarField("MultipleSelections", TypeBool, Offset(mMultipleSelections, C));
    declareScalarField("DeleteObjectAllowed", TypeBool, Offset(mDeleteObjectAllowed, C));
    declareScalarField("DragToItemAllowed", TypeBool, Offset(mDragToItemAllowed, C));
    endFieldGroup("TreeView");
}

void GuiTreeViewCtrl::defineIcons() {
    if (!stringToBool(Con::executeObjectMethod(this, 1, "onDefineIcons"))) {
        setDefaultIcons();
    }
}

bool GuiTreeViewCtrl::onWake() {
    // A zero from splitBitmapArray makes the wake fail, so the row height below can read
    // bitmapArrayRects[0].
    if (!Parent::onWake() || getProfile()->splitBitmapArray() == 0) {
        return false;
    }
    // The tree is emptied before the script's onWake runs, since the callback may insert items
    // that a later destroyTree would throw away.
    if (mDestroyOnSleep) {
        destroyTree();
        Con::executeObjectMethod(this, 1, "onWake");
        defineIcons();
    }
    GuiControlProfile* profile = getProfile();
    if (profile->autoSizeHeight) {
        GFont* font = getFont();
        const S32 fontHeight = font ? S32(font->fontHeight) : 0;
        // The row fits the taller of the two: a font height of 14 and a first bitmap 20 high give
        // rows of 20. This replaces the itemHeight field's value.
        mItemHeight = std::max(fontHeight, profile->bitmapArrayRects[0].extent.y);
    }
    return true;
}

void GuiTreeViewCtrl::onSleep() {
    Parent::onSleep();
    if (mDestroyOnSleep) {
        destroyTree();
    }
}

void GuiTreeViewCtrl::frameUpdate() {
    if (!mRoot) {
        return;
    }
    // The counter is raised before the test, so with a FramePeriod of 30 the rebuild comes on the
    // 31st call and the count starts over.
    if (++mFrameCount > FramePeriod) {
        buildVisibleTree(false);
        mFrameCount = 0;
    }
}

// ---- Item store ----------------------------------------------------------------------------

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::getItem(S32 id) const {
    // Ids start at 1 and sit at index id - 1, which leaves 0 free to mean no item or the root
    // level. A freed slot inside the range also gives null.
    if (id < 1 || id > S32(mItems.size())) {
        return nullptr;
    }
    return mItems[U32(id - 1)];
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::newItem(S32 icon) {
    Item* item = mFreeList;
    if (item) {
        mFreeList = item->next;
        // A recycled item keeps its old id, so it goes back into the slot that freeItem set to
        // null.
        mItems[U32(item->id - 1)] = item;
    } else {
        // Freed slots are used up first, so this limit is met only when all 32767 ids are live; a
        // higher id would not fit the signed 16-bit field.
        if (S32(mItems.size()) >= MaxItems) {
            return nullptr;
        }
        mStore.pushBack(std::make_unique<Item>());
        item = mStore.last().get();
        mItems.pushBack(item);
        // The size is read after the push, so the first item gets id 1.
        item->id = S16(mItems.size());
    }
    item->parent = item->child = item->next = item->previous = nullptr;
    item->state = 0;
    item->tabLevel = 0;
    // Icon 0 stands for no choice here and is replaced by DefaultIcon, so 0 cannot be asked for
    // through this argument.
    item->icon = icon ? icon : DefaultIcon;
    item->textWidth = 0;
    item->profile = getProfile();
    ++mItemCount;
    return item;
}

// Clears the item out of the pointer lists before it can be recycled. The ids in mSelected are
// left alone, so a selected object is marked again when a new item shows it.
void GuiTreeViewCtrl::removeFromLists(Item* item) {
    eraseFirst(mSelectedItems, item);
    eraseFirst(mVisibleItems, item);
}

void GuiTreeViewCtrl::freeItem(Item* item, bool deleteObject) {
    if (item->isInspectorData()) {
        SimObject* shown = item->object.getObject();
        // The link is dropped before the object is deleted, so code run by the deletion no longer
        // reaches the object through this item.
        item->object = nullptr;
        if (deleteObject && shown && shown->isProperlyAdded()) {
            shown->deleteSelf();
        }
    } else {
        item->text.clear();
        item->value.clear();
    }
    unlinkItem(item);
    // The children must already be freed or moved, as removeAllChildren does; otherwise they would
    // keep a parent pointer to a recycled item.
    item->child = nullptr;
    removeFromLists(item);
    mItems[U32(item->id - 1)] = nullptr;
    // The free list runs through next, so this has to follow unlinkItem, which both needs the old
    // next and clears it.
    item->next = mFreeList;
    mFreeList = item;
    --mItemCount;
}

void GuiTreeViewCtrl::destroyTree() {
    // This destroys the items themselves, so the slots, the free list, the root and both item
    // lists must be emptied with it or they would dangle. The objects shown are not deleted, and
    // new ids start at 1 again.
    mStore.clear();
    mItems.clear();
    mFreeList = nullptr;
    mRoot = nullptr;
    mItemCount = 0;
    mVisibleItems.clear();
    mSelectedItems.clear();
    // The selected ids stay: an id may name an object that a later open shows.
    mSelectedItem = 0;
    mInstantGroup = 0;
}

void GuiTreeViewCtrl::appendChild(Item* parent, Item* item) {
    Item* last = parent ? parent->child : mRoot;
    while (last && last->next) {
        last = last->next;
    }
    // The item's own child link is not touched, so an item moved here brings its whole subtree
    // along.
    item->parent = parent;
    item->previous = last;
    item->next = nullptr;
    if (last) {
        last->next = item;
    } else if (parent) {
        parent->child = item;
    } else {
        mRoot = item;
    }
}

void GuiTreeViewCtrl::unlinkItem(Item* item) {
    if (item->previous) {
        item->previous->next = item->next;
    }
    if (item->next) {
        item->next->previous = item->previous;
    }
    // A first child hands its place to its next sibling, and a first root does the same below.
    // Both steps read item->next, so the links are cleared last.
    if (item->parent && item->parent->child == item) {
        item->parent->child = item->next;
    }
    if (mRoot == item) {
        mRoot = item->next;
    }
    item->parent = item->previous = item->next = nullptr;
}

S32 GuiTreeViewCtrl::iconOfClass(const char* className) {
    if (!className || !*className) {
        return DefaultIcon;
    }
    for (const ClassIcon& entry : ClassIcons) {
        if (std::strcmp(entry.className, className) == 0) {
            return entry.icon;
        }
    }
    return DefaultIcon;
}

S32 GuiTreeViewCtrl::insertItem(S32 parentId, const char* text, const char* value,
                                const char* iconClass, S32 normalImage, S32 expandedImage) {
    if (parentId < 0 || parentId > S32(mItems.size())) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::insertItem: invalid parent id!");
        return 0;
    }
    Item* parent = getItem(parentId);
    // getItem gives null for 0 as well as for a freed slot, so only a nonzero id with no item is
    // an error; 0 inserts at the root level.
    if (parentId != 0 && !parent) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::insertItem: parent item invalid!");
        return 0;
    }
    Item* item = newItem(iconOfClass(iconClass));
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::insertItem: could not createItem");
        return 0;
    }
    item->text = text ? text : "";
    item->value = value ? value : "";
    item->normalImage = U8(normalImage);
    item->expandedImage = U8(expandedImage);
    item->updateTextWidth();
    appendChild(parent, item);
    // Under a collapsed parent no row changes, so the rebuild is skipped unless an earlier change
    // already asked for one.
    if (!parent || parent->isExpanded()) {
        mFlags |= RebuildVisible;
    }
    if (mFlags & RebuildVisible) {
        buildVisibleTree(false);
    }
    return item->id;
}

void GuiTreeViewCtrl::removeAllChildren(Item* item, bool deleteObjects) {
    // Without recursion, so that a chain of any depth frees: each step frees the deepest
    // first descendant and goes on from its parent.
    Item* cursor = item;
    // freeItem unlinks the cursor, which makes its next sibling the parent's first child, so each
    // round makes progress. With A holding B and C, the order is B, C, then A; the cursor never
    // climbs above the item passed in.
    while (item->child) {
        while (cursor->child) {
            cursor = cursor->child;
        }
        Item* parent = cursor->parent;
        freeItem(cursor, deleteObjects);
        cursor = parent;
    }
}

bool GuiTreeViewCtrl::removeItem(S32 id) {
    if (id == 0) {
        destroyTree();
        return true;
    }
    Item* item = getItem(id);
    if (!item) {
        return false;
    }
    // Both calls use the default deleteObject, so removing an object item also deletes the objects
    // shown by it and its descendants. Id 0 above drops only the items.
    removeAllChildren(item);
    freeItem(item);
    buildVisibleTree(false);
    return true;
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::addInspectorItem(Item* parent, SimObject* object) {
    Item* item = newItem(iconOfClass(object->getClassRep()->className()));
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::addInspectorItem: could not createItem");
        return nullptr;
    }
    // InspectorData must be set before setObject, which refuses a plain item. A set also gets
    // ForceItemParent, which makes the walk call onVirtualParent for it.
    item->state = U32(Item::InspectorData) | (asSet(object) ? U32(Item::ForceItemParent) : 0u);
    item->setObject(object);
    if (parent) {
        appendChild(parent, item);
        if (parent->isExpanded()) {
            mFlags |= RebuildVisible;
        }
    } else {
        // A new root goes in front of the existing ones, unlike the plain roots that appendChild
        // puts at the end.
        item->next = mRoot;
        if (mRoot) {
            mRoot->previous = item;
        }
        mRoot = item;
        mFlags |= RebuildVisible;
    }
    // When onVirtualParent adds members during a walk, this call returns at once and the running
    // walk reaches the new children itself.
    buildVisibleTree(false);
    return item;
}

void GuiTreeViewCtrl::open(SimSet* set, bool okToEdit) {
    destroyTree();
    mFlags = okToEdit ? (mFlags | IsEditable) : (mFlags & ~IsEditable);
    defineIcons();
    // Only the set gets an item here; its members follow during a walk once the set is expanded. A
    // null set leaves the tree empty.
    if (set) {
        addInspectorItem(nullptr, set);
    }
}

// ---- Building the rows ---------------------------------------------------------------------

bool GuiTreeViewCtrl::onVirtualParent(Item* item, bool force) {
    if (!item->isInspectorData()) {
        return true;
    }
    SimObject* shown = item->object.getObject();
    if (!shown) {
        // Its members may belong to other groups: only the items go.
        removeAllChildren(item, false);
        freeItem(item, false);
        // False tells buildItem that the item has been freed and must not be touched again.
        return false;
    }
    SimSet* set = asSet(shown);
    // Members become items only when the set is expanded or the walk is forced, so a large
    // collapsed set costs a single item.
    if (!set || set->empty() || !(force || item->isExpanded())) {
        return true;
    }
    Vector<SimObjectPtr<SimObject>> members;
    // The loop runs over a copy of the member list, so changes to the set while items are added do
    // not disturb it; entries that have become null are skipped.
    set->snapshotMembers(members);
    for (const SimObjectPtr<SimObject>& member : members) {
        // An object already shown at any depth below gets no second item, which lets each rebuild
        // add only new members: with two of three shown, one item is added.
        if (member && !subtreeShows(item, member)) {
            addInspectorItem(item, member);
        }
    }
    return true;
}

void GuiTreeViewCtrl::buildItem(Item* item, U32 level, bool force) {
    // An inactive or hidden control gets no rows, though its items stay in the tree.
    if (!mActive || !mVisible || !getProfile()) {
        return;
    }
    // This also catches items that are not sets: they lack ForceItemParent, so onVirtualParent is
    // not called for them.
    if (item->isInspectorData() && !item->object) {
        removeAllChildren(item, false);
        freeItem(item, false);
        return;
    }
    // This comes before the item is listed because it can free the item, and before the child loop
    // because it can add children.
    if ((item->state & Item::ForceItemParent) && !onVirtualParent(item, force)) {
        return;
    }
    item->tabLevel = U16(level);
    mVisibleItems.pushBack(item);
    if (getFont()) {
        GuiControlProfile* profile = getProfile();
        const S32 levels = S32(level) + 1;
        // At level 1 with tabs of 16, rows of 20 and a text 50 wide, this gives 50 + 2 * 16 + 2 *
        // 20 = 122, to which the width of the first bitmap is added.
        S32 width = item->textWidth + levels * mTabSize + levels * mItemHeight;
        if (!profile->bitmapArrayRects.empty()) {
            width += profile->bitmapArrayRects[0].extent.x;
        }
        mMaxWidth = std::max(mMaxWidth, width);
    }
    // A forced walk lists children of collapsed items too, without changing their expanded state.
    if (!item->isExpanded() && !force) {
        return;
    }
    for (Item* child = item->child; child;) {
        Item* next = child->next; // the visit may free the child
        buildItem(child, level + 1, force);
        child = next;
    }
}

void GuiTreeViewCtrl::syncSelection() {
    for (Item* item : mVisibleItems) {
        if (mSelectedItems.contains(item)) {
            continue;
        }
        SimObject* shown = item->shownObject();
        // A selected id may be an item's or an object's, so both are tried. This is how an object
        // selected earlier gets its mark back when its row first appears or the tree is opened
        // again.
        if (mSelected.contains(item->id) || (shown && mSelected.contains(S32(shown->getId())))) {
            item->setState(Item::Selected, true);
            mSelectedItems.insertAt(0, item);
        }
    }
}

void GuiTreeViewCtrl::buildVisibleTree(bool force) {
    // addInspectorItem calls this function from inside the walk; without the guard the nested call
    // would clear the half-filled row list.
    if (mFlags & BuildingVisTree) {
        return;
    }
    mFlags |= BuildingVisTree;
    mFlags &= ~RebuildVisible;
    mMaxWidth = 0;
    mVisibleItems.clear();
    for (Item* item = mRoot; item;) {
        // The next root is read first because buildItem may free this one and clear its links.
        Item* next = item->next;
        buildItem(item, 0, force);
        item = next;
    }
    mCellSize.set(mMaxWidth + 1, mItemHeight);
    setSize(Point2I(1, S32(mVisibleItems.size())));
    // Runs after the walk because it looks for selected items among the finished rows.
    syncSelection();
    mFlags &= ~BuildingVisTree;
}

// ---- Icons ---------------------------------------------------------------------------------

void GuiTreeViewCtrl::buildIconTable(const char* list) {
    if (!list || !*list) {
        // The default list fills slots 0 to 29; the two slots after it keep what they held.
        for (U32 i = 0; i < sizeof(DefaultIconNames) / sizeof(DefaultIconNames[0]); ++i) {
            mIconTable[i] = TextureHandle(DefaultIconNames[i], KindBitmap);
        }
        return;
    }
    const char* end = std::strchr(list, '\t');
    // Only the text before the first tab is used as the list; anything after it is ignored.
    const std::string names(list, end ? size_t(end - list) : std::strlen(list));
    size_t start = 0;
    // Using <= keeps an empty last name, so "a:" fills slot 0 and clears slot 1. For "a:b" the
    // start moves from 0 to 2 to 4, past the length of 3, and the loop ends after two slots; later
    // slots keep their icons.
    for (U32 slot = 0; slot < IconCount && start <= names.size(); ++slot) {
        size_t colon = names.find(':', start);
        if (colon == std::string::npos) {
            colon = names.size();
        }
        // A longer name is cut to 255 characters, but the next name still starts after the colon,
        // so the cut does not shift the slots.
        const std::string name = names.substr(start, std::min<size_t>(colon - start,
                                                                       MaxIconNameLength));
        mIconTable[slot] = name.empty() ? TextureHandle() : TextureHandle(name.c_str(), KindBitmap);
        start = colon + 1;
    }
}
