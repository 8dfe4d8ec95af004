// The world editor over the running world, for a member whose program serves the world it
// is in: F11 opens and closes it. The view on the left picks and moves the mission's
// objects with the gizmo; the panel on the right holds the object tree of the mission and
// the inspector of the selected object, each in a scroll container, and the creator of new
// shapes (editorCreator.cs). Keys while it is open:
//   click            select an object (Shift adds or removes), drag on empty ground frames
//   drag an axis     move along it; hold Alt to rotate, Ctrl+Alt to scale
//   right button     held, the mouse turns the view; W A S D walk
//   Ctrl+Z, Ctrl+Y   undo and redo (drags, drops, inspector edits, added and pasted shapes;
//                    editorUndo.cs)      Ctrl+C, Ctrl+V  copy and paste
//   Delete           delete the selection Ctrl+G          drop the selection to the ground
//   Ctrl+S           save the mission to its file, and a changed terrain to its own
//   Tools menu       terrain editor, mission area (Ctrl+M), terraformer (Ctrl+F), relight
//                    (Ctrl+L), save (editorMenu.cs)
//   Ctrl+T           the terrain editor in the view's place (again: back); its keys 1 raise,
//                    2 lower, 3 smooth, 4 flatten, 5 paint, then a click or drag on the ground;
//                    Ctrl+Z and Ctrl+Y undo and redo its strokes
//   Ctrl+1 .. Ctrl+9 keep the view as a bookmark; 1 .. 9 return to it

$Editor::panelWidth = 280;
$Editor::treeHeight = 300;

new GuiControlProfile(EditorViewProfile)
{
   canKeyFocus = true;
   opaque = false;
};

new GuiControlProfile(EditorPanelProfile : SamplePanelProfile)
{
   fontSize = 13;
};

new GuiControlProfile(EditorTreeProfile : GuiDefaultProfile)
{
   bitmap = "common/editor/treeView";
   fontSize = 13;
   canKeyFocus = true;
   fontColorHL = "255 255 255 255";
   fillColorHL = "40 80 160 255";
};

// The tree's and the inspector's scroll containers: bars drawn from the generated pieces.
new GuiControlProfile(EditorScrollProfile : GuiDefaultProfile)
{
   bitmap = "common/editor/scrollBar";
   opaque = false;
   border = 0;
};

// The inspector's rows: text, check boxes, choices and file names.
new GuiControlProfile(GuiInspectorTextEditProfile : GuiTextEditProfile)
{
   fontSize = 13;
   textOffset = "2 1";
};

new GuiControlProfile(InspectorTypeCheckboxProfile : GuiDefaultProfile)
{
   fontSize = 13;
   canKeyFocus = true;
};

new GuiControlProfile(InspectorTypeEnumProfile : GuiPopUpMenuProfile)
{
   fontSize = 13;
};

new GuiControlProfile(GuiInspectorTypeFileNameProfile : GuiInspectorTextEditProfile);

// Made once the canvas and the profiles exist.
function editorMakeGui()
{
   %width = getWord(getRes(), 0);
   %height = getWord(getRes(), 1);
   %panelX = %width - $Editor::panelWidth;
   new GuiControl(EditorGui)
   {
      profile = SampleClearProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = %width SPC %height;

      new EditManager(EditorManager)
      {
         profile = SampleClearProfile;
         position = "0 0";
         extent = "1 1";
      };
      new WorldEditor(EWorldEditor)
      {
         profile = EditorViewProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = %panelX SPC %height;
      };
      new TerrainEditor(ETerrainEditor)
      {
         profile = EditorViewProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = %panelX SPC %height;
         visible = false;
      };
      new GuiControl(EditorPanel)
      {
         profile = EditorPanelProfile;
         horizSizing = "left";
         vertSizing = "height";
         position = %panelX SPC 0;
         extent = $Editor::panelWidth SPC %height;

         new GuiTextCtrl(EditorStatus)
         {
            profile = EditorPanelProfile;
            position = "6 4";
            extent = $Editor::panelWidth - 12 SPC 18;
            text = "";
         };
         new GuiScrollCtrl(EditorTreeScroll)
         {
            profile = EditorScrollProfile;
            position = "4 26";
            extent = $Editor::panelWidth - 8 SPC $Editor::treeHeight;
            hScrollBar = "alwaysOff";
            vScrollBar = "dynamic";

            new GuiTreeViewCtrl(EditorTree)
            {
               profile = EditorTreeProfile;
               position = "0 0";
               extent = $Editor::panelWidth - 24 SPC 16;
               itemHeight = 16;
               fullRowSelect = true;
            };
         };
         new GuiScrollCtrl(EditorInspectorScroll)
         {
            profile = EditorScrollProfile;
            vertSizing = "height";
            position = "4" SPC 30 + $Editor::treeHeight + $Editor::creatorSpace;
            extent = $Editor::panelWidth - 8 SPC
                     %height - 34 - $Editor::treeHeight - $Editor::creatorSpace;
            hScrollBar = "alwaysOff";
            vScrollBar = "dynamic";

            new GuiInspector(EditorInspector)
            {
               profile = EditorPanelProfile;
               position = "0 0";
               extent = $Editor::panelWidth - 24 SPC 16;
            };
         };
      };
   };
   editorMakeCreator(30 + $Editor::treeHeight);
   editorMakeBindings();
   editorMakeToolsMenu(%panelX);
}

