// The builder's steps with the world editor's keys beyond the gizmo (members/builder.cs queues
// them): an added bench taken back and brought again, that bench copied and pasted, the copy
// raised by its z axis and dropped to the ground, each undone and redone, the copy deleted,
// and a camera bookmark kept, walked away from and returned to. A line per step.

// The shapes of the datablock in the mission that are not hidden.
function builderShownShapesOf(%group, %data)
{
   return builderShapesOf(%group, %data, true);
}

function builderSelected(%object)
{
   return EWorldEditor.getSelectionSize() == 1 && EWorldEditor.getSelectedObject(0) == %object;
}

// Ctrl+Z takes the bench the creator added out of the mission; Ctrl+Y brings it back.
function builderThenUndoTheAdd()
{
   builderThenCtrlKey("Z");
   builderThen("builderSeeBench(\"undo the add\");");
   builderThenCtrlKey("Y");
   builderThen("builderSeeBench(\"redo the add\");");
}

function builderSeeBench(%what)
{
   membersStep(%what @ ": benches in the mission " @
               builderShownShapesOf(MissionGroup, "SampleBench") @ ", the bench hidden " @
               $Builder::bench.isHidden() @ ", selected " @ builderSelected($Builder::bench));
}

// With the bench selected, Ctrl+C and Ctrl+V: a copy where the view's middle meets the world.
function builderThenCopyAndPaste()
{
   builderThenCtrlKey("C");
   builderThenCtrlKey("V");
   builderThen("builderSeePasted(\"pasted\");");
   builderThenCtrlKey("Z");
   builderThen("builderSeePasted(\"undo the paste\");");
   builderThenCtrlKey("Y");
   builderThen("builderSeePasted(\"redo the paste\");");
}

function builderSeePasted(%what)
{
   if (%what $= "pasted")
      $Builder::copy = EWorldEditor.getSelectedObject(0);
   %copy = $Builder::copy;
   membersStep(%what @ ": benches in the mission " @
               builderShownShapesOf(MissionGroup, "SampleBench") @ ", the copy selected " @
               builderSelected(%copy) @ ", a bench " @
               (%copy.getDataBlock().getName() $= "SampleBench") @ ", not the bench " @
               (%copy != $Builder::bench));
}

// The copy's z axis dragged up by 50 pixels lifts it by 10; Ctrl+G drops it to the ground.
function builderThenDropToGround()
{
   builderThen("$Builder::copyAt = $Builder::copy.getPosition();");
   builderThen("builderGripAxisOf(\"0 0 1\");");
   builderThen("windowMouseButton(0, 1);");
   for (%i = 1; %i <= 3; %i++)
      builderThen("windowMouseMove($Builder::gripX, $Builder::gripY - 50 * " @ %i @ " / 3);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeCopyLifted();");
   builderThenCtrlKey("G");
   builderThen("builderSeeCopyDropped(\"dropped to the ground\");");
   builderThenCtrlKey("Z");
   builderThen("builderSeeCopyDropped(\"undo the drop\");");
}

function builderSeeCopyLifted()
{
   $Builder::lifted = $Builder::copy.getPosition();
   membersStep("dragged the copy's z axis 50 pixels up: moved " @
               VectorSub($Builder::lifted, $Builder::copyAt));
}

function builderSeeCopyDropped(%what)
{
   %at = $Builder::copy.getPosition();
   %ground = getTerrainHeight(getWords(%at, 0, 1));
   membersStep(%what @ ": the copy on the ground " @ (mAbs(getWord(%at, 2) - %ground) < 0.01) @
               ", where it was lifted to " @ (VectorDist(%at, $Builder::lifted) < 0.01));
}

// Delete takes the selected copy out of the world.
function builderThenDelete()
{
   builderThen("builderKey(\"Delete\", 1);");
   builderThen("builderKey(\"Delete\", 0);");
   builderThen("membersStep(\"deleted: benches in the mission \" @ " @
               "builderShownShapesOf(MissionGroup, \"SampleBench\") @ \", the copy gone \" @ " @
               "!isObject($Builder::copy) @ \", selected \" @ EWorldEditor.getSelectionSize());");
}

// Ctrl+1 keeps where the builder stands and looks; after a walk forward, 1 returns there.
function builderThenBookmark()
{
   builderThenCtrlKey("1");
   builderThen("$Builder::kept = LocalClientConnection.getControlObject().getTransform();");
   builderThen("builderKey(\"W\", 1);");
   for (%i = 0; %i < 6; %i++)
      builderThen("");
   builderThen("builderKey(\"W\", 0);");
   builderThen("builderSeeWalked();");
   builderThenTyping("1");
   builderThen("builderSeeBookmark();");
   // A bookmark never kept would take the builder to the world's origin.
   builderThenTyping("2");
   builderThen("membersStep(\"a bookmark never kept leaves the builder where it stands \" @ " @
               "(VectorDist(LocalClientConnection.getControlObject().getPosition(), " @
               "getWords($Builder::kept, 0, 2)) < 0.01));");
}

function builderSeeWalked()
{
   %at = LocalClientConnection.getControlObject().getPosition();
   membersStep("walked away from the bookmark " @
               (VectorDist(%at, getWords($Builder::kept, 0, 2)) > 1));
}

function builderSeeBookmark()
{
   %now = LocalClientConnection.getControlObject().getTransform();
   membersStep("back at the bookmark " @
               (VectorDist(getWords(%now, 0, 2), getWords($Builder::kept, 0, 2)) < 0.01) @
               ", facing as kept " @
               (VectorDist(getWords(%now, 3, 6), getWords($Builder::kept, 3, 6)) < 0.01));
}
