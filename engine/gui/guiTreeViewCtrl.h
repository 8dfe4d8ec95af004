// GuiTreeViewCtrl: a tree of items, one visible item per row of a one-column GuiArrayCtrl
// grid, with expanders, connector lines and icons. Plain items carry a text, a value and two
// image numbers given by script; InspectorData items each stand for one SimObject, so that a
// tree opened on a SimSet shows the set and, on demand, its members.
//
// Files: guiTreeViewCtrl.cpp (item store, building the rows, icons, life),
// guiTreeViewSelection.cpp (expansion, scrolling, selection, moves among siblings),
// guiTreeViewMethods.cpp (script methods), guiTreeViewRender.cpp (hit test, rows, drop
// marker), guiTreeViewInput.cpp (mouse, keys, drag-and-drop re-parenting).
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "gui/guiArrayCtrl.h"

#include <memory>
#include <string>

class SimSet;

class GuiTreeViewCtrl : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(GuiTreeViewCtrl, GuiArrayCtrl);
    static void registerFields();

    static constexpr U32 IconCount = 32;
    // Ids are signed 16-bit numbers; freed slots count.
    static constexpr S32 MaxItems = 32767;
    // The icon of an item whose class has none of its own.
    static constexpr S32 DefaultIcon = 29;

    struct Item {
        enum State : U32 {
            Selected = 0x01,
            Expanded = 0x02, // plain items; an InspectorData item keeps it on its object
            MouseOverBmp = 0x08,
            MouseOverText = 0x10,
            InspectorData = 0x20,
            ForceItemParent = 0x40,
        };

        U32 state = 0;
        SimObjectPtr<GuiControlProfile> profile;
        S16 id = 0;
        U16 tabLevel = 0;
        Item* parent = nullptr;
        Item* child = nullptr;
        Item* next = nullptr;
        Item* previous = nullptr;
        S32 icon = 0;
        S32 textWidth = 0;
        U8 normalImage = 0;
        U8 expandedImage = 0;
        std::string text;
        std::string value;
        SimObjectPtr<SimObject> object;

        bool isInspectorData() const { return (state & InspectorData) != 0; }
        bool isSelected() const { return (state & Selected) != 0; }
        void setState(U32 flags, bool on) { state = on ? (state | flags) : (state & ~flags); }
        bool isParent() const;
        bool isExpanded() const;
        void setExpanded(bool expanded);
        // The object of an InspectorData item, null when gone.
        SimObject* shownObject() const { return isInspectorData() ? object.getObject() : nullptr; }
        // The id the callbacks report: the object's for an InspectorData item with one.
        S32 reportedId() const;
        std::string getDisplayText() const;
        void updateTextWidth();

        // Guarded accessors: the wrong kind of item logs an error and changes nothing.
        void setText(const char* newText);
        void setValue(const char* newValue);
        void setNormalImage(S32 image);
        void setExpandedImage(S32 image);
        void setObject(SimObject* newObject);
        S32 getNormalImage() const;
        S32 getExpandedImage() const;
        const char* getText() const;
        const char* getValue() const;
        SimObject* getObject() const;
    };

    GuiTreeViewCtrl();
    ~GuiTreeViewCtrl() override;

    // Hit flags of a point (hitTest).
    enum HitFlag : U32 {
        OnIndent = 0x1,
        OnImage = 0x2,
        OnText = 0x4,
        OnRow = 0x8,
    };
    // Where a dragged selection lands relative to the target row.
    enum class DropPosition : U8 {
        Onto = 0,
        Above = 1,
        Below = 2,
    };
    // Rectangles of the profile's bitmap array.
    enum BitmapIndex : U32 {
        BmpFirstLeaf = 1, // leaf, last of its siblings
        BmpLeaf = 2,      // leaf with a next sibling
        BmpExpanded = 3,  // 3..6 for an expanded parent
        BmpCollapsed = 7, // 7..10 for a collapsed parent
        BmpLine = 11,
        BmpMouseOver = 12,
    };

    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override;

    // ---- Drawing and input (guiTreeViewRender.cpp, guiTreeViewInput.cpp) ----
    void render(const Point2I& offset, const RectI& updateRect) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;

    using GuiArrayCtrl::hitTest;
    // The item on the row under a canvas point and the hit flags; false off a visible row.
    bool hitTest(const Point2I& canvasPoint, Item*& item, U32& flags) const;
    // The bitmap-array index of the item's connector or expander.
    static U32 connectorIndex(const Item* item);
    DropPosition getDropPosition() const { return mDropPosition; }
    bool isDragging() const { return mDragging; }

    // ---- Operations added here, in their fixed order ----
    // False skips the item while the rows are built.
    virtual bool onVirtualParent(Item* item, bool force);
    virtual bool onVirtualExpand(Item* item) { return true; }
    virtual bool onVirtualCollapse(Item* item) { return true; }
    virtual void onItemSelected(Item* item);

    // ---- Item store ----
    // Null for an id outside the table or of a freed slot.
    Item* getItem(S32 id) const;
    // Null when the table is full.
    Item* newItem(S32 icon);
    // Deletes the object of an InspectorData item when deleteObject is set.
    void freeItem(Item* item, bool deleteObject = true);
    // Frees every item without deleting objects; the selected ids are kept.
    void destroyTree();
    // The new item's id, or 0.
    S32 insertItem(S32 parentId, const char* text, const char* value, const char* iconClass,
                   S32 normalImage, S32 expandedImage);
    // Id 0 empties the tree.
    bool removeItem(S32 id);
    // The item's descendants, deepest first; the item itself stays.
    void removeAllChildren(Item* item, bool deleteObjects = true);
    Item* addInspectorItem(Item* parent, SimObject* object);
    void buildVisibleTree(bool force);
    void open(SimSet* set, bool okToEdit);
    // Loads the icon table from names separated by ':'; null or "" loads the default list.
    void buildIconTable(const char* list);
    static S32 iconOfClass(const char* className);

    // ---- Expansion, scrolling and order (guiTreeViewSelection.cpp) ----
    bool setItemExpanded(S32 id, bool expand);
    bool scrollVisible(Item* item);
    bool moveItemUp(S32 id);
    bool moveItemDown(S32 id);
    void expandAllChildren(Item* item);

    // ---- Selection (guiTreeViewSelection.cpp) ----
    void addSelection(S32 id);
    void removeSelection(S32 id);
    bool setItemSelected(S32 id, bool select);
    void clearSelection();
    void deleteSelection();
    void lockSelection(bool lock);
    // The first InspectorData item, in id order, whose object has the id.
    Item* findItemByObjectId(S32 objectId) const;
    // The item with the id, else the InspectorData item showing the object with that id;
    // skipGone passes over an item by id whose object is gone.
    Item* findItemOrObject(S32 id, bool skipGone) const;
    Item* findItemByName(const char* text) const;
    // The texts from the root down, joined by the delimiter; "" on failure.
    const char* getTextToRoot(S32 id, const char* delimiter) const;
    // The selected ids as "%d " each, into the buffer.
    void writeSelectedIdList(char* buffer, U32 size) const;

    // ---- State ----
    Item* getFirstRootItem() const { return mRoot; }
    S32 getItemCount() const { return mItemCount; }
    // Slots of the item table, freed ones included.
    S32 getItemTableSize() const { return S32(mItems.size()); }
    S32 getSelectedItemId() const { return mSelectedItem; }
    U32 getSelectedItemsCount() const { return mSelectedItems.size(); }
    const Vector<Item*>& visibleItems() const { return mVisibleItems; }
    const Vector<Item*>& selectedItems() const { return mSelectedItems; }
    const Vector<S32>& selectedIds() const { return mSelected; }
    S32 getInstantGroup() const { return mInstantGroup; }
    bool isEditable() const { return (mFlags & IsEditable) != 0; }
    const TextureHandle& iconTexture(U32 index) const { return mIconTable[index]; }
    S32 getItemHeight() const { return mItemHeight; }
    S32 getMaxWidth() const { return mMaxWidth; }

