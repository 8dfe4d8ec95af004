// The world editor's undo and redo of a builder's steps: "move" for a step the
// editor keeps a record of (a gizmo drag, a drop to the ground, an inspector edit), "add"
// with the ids for shapes the creator added or a paste made. Undoing an add hides the shapes
// and keeps them out of the mission in EditorUndoneGroup, which is never saved and goes with
// the mission; redoing brings them back as they were. The inspector's rows are hooked so that
// an edit that changes a value is recorded first and marks the mission unsaved, and Return
// in a row gives the keyboard back to the view.

// A new step; the steps undone before it can no longer be redone. The lists are "undo" and
// "redo", each newest last.
function editorPushStep(%step)
{
   editorStepsOfThisMission();
   $Editor::steps["undo", $Editor::stepCount["undo"]] = %step;
   $Editor::stepCount["undo"]++;
   $Editor::stepCount["redo"] = 0;
}

// The steps belong to the mission they were made in.
function editorStepsOfThisMission()
{
   if ($Editor::stepsMission $= nameToID(MissionGroup))
      return;
   $Editor::stepsMission = nameToID(MissionGroup);
   $Editor::stepCount["undo"] = 0;
   $Editor::stepCount["redo"] = 0;
}

function editorUndo()
{
   editorMoveStep("undo", "redo");
}

function editorRedo()
{
   editorMoveStep("redo", "undo");
}

// The newest step of one list is undone, or done again, and goes to the other list.
function editorMoveStep(%from, %to)
{
   editorStepsOfThisMission();
   if ($Editor::stepCount[%from] == 0)
      return;
   $Editor::stepCount[%from]--;
   %step = $Editor::steps[%from, $Editor::stepCount[%from]];
   %undoing = %from $= "undo";
   if (getWord(%step, 0) $= "add")
   {
      if (%undoing)
         editorTakeOut(restWords(%step));
      else
         editorPutBack(restWords(%step));
   }
   else if (%undoing)
      EWorldEditor.undo();
   else
      EWorldEditor.redo();
   $Editor::steps[%to, $Editor::stepCount[%to]] = %step;
   $Editor::stepCount[%to]++;
   editorStepDone();
}

function editorStepDone()
{
   EWorldEditor.isDirty = true;
   %selected = EWorldEditor.getSelectionSize() > 0 ? EWorldEditor.getSelectedObject(0) : 0;
   if (%selected)
      editorInspect(%selected);
   editorShowMission();
   editorShowStatus();
}

// Shapes hide, leaving the world for every member; other objects cannot and are deleted.
function editorTakeOut(%objects)
{
   if (!isObject(EditorUndoneGroup))
      MissionCleanup.add(new SimGroup(EditorUndoneGroup));
   for (%i = 0; %i < getWordCount(%objects); %i++)
   {
      %object = getWord(%objects, %i);
      if (!isObject(%object))
         continue;
      EWorldEditor.unselectObject(%object);
      if (!%object.isMemberOfClass("ShapeBase"))
      {
         %object.delete();
         continue;
      }
      %object.setHidden(true);
      EditorUndoneGroup.add(%object);
   }
}

function editorPutBack(%objects)
{
   EWorldEditor.clearSelection();
   for (%i = 0; %i < getWordCount(%objects); %i++)
   {
      %object = getWord(%objects, %i);
      if (!isObject(%object))
         continue;
      MissionGroup.add(%object);
      %object.setHidden(false);
      EWorldEditor.selectObject(%object);
   }
}

// ---- The inspector's edits -----------------------------------------------------------------

function editorInspect(%object)
{
   EditorInspector.inspect(%object);
   editorHookRows(EditorInspector);
}

// Every control of a row that applies a value runs editorInspectorEditing before it and
// editorInspectorEdited after it; each remembers the value it shows.
function editorHookRows(%control)
{
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      editorHookCommand(%child, "altCommand");
      editorHookCommand(%child, "validate");
      editorHookCommand(%child, "command");
      editorHookRows(%child);
   }
}

function editorHookCommand(%control, %field)
{
   %command = %control.getFieldValue(%field);
   if (strstr(%command, ".apply(") < 0 && strstr(%command, ".inspect(") < 0)
      return;
   $Editor::shownValue[%control] = %control.getValue();
   if (strstr(%command, "editorInspectorEditing(") >= 0)
      return;
   %control.setFieldValue(%field, "editorInspectorEditing(" @ %control @ ");" @ %command @
                          "editorInspectorEdited(" @ %control @ ", " @
                          (%field $= "altCommand") @ ");");
}

// A row leaving the keyboard applies its value again: only a changed one is a step.
function editorInspectorEditing(%control)
{
   if (%control.getValue() $= $Editor::shownValue[%control])
      return;
   EWorldEditor.addUndoState();
   editorPushStep("move");
   EWorldEditor.isDirty = true;
}

// Return in a row hands the keyboard back to the view, whose keys work again.
function editorInspectorEdited(%control, %returned)
{
   $Editor::shownValue[%control] = %control.getValue();
   editorShowStatus();
   if (%returned)
      EWorldEditor.makeFirstResponder(true);
}