function editorMakeBindings()
{
   new ActionMap(EditorMap);
   EditorMap.bind(keyboard, "w", sampleMoveForward);
   EditorMap.bind(keyboard, "s", sampleMoveBackward);
   EditorMap.bind(keyboard, "a", sampleMoveLeft);
   EditorMap.bind(keyboard, "d", sampleMoveRight);
   EditorMap.bind(mouse, "xaxis", sampleTurn);
   EditorMap.bind(mouse, "yaxis", sampleLookUpDown);
   EditorMap.bindCmd(keyboard, "ctrl z", "editorUndo();", "");
   EditorMap.bindCmd(keyboard, "ctrl y", "editorRedo();", "");
   EditorMap.bindCmd(keyboard, "ctrl c", "EWorldEditor.copySelection();", "");
   EditorMap.bindCmd(keyboard, "ctrl v", "editorPaste();", "");
   EditorMap.bindCmd(keyboard, "delete", "editorDeleteSelection();", "");
   EditorMap.bindCmd(keyboard, "ctrl g", "editorDropToGround();", "");
   EditorMap.bindCmd(keyboard, "ctrl s", "editorSaveMission();", "");
   for (%i = 1; %i <= 9; %i++)
   {
      EditorMap.bindCmd(keyboard, "ctrl " @ %i, "editorSetBookmark(" @ %i @ ");", "");
      EditorMap.bindCmd(keyboard, %i, "editorGotoBookmark(" @ %i @ ");", "");
   }
   EditorMap.bindCmd(keyboard, "ctrl t", "editorTerrainMode(!ETerrainEditor.isVisible());", "");
   GlobalActionMap.bind(keyboard, "f11", editorToggle);

   // Over the world editor's keys while the terrain editor shows.
   new ActionMap(TerrainEditorMap);
   %brushes = "raiseHeight lowerHeight smoothHeight flattenHeight paintMaterial";
   for (%i = 0; %i < getWordCount(%brushes); %i++)
      TerrainEditorMap.bindCmd(keyboard, %i + 1, "editorTerrainBrush(\"" @
                               getWord(%brushes, %i) @ "\");", "");
   TerrainEditorMap.bindCmd(keyboard, "ctrl z", "ETerrainEditor.undo();", "");
   TerrainEditorMap.bindCmd(keyboard, "ctrl y", "ETerrainEditor.redo();", "");
}

// The terrain editor takes the world editor's place, or gives it back.
function editorTerrainMode(%on)
{
   if (%on == ETerrainEditor.isVisible())
      return;
   EWorldEditor.setVisible(!%on);
   ETerrainEditor.setVisible(%on);
   if (%on)
   {
      ETerrainEditor.attachTerrain(Terrain);
      ETerrainEditor.setBrushType("box");
      ETerrainEditor.setBrushSize(3, 3);
      editorTerrainBrush("raiseHeight");
      TerrainEditorMap.push();
   }
   else if (TerrainEditorMap.isActive())
      TerrainEditorMap.pop();
   editorShowStatus();
}

function editorTerrainBrush(%action)
{
   ETerrainEditor.setAction(%action);
   $Editor::terrainBrush = %action;
   // The paint brush lays the terrain's second material unless script chose another.
   if (%action $= "paintMaterial" && ETerrainEditor.paintMaterial $= "")
      ETerrainEditor.paintMaterial =
         ETerrainEditor.getTextureName(ETerrainEditor.getNumTextures() > 1 ? 1 : 0);
   editorShowStatus();
}

function ETerrainEditor::onGuiUpdate(%this, %text)
{
   editorShowStatus();
}

// ---- Opening and closing -----------------------------------------------------------------

// Only a program that serves the world it shows has the mission's objects to edit.
function editorCanOpen()
{
   return $Sample::inWorld && $Sample::serverRunning && $Sample::connectAddress $= "";
}

function editorToggle(%down)
{
   if (!%down)
      return;
   if (EditorGui.isAwake())
      editorClose();
   else if (editorCanOpen())
      editorOpen();
}

function editorOpen()
{
   sampleCloseChat();
   sampleCloseWorldMenu();
   sampleSetMoving(false);
   Canvas.setContent(EditorGui);
   EditorMap.push();
   Canvas.cursorOn();
   editorShowMission();
   editorFillCreator();
   EditorInspector.uninspect();
   editorShowStatus();
   echo("sample: editor: open over " @ $Sample::missionFile);
}

