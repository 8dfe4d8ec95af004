// The terrain editor's actions: small objects the editor owns and applies, by name or as the
// current action, to the mouse brush or the current selection. Three change the selection;
// the others change terrain squares, recording each square in the stroke's undo record
// before its first change.
#pragma once

#include "editor/editTSCtrl.h"
#include "math/mFilterCurve.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

#include <memory>
#include <vector>

class Selection;
class TerrainEditor;

class TerrainAction {
public:
    // What called the action.
    enum Type : U32 { Begin = 0, Update = 1, End = 2, Process = 3 };

    explicit TerrainAction(TerrainEditor* editor) : mEditor(editor) {}
    virtual ~TerrainAction() = default;
    virtual const char* actionName() const = 0;
    // selected: mouse down, a drag onto another square, or processAction.
    virtual void apply(Selection& selection, const EditorMouseEvent3D& event, bool selected,
                       Type type) = 0;
    virtual bool wantsMouseBrush() const { return true; }

protected:
    TerrainEditor* mEditor;
};

// Every action in the editor's order: the index getActionName answers by.
std::vector<std::unique_ptr<TerrainAction>> makeTerrainActions(TerrainEditor* editor);