protected:
    enum TreeFlag : U32 {
        RebuildVisible = 0x1,
        IsEditable = 0x4,
        ShowTreeLines = 0x8,
        BuildingVisTree = 0x10,
    };
    static constexpr S32 FramePeriod = 30;

    void buildItem(Item* item, U32 level, bool force);
    void syncSelection();
    // Appends the item after the parent's last child, or after the last root item.
    void appendChild(Item* parent, Item* item);
    // Takes the item out of its sibling chain and its parent's first-child link.
    void unlinkItem(Item* item);
    // Swaps the item with its previous sibling.
    void swapWithPrevious(Item* item);
    // Links the item in right after the sibling, under the sibling's parent.
    void linkAfter(Item* sibling, Item* item);
    // Links the item in as the parent's first child.
    void linkFirstChild(Item* parent, Item* item);
    // Moves the objects shown under a plain item from one set to another.
    static void moveObjectsToSet(Item* item, SimSet* oldSet, SimSet* newSet);
    // Takes the object from the old set into the new one; it stays where it is when no new
    // set takes it.
    static void moveObject(SimObject* object, SimSet* oldSet, SimSet* newSet);
    // Puts the item's object in its set next to its siblings' objects: before the nearest
    // next sibling's object, else right after the nearest previous sibling's.
    static void placeAmongSiblings(Item* item, SimSet* set);
    // After a move of the item: its object, or the objects under a plain item, leave the old
    // set for the set of the item's new place.
    void relocateObjects(Item* item, SimSet* oldSet);

    // Input helpers (guiTreeViewInput.cpp).
    void clearHover(S32 row);
    void setHover(const GuiEvent& event);
    void clickWithModifiers(Item* item, U32 hitFlags, U8 modifier);
    void extendSelectionTo(S32 row);
    // Adds the item to the selection or removes it, as a Ctrl-click does.
    void toggleFromClick(Item* item, bool remove);
    // The parent a drop at the current drop position gives, null for a root position.
    Item* dropParent(Item* target) const;
    bool dropSelection(Item* target);
    void moveDropped(Item* item, Item* target);
    bool keyMoveItem(Item* item, U8 keyCode);
    bool keyNavigate(Item* item, const GuiEvent& event);
    // A key the tree does not use: the grid's paging keys, else the parent's handling
    // (without raising onKeyDown again when the tree raised it already).
    bool passKeyOn(const GuiEvent& event, bool raised);
    void moveSelectionTo(Item* from, Item* to);
    void drawConnector(const TextureHandle& texture, U32 index, const Point2I& at,
                       S32* width = nullptr) const;
    // Draws the icon with x advanced past it; false when the slot is empty or not loaded.
    bool drawIcon(S32 icon, S32& x, S32 top);
    // The object of the nearest InspectorData item from the item upward, as a set.
    static SimSet* nearestSet(Item* item);
    void removeFromLists(Item* item);
    // Erases the first entry equal to the value; false when there is none.
    template <typename T> static bool eraseFirst(Vector<T>& list, const T& value) {
        const S32 index = list.indexOf(value);
        if (index >= 0) {
            list.eraseAt(U32(index));
        }
        return index >= 0;
    }
    void removeSelectedId(S32 id, const Item* item);
    void raiseWithId(const char* callback, S32 id);
    void setDefaultIcons() { buildIconTable(nullptr); }
    // onDefineIcons, and the default icons when it answers false.
    void defineIcons();

    // The store owns every item made since the tree was last emptied; mItems maps id - 1
    // to the live item or to null for a freed slot.
    Vector<std::unique_ptr<Item>> mStore;
    Vector<Item*> mItems;
    Item* mFreeList = nullptr;
    S32 mItemCount = 0;
    Item* mRoot = nullptr;
    S32 mInstantGroup = 0;
    S32 mMaxWidth = 0;
    S32 mSelectedItem = 0;
    Vector<Item*> mVisibleItems;
    Vector<Item*> mSelectedItems; // newest first
    Vector<S32> mSelected;        // item or object ids, newest first
    TextureHandle mIconTable[IconCount];
    TextureHandle mTexSelected;
    TextureHandle mTexRollover;
    U32 mFlags = ShowTreeLines;
    S32 mFrameCount = 0;

    // Drag state, from a mouse-down to the mouse-up.
    DropPosition mDropPosition = DropPosition::Onto;
    S32 mDragRow = -1;
    S32 mHoverRow = -1;
    S32 mLastDropRow = 0;
    bool mDragging = false;

    S32 mTabSize = 16;
    S32 mTextOffset = 2;
    U8 mFullRowSelect = 0;
    S32 mItemHeight = 20;
    U8 mDestroyOnSleep = 1;
    U8 mSupportMouseDragging = 1;
    U8 mMultipleSelections = 1;
    U8 mDeleteObjectAllowed = 1;
    U8 mDragToItemAllowed = 1;
};
