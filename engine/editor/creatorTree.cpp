// CreatorTree: the nodes, the visible rows, clicks on expander boxes and names, and the
// drawing of one row.
#include "editor/creatorTree.h"

#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiControlProfile.h"
#include "platform/platformString.h"

#include <cctype>
#include <cstring>

// Keeps a tree of nodes owned from the root down, plus a flat list of plain pointers to the nodes
// now showing, in drawing order. A row number from a click or a draw call is an index into that
// list, and the root itself has no row. Adding a node or clicking a row goes through rebuild,
// which walks the expanded groups, refills the list, clears the selection on the rows it lists and
// resizes the grid. Whoever wants a node selected must therefore set the flag after rebuild.
IMPLEMENT_CONOBJECT(CreatorTree);

namespace {

const ColorI GroupWithItemsColor(128, 0, 0, 255);
const ColorI ItemColor(0, 0, 128, 255);
constexpr S32 DefaultTabWidth = 11;

// Null stays null, which is how the root ends up with neither name nor value. Other text lives in
// the string table, so nodes hold pointers they never free.
StringTableEntry interned(const char* text) {
    return text ? StringTable::global()->intern(text, true) : nullptr;
}

// Looks through subgroups to any depth: a group holding only empty groups gives false, and one
// item anywhere beneath gives true.
bool hasItemBelow(const CreatorTree::Node* node) {
    for (const auto& child : node->children) {
        if (!child->isGroup() || hasItemBelow(child.get())) {
            return true;
        }
    }
    return false;
}

// Tests the node before its children, so the root's own id is found too. Collapsed groups are
// searched like open ones.
CreatorTree::Node* findIn(CreatorTree::Node* node, S32 id) {
    if (node->id == id) {
        return node;
    }
    if (!node->isGroup()) {
        return nullptr;
    }
    for (const auto& child : node->children) {
        if (CreatorTree::Node* found = findIn(child.get(), id)) {
            return found;
        }
    }
    return nullptr;
}

CreatorTree::Node* firstSelected(CreatorTree::Node* node) {
    if (node->isSelected()) {
        return node;
    }
    for (const auto& child : node->children) {
        if (CreatorTree::Node* found = firstSelected(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// Clears the whole branch, not just its top. rebuild deselects listed rows only, so a selected
// node hidden in a closed group would otherwise still be reported by getSelected. Reopening the
// group then shows a single level.
void collapseAll(CreatorTree::Node* node) {
    node->flags &= U8(~(CreatorTree::Node::Expanded | CreatorTree::Node::Selected));
    for (const auto& child : node->children) {
        collapseAll(child.get());
    }
}

} // namespace

CreatorTree::CreatorTree() {
    clear();
}

// ---- Nodes ---------------------------------------------------------------------------------

void CreatorTree::clear() {
    // Must precede createNode so that the root gets id 0, the parent id for top-level entries.
    // Numbering restarts here, so an id kept from before a clear can later name a different node.
    mNextId = 0;
    mRoot.reset();
    mRoot.reset(createNode(nullptr, nullptr, nullptr, true));
    mRoot->flags |= Node::Expanded | Node::Root;
    // These pointers refer to nodes freed with the old root, so the list has to be emptied along
    // with it.
    mVisibleNodes.clear();
    setSize(Point2I(1, 0));
}

CreatorTree::Node* CreatorTree::createNode(Node* parent, const char* name, const char* value,
                                           bool group) {
    auto node = std::make_unique<Node>();
    node->id = mNextId++;
    node->name = interned(name);
    node->value = interned(value);
    node->flags = group ? U8(Node::Group) : U8(0);
    node->parent = parent;
    // Taken before the move below, which leaves the unique pointer empty.
    Node* created = node.get();
    if (parent) {
        parent->children.push_back(std::move(node));
    } else {
        // Without a parent, ownership passes to the caller through the returned pointer; clear
        // hands it straight to mRoot.
        node.release();
    }
    return created;
}

CreatorTree::Node* CreatorTree::findNode(S32 id) const {
    return findIn(mRoot.get(), id);
}

CreatorTree::Node* CreatorTree::getSelected() const {
    return firstSelected(mRoot.get());
}

S32 CreatorTree::addGroup(S32 parentId, const char* name) {
    Node* parent = findNode(parentId);
    if (!parent || !parent->isGroup()) {
        return -1;
    }
    for (const auto& child : parent->children) {
        if (child->name && stringCompareNoCase(child->name, name) == 0) {
            return child->id;
        }
    }
    // The new group starts collapsed. Returning an existing child above skips rebuild, so only a
    // real addition drops the current selection.
    Node* node = createNode(parent, name, nullptr, true);
    rebuild();
    return node->id;
}

S32 CreatorTree::addItem(S32 parentId, const char* name, const char* value) {
    Node* parent = findNode(parentId);
    if (!parent || !parent->isGroup()) {
        return -1;
    }
    // Names are not compared here, so adding the same name twice makes two items with different
    // ids.
    Node* node = createNode(parent, name, value, false);
    rebuild();
    return node->id;
}

bool CreatorTree::fileNameMatch(const char* world, const char* type, const char* fileName) {
    const size_t typeLength = std::strlen(type);
    // Demands one letter for the world plus the whole type. World "desert" and type "Tree" accept
    // "dTree01": 7 characters against a minimum of 5, "d" equals "d", then "Tree" matches at
    // offset 1. An empty world matches nothing.
    if (std::strlen(fileName) < typeLength + 1) {
        return false;
    }
    if (std::tolower(U8(fileName[0])) != std::tolower(U8(world[0]))) {
        return false;
    }
    return stringCompareNoCaseN(fileName + 1, type, U32(typeLength)) == 0;
}

// ---- Rows ----------------------------------------------------------------------------------

void CreatorTree::rebuild() {
    // addVisibleChildren only ever raises this maximum, so it must restart from zero for the grid
    // to shrink again.
    mMaxRowWidth = 0;
    mVisibleNodes.clear();
    addVisibleChildren(mRoot.get(), 0);
    setCellSize(Point2I(mMaxRowWidth + 1, RowHeight));
    setSize(Point2I(1, S32(mVisibleNodes.size())));
}

// Lists a parent directly before its own subtree, with depth 0 for the root's children.
void CreatorTree::addVisibleChildren(Node* node, S32 depth) {
    if (!node->isExpanded()) {
        return;
    }
    GFont* font = getProfile() ? getProfile()->getFont() : nullptr;
    for (const auto& child : node->children) {
        child->flags &= U8(~Node::Selected);
        child->depth = depth;
        mVisibleNodes.push_back(child.get());
        if (font && child->name) {
            // Mirrors where renderCell starts the name. Text 40 wide at depth 2 with tabs of 11
            // needs 40 + 33 + 5 = 78.
            const S32 width =
                S32(font->widthOf(child->name)) + (depth + 1) * mTabWidth + TextMargin;
            mMaxRowWidth = width > mMaxRowWidth ? width : mMaxRowWidth;
        }
        if (child->isGroup()) {
            addVisibleChildren(child.get(), depth + 1);
        }
    }
}

void CreatorTree::toggle(Node* node) {
    if (!node->isExpanded()) {
        // Opening also opens the ancestors, since a node shows only when the whole chain above it
        // is expanded. An item can receive the flag too, but addVisibleChildren descends into
        // groups only.
        for (Node* n = node; n; n = n->parent) {
            n->flags |= Node::Expanded;
        }
    } else if (!(node->flags & Node::Root)) {
        collapseAll(node);
    }
}

bool CreatorTree::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // Set before rebuild, because row widths depend on it; nodes added before the first wake were
    // measured with a tab of zero.
    mTabWidth = DefaultTabWidth;
    rebuild();
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------------

void CreatorTree::onMouseDown(const GuiEvent& event) {
    const Point2I point = toLocalPoint(event.mousePoint);
    // The cell width is a divisor below, so zero must be turned away here.
    if (point.x < 0 || point.y < 0 || mCellSize.x <= 0) {
        return;
    }
    const S32 row = point.y / RowHeight;
    const S32 column = point.x / mCellSize.x;
    if (row >= mSize.y || column >= mSize.x || row >= S32(mVisibleNodes.size())) {
        return;
    }
    Node* node = mVisibleNodes[size_t(row)];
    const S32 indent = mTabWidth * node->depth;
    bool doubleClick = event.mouseClickCount > 1;
    if (point.x < indent) {
        return;
    }
    // The expander takes one tab width after the indent: at depth 1 with tabs of 11, x from 11 to
    // 21 toggles and 22 onwards counts as the name.
    if (node->isGroup() && !node->children.empty() && point.x < indent + mTabWidth) {
        toggle(node);
        rebuild();
        // Otherwise the second click of a quick pair on the box would toggle twice and leave the
        // group unchanged.
        doubleClick = false;
    }
    if (doubleClick) {
        toggle(node);
    }
    rebuild();
    // Has to follow rebuild, which clears this flag. The pointer is still good, as rebuild relists
    // nodes without freeing them.
    node->flags |= Node::Selected;
    markDirty();
}

// ---- Drawing -------------------------------------------------------------------------------

void CreatorTree::renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                             bool mouseOver) {
    GuiControlProfile* profile = getProfile();
    if (!profile || cell.y < 0 || cell.y >= S32(mVisibleNodes.size())) {
        return;
    }
    const Node* node = mVisibleNodes[size_t(cell.y)];
    const ColorI& lineColor = profile->fontColors[GuiControlProfile::BaseColor];
    const S32 x0 = mTabWidth * node->depth + offset.x;
    const S32 oy = offset.y;
    if (!node->isGroup()) {
        Draw2D::line(x0 + 6, oy + 5, x0 + 11, oy + 5, lineColor);
        // The last child's vertical line stops at its own branch; others run on to meet the next
        // sibling's row.
        if (node->isLastChild()) {
            Draw2D::line(x0 + 6, oy - 1, x0 + 6, oy + 5, lineColor);
        } else {
            Draw2D::line(x0 + 6, oy - 5, x0 + 6, oy + 11, lineColor);
        }
    } else {
        Draw2D::solidRect(Point2I(x0 + 2, oy + 1), Point2I(x0 + 10, oy + 9), profile->fillColor);
        Draw2D::rect(Point2I(x0 + 2, oy + 1), Point2I(x0 + 10, oy + 9), lineColor);
        Draw2D::line(x0 + 4, oy + 5, x0 + 9, oy + 5, lineColor);
        // The horizontal stroke alone reads as a minus; this second stroke makes it a plus for a
        // closed group.
        if (!node->isExpanded()) {
            Draw2D::line(x0 + 6, oy + 3, x0 + 6, oy + 8, lineColor);
        }
    }
    for (const Node* ancestor = node->parent; ancestor && !(ancestor->flags & Node::Root);
         ancestor = ancestor->parent) {
        // An ancestor with later siblings needs its line carried through this row. One at depth 1
        // draws it at 1 * 11 + 6 = 17 from the offset.
        if (!ancestor->isLastChild()) {
            const S32 x = ancestor->depth * mTabWidth + 6 + offset.x;
            Draw2D::line(x, oy - 2, x, oy + 11, lineColor);
        }
    }
    GFont* font = profile->getFont();
    if (!font || !node->name) {
        return;
    }
    ColorI color = ItemColor;
    if (node->isSelected()) {
        color = profile->fontColors[GuiControlProfile::ColorHL];
    } else if (node->isGroup()) {
        color = hasItemBelow(node) ? GroupWithItemsColor : lineColor;
    }
    Draw2D::setTint(color.toColorF());
    Draw2D::text(font, Point2I((node->depth + 1) * mTabWidth + TextMargin + offset.x, oy),
                 node->name);
}