function editorClose()
{
   editorCloseTools();
   editorTerrainMode(false);
   EWorldEditor.clearSelection();
   EditorInspector.uninspect();
   if (EditorMap.isActive())
      EditorMap.pop();
   Canvas.setContent(PlayScreen);
   if ($Sample::inWorld)
      sampleSetMoving(true);
   echo("sample: editor: closed");
}

// Leaving the world closes the editor first.
function editorCloseIfOpen()
{
   if (isObject(EditorGui) && EditorGui.isAwake())
      editorClose();
}

function editorShowStatus()
{
   if (ETerrainEditor.isVisible())
   {
      %brush = $Editor::terrainBrush;
      if (%brush $= "paintMaterial")
         %brush = %brush SPC fileBase(ETerrainEditor.paintMaterial);
      EditorStatus.setText("Terrain: " @ %brush @ "   (1-5 brushes)");
      return;
   }
   %text = "Mode: " @ EWorldEditor.getMode() @ "   Selected: " @
           EWorldEditor.getSelectionSize();
   if (EWorldEditor.isDirty)
      %text = %text @ "   (unsaved)";
   EditorStatus.setText(%text);
}

// ---- The editor's callbacks ----------------------------------------------------------------

function EWorldEditor::onGuiUpdate(%this, %text)
{
   editorShowStatus();
}

function EWorldEditor::onSelect(%this, %object)
{
   editorInspect(%object);
   editorShowInTree(%object);
}

function EWorldEditor::onUnSelect(%this, %object)
{
   if (EditorInspector.getInspectObject() $= %object)
      EditorInspector.uninspect();
}

function EWorldEditor::onClearSelection(%this)
{
   EditorInspector.uninspect();
}

// The drag is a step to undo; the inspector shows the fields as they are after it.
function EWorldEditor::onEndDrag(%this, %object)
{
   editorPushStep("move");
   editorInspect(%object);
}

// The tree shows the mission's objects with every group open. The groups are marked open
// rather than shown by a forced rebuild, which the tree's periodic refresh would undo.
function editorShowMission()
{
   EditorTree.open(MissionGroup);
   EditorTree.expandAllChildren(EditorTree.getFirstRootItem());
}

// The tree opens the groups that hold the object and marks its row.
function editorShowInTree(%object)
{
   %groups = "";
   for (%group = %object.getGroup(); isObject(%group) && %group != nameToID(MissionGroup);
        %group = %group.getGroup())
      %groups = %group SPC %groups;
   for (%i = 0; %i < getWordCount(%groups); %i++)
   {
      EditorTree.expandItem(EditorTree.findItemByObjectId(getWord(%groups, %i)));
      EditorTree.buildVisibleTree(true);
   }
   %item = EditorTree.findItemByObjectId(%object);
   if (%item <= 0)
      return;
   $Editor::treeFollowing = true;
   EditorTree.clearSelection();
   EditorTree.selectItem(%item);
   EditorTree.scrollVisible(%item);
   $Editor::treeFollowing = false;
}

// An object chosen in the tree becomes the editor's selection.
function EditorTree::onSelect(%this, %object)
{
   if ($Editor::treeFollowing || !isObject(%object))
      return;
   EWorldEditor.clearSelection();
   EWorldEditor.selectObject(%object);
}

// ---- Commands ------------------------------------------------------------------------------

// A bookmark never kept holds the world's origin: only kept ones are gone to.
function editorSetBookmark(%index)
{
   EditorManager.setBookmark(%index);
   $Editor::bookmarkKept[%index] = true;
}

function editorGotoBookmark(%index)
{
   if ($Editor::bookmarkKept[%index])
      EditorManager.gotoBookmark(%index);
}

function editorDeleteSelection()
{
   EditorInspector.uninspect();
   EWorldEditor.deleteSelection();
   editorShowMission();
}

// Copies join the mission, so that saving keeps them; undo takes them out again.
function editorPaste()
{
   %kept = $instantGroup;
   $instantGroup = MissionGroup;
   EWorldEditor.pasteSelection();
   $instantGroup = %kept;
   %copies = "";
   for (%i = 0; %i < EWorldEditor.getSelectionSize(); %i++)
      %copies = %copies SPC EWorldEditor.getSelectedObject(%i);
   if (%copies !$= "")
      editorPushStep("add" @ %copies);
   editorShowMission();
}

function editorDropToGround()
{
   if (EWorldEditor.getSelectionSize() == 0)
      return;
   EWorldEditor.addUndoState();
   editorPushStep("move");
   %kept = EWorldEditor.dropType;
   EWorldEditor.dropType = "toGround";
   EWorldEditor.dropSelection();
   EWorldEditor.dropType = %kept;
}

// The mission as it stands now goes to its file; the next start loads it.
function editorSaveMission()
{
   if (!MissionGroup.save($Sample::missionFile))
   {
      echo("sample: editor: the mission could not be saved to " @ $Sample::missionFile);
      return false;
   }
   EWorldEditor.isDirty = false;
   echo("sample: editor: saved the mission to " @ $Sample::missionFile);
   editorMissionSaved();
   return editorSaveTerrain();
}
