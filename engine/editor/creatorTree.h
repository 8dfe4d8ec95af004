// CreatorTree: the editor's list of things that can be created, a collapsible tree of named
// groups and items shown one row per visible node. Scripts build it with addGroup and addItem
// and read the one selected node; the tree draws its own expander boxes and lines.
//
// Files: creatorTree.cpp (nodes, rows, mouse, drawing), creatorTreeMethods.cpp (script).
#pragma once

#include "gui/guiArrayCtrl.h"

#include <memory>
#include <vector>

class CreatorTree : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(CreatorTree, GuiArrayCtrl);

    static constexpr S32 RowHeight = 11;
    static constexpr S32 TextMargin = 5;

    struct Node {
        enum Flag : U8 {
            Group = 0x01,
            Expanded = 0x02,
            Selected = 0x04,
            Root = 0x08,
        };
        U8 flags = 0;
        S32 id = 0;
        S32 depth = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        StringTableEntry name = nullptr;
        StringTableEntry value = nullptr;

        bool isGroup() const { return (flags & Group) != 0; }
        bool isExpanded() const { return (flags & Expanded) != 0; }
        bool isSelected() const { return (flags & Selected) != 0; }
        bool isLastChild() const { return !parent || parent->children.back().get() == this; }
    };

    CreatorTree();

    bool onWake() override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override {}
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;

    // An existing child of that name (any case), else a new group; -1 for a missing parent
    // or one that is not a group.
    S32 addGroup(S32 parentId, const char* name);
    // A new item; -1 for a missing parent or one that is not a group.
    S32 addItem(S32 parentId, const char* name, const char* value);
    // The node of the id, searched depth-first through the groups, or null.
    Node* findNode(S32 id) const;
    // The first selected node, depth-first, or null.
    Node* getSelected() const;
    void clear();

    const std::vector<Node*>& visibleNodes() const { return mVisibleNodes; }

    // The file name is longer than type, starts with world's first letter and continues
    // with type, letters compared without case.
    static bool fileNameMatch(const char* world, const char* type, const char* fileName);

private:
    Node* createNode(Node* parent, const char* name, const char* value, bool group);
    void rebuild();
    void addVisibleChildren(Node* node, S32 depth);
    void toggle(Node* node);

    std::unique_ptr<Node> mRoot;
    S32 mNextId = 0;
    std::vector<Node*> mVisibleNodes;
    S32 mTabWidth = 0;
    S32 mMaxRowWidth = 0;
};
