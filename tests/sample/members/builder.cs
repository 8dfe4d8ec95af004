// The world builder of the editors' test. On the main menu it moves the "Enter world" button
// with the GUI editor (F10) and saves the menu. In the world its program serves and hosts
// (-host), once a watcher has joined over the network (it stays, and sees the crate move and
// the bench come), it opens the world editor with F11, clicks a crate, drags the gizmo's x axis to turn, scale and move it,
// undoes and redoes with the keys, types a new scale into the inspector, adds a bench from
// the creator, saves with Ctrl+S, raises the
// ground with the terrain editor's brush and undoes it, leaves and enters again and finds the
// crate and the bench where and as it left them. Every key and mouse action goes to the
// window as the window system sends it; a line per step ("step: ...").

$Builder::stepMs = 150;
// A watcher joining over the network takes longer than a step.
$Members::limitMs = 120000;
$Builder::dragPixels = 60;
// Where the builder stands to look at the crate, 12 south of it.
$Builder::crateStart = "30 -40 0";
$Builder::standAt = "30 -52 0";

// On the main menu first: F10 opens the GUI editor over it; a click selects the "Enter world"
// button, a second press drags it right, Ctrl+S saves the menu and F10 closes the editor.
function sampleDriverStart()
{
   $Builder::visits = 0;
   $Builder::queued = 0;
   builderThen("builderKey(\"F10\", 1);");
   builderThen("builderKey(\"F10\", 0);");
   builderThen("builderPointAtButton();");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeButtonSelected();");
   builderThen("windowMouseButton(0, 1);");
   for (%i = 1; %i <= 2; %i++)
      builderThen("windowMouseMove($Builder::buttonX + 20 * " @ %i @ ", $Builder::buttonY);");
   builderThen("windowMouseButton(0, 0);");
   // The knob at the bottom right corner of the selected button, dragged 30 right, 10 down.
   builderThen("builderPointAtKnob();");
   builderThen("windowMouseButton(0, 1);");
   for (%i = 1; %i <= 2; %i++)
      builderThen("windowMouseMove($Builder::knobX + 15 * " @ %i @ ", $Builder::knobY + 5 * " @
                  %i @ ");");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeButtonSized();");
   builderThenCtrlKey("S");
   builderThen("builderKey(\"F10\", 1);");
   builderThen("builderKey(\"F10\", 0);");
   builderThen("builderSeeButtonMoved();");
   builderStartQueue();
}

function builderPointAtButton()
{
   %at = MainMenuEnterButton.getScreenPosition();
   %extent = MainMenuEnterButton.getExtent();
   $Builder::buttonX = getWord(%at, 0) + getWord(%extent, 0) / 2;
   $Builder::buttonY = getWord(%at, 1) + getWord(%extent, 1) / 2;
   $Builder::buttonStart = MainMenuEnterButton.getPosition();
   membersStep("gui editor open " @ GuiEditorGui.isAwake() @ " over " @
               Canvas.getContent().getName());
   windowMouseMove($Builder::buttonX, $Builder::buttonY);
}

function builderSeeButtonSelected()
{
   membersStep("gui editor: selected the enter button " @
               (GuiEditor.getSelected() $= (MainMenuEnterButton.getId() @ " ")) @
               ", inspecting it " @
               (GuiEditorInspector.getInspectObject() == nameToID(MainMenuEnterButton)));
}

function builderPointAtKnob()
{
   %at = MainMenuEnterButton.getScreenPosition();
   $Builder::buttonExtent = MainMenuEnterButton.getExtent();
   $Builder::knobX = getWord(%at, 0) + getWord($Builder::buttonExtent, 0) - 1;
   $Builder::knobY = getWord(%at, 1) + getWord($Builder::buttonExtent, 1) - 1;
   windowMouseMove($Builder::knobX, $Builder::knobY);
}

// The knob gives the button's right and bottom edges the pointer's place: the last pixel
// column and row follow it.
function builderSeeButtonSized()
{
   %extent = MainMenuEnterButton.getExtent();
   membersStep("gui editor: the corner knob grew the enter button by " @
               VectorSub(%extent SPC 0, $Builder::buttonExtent SPC 0) @ " to " @ %extent);
}

function builderSeeButtonMoved()
{
   membersStep("gui editor: the enter button moved from " @ $Builder::buttonStart @ " to " @
               MainMenuEnterButton.getPosition() @ ", editor open " @ GuiEditorGui.isAwake());
   MainMenuEnterButton.performClick();
}

function sampleDriverEnteredWorld()
{
   $Builder::visits++;
   if ($Builder::visits == 1)
      builderFirstVisit();
   else
      builderSecondVisit();
}

function sampleDriverVisitFailed(%why)
{
   membersStep("the visit failed: " @ %why);
   quit();
}

// ---- Doing one thing at a time ------------------------------------------------------------

// The actions run in order, one a step apart and with two frames drawn between them, so that
// the window takes in each action's events and draws before the next. The simulation's clock
// may catch up in bursts; the real clock and the frames do not.
function builderThen(%command)
{
   $Builder::queue[$Builder::queued] = %command;
   $Builder::queued++;
}

function builderRunQueue()
{
   if ($Builder::next >= $Builder::queued)
      return;
   if ($Canvas::frameCount - $Builder::stepFrame < 2 ||
       getRealTime() - $Builder::stepTime < $Builder::stepMs)
   {
      schedule(20, 0, "builderRunQueue");
      return;
   }
   %command = $Builder::queue[$Builder::next];
   $Builder::next++;
   eval(%command);
   $Builder::stepFrame = $Canvas::frameCount;
   $Builder::stepTime = getRealTime();
   if ($Builder::next < $Builder::queued)
      schedule(20, 0, "builderRunQueue");
}

function builderStartQueue()
{
   $Builder::next = 0;
   builderRunQueue();
}

function builderKey(%name, %down) { windowKeyEvent(%name, %down); }

// Ctrl held around a key.
function builderThenCtrlKey(%name)
{
   builderThen("builderKey(\"Left Ctrl\", 1);");
   builderThen("builderKey(\"" @ %name @ "\", 1);");
   builderThen("builderKey(\"" @ %name @ "\", 0);");
   builderThen("builderKey(\"Left Ctrl\", 0);");
}

// Each key (a tab between each) pressed and let go.
function builderThenTyping(%keys)
{
   for (%i = 0; %i < getFieldCount(%keys); %i++)
   {
      builderThen("builderKey(\"" @ getField(%keys, %i) @ "\", 1);");
      builderThen("builderKey(\"" @ getField(%keys, %i) @ "\", 0);");
   }
}

// ---- Where things are on the screen ---------------------------------------------------------

// The window point where the world point shows in the editor's view: the point carried into
// the camera's frame (y ahead, z up), scaled by the pixels per unit of slope that the view's
// own unprojection gives 100 pixels right of its middle.
function builderScreenPoint(%world)
{
   %inverse = EWorldEditor.getLastCameraTransformInverted();
   %eye = getWords(EWorldEditor.getLastCameraTransform(), 0, 2);
   %middleX = getWord(EWorldEditor.getExtent(), 0) / 2;
   %middleY = getWord(EWorldEditor.getExtent(), 1) / 2;
   %aside = EWorldEditor.unproject(%middleX + 100 SPC %middleY);
   %ray = MatrixMulVector(%inverse, VectorSub(%aside, %eye));
   %slopePerPixel = getWord(%ray, 0) / getWord(%ray, 1) / 100;
   %p = MatrixMulPoint(%inverse, %world);
   %x = %middleX + getWord(%p, 0) / getWord(%p, 1) / %slopePerPixel;
   %y = %middleY - getWord(%p, 2) / getWord(%p, 1) / %slopePerPixel;
   return mFloor(%x + 0.5) SPC mFloor(%y + 0.5);
}

// The crate of the mission standing at the position, 0 when none does.
function builderCrateAt(%position)
{
   for (%i = 0; %i < GroundProps.getCount(); %i++)
   {
      %object = GroundProps.getObject(%i);
      if (%object.getDataBlock().getName() $= "SampleCrate" &&
          VectorDist(%object.getPosition(), %position) < 0.01)
         return %object;
   }
   return 0;
}

// The texts of the inspector's edit rows and drop-downs, a tab between each.
function builderInspectorValues(%control)
{
   %values = "";
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      if (%child.getClassName() $= "GuiTextEditCtrl")
         %values = %values @ %child.getValue() @ "\t";
      else if (%child.getClassName() $= "GuiPopUpMenuCtrl")
         %values = %values @ %child.getText() @ "\t";
      %values = %values @ builderInspectorValues(%child);
   }
   return %values;
}

// The inspector's edit row showing the text, 0 when none does.
function builderInspectorRow(%control, %text)
{
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      if (%child.getClassName() $= "GuiTextEditCtrl" && %child.getValue() $= %text)
         return %child;
      %found = builderInspectorRow(%child, %text);
      if (%found)
         return %found;
   }
   return 0;
}

function builderClickInspectorRow(%text)
{
   builderPointAtMiddle(builderInspectorRow(EditorInspector, %text));
}

function builderPointAtMiddle(%control)
{
   %at = %control.getScreenPosition();
   %extent = %control.getExtent();
   windowMouseMove(getWord(%at, 0) + getWord(%extent, 0) / 2,
                   getWord(%at, 1) + getWord(%extent, 1) / 2);
}

// The pointer over the creator's row, %x pixels from its left; rows are 11 pixels high.
function builderPointAtCreatorRow(%row, %x)
{
   %at = EditorCreator.getScreenPosition();
   windowMouseMove(getWord(%at, 0) + %x, getWord(%at, 1) + %row * 11 + 5);
}

// The row of the named shape with the first group open: its items follow it in the order
// they were added, their ids one after another.
function builderCreatorRow(%name)
{
   for (%id = 1; EditorCreator.getName(%id) !$= ""; %id++)
      if (EditorCreator.getName(%id) $= %name)
         return %id - EditorCreator.getParent(%id);
   return -1;
}

// The shapes of the datablock in the group and the groups below it; with %shownOnly, those
// not hidden.
function builderShapesOf(%group, %data, %shownOnly)
{
   %count = 0;
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.getClassName() $= "SimGroup")
         %count += builderShapesOf(%object, %data, %shownOnly);
      else if (%object.getClassName() $= "StaticShape" &&
               %object.getDataBlock().getName() $= %data &&
               !(%shownOnly && %object.isHidden()))
         %count++;
   }
   return %count;
}

function builderSeeBenchChosen()
{
   %chosen = EditorCreator.getSelected();
   membersStep("the creator's choice: " @ EditorCreator.getName(%chosen) @ " in " @
               EditorCreator.getName(EditorCreator.getParent(%chosen)));
}

function builderSeeBenchAdded()
{
   $Builder::bench = EWorldEditor.getSelectedObject(0);
   membersStep("added: benches in the mission " @ builderShapesOf(MissionGroup, "SampleBench") @
               ", before " @ $Builder::benchesBefore @ ", the new one selected " @
               ($Builder::bench.getDataBlock().getName() $= "SampleBench") @ ", in the tree " @
               (EditorTree.getSelectedObject() == $Builder::bench) @ ", unsaved " @
               EWorldEditor.isDirty);
   $Builder::benchAt = $Builder::bench.getPosition();
}

function builderSeeScaleTyped()
{
   membersStep("typed 1 1 2 into the inspector: crate scale " @ $Builder::crate.getScale() @
               ", unsaved " @ EWorldEditor.isDirty @ ", the status says so " @
               (strstr(EditorStatus.text, "(unsaved)") >= 0));
}

function builderSeeGhostScaled()
{
   membersStep("the ghost's scale follows " @
               (VectorDist(builderGhostOf($Builder::crate).getScale(),
                           $Builder::crate.getScale()) < 0.01));
}

function builderInspectorShows(%text)
{
   %values = builderInspectorValues(EditorInspector);
   for (%i = 0; %i < getFieldCount(%values); %i++)
      if (getField(%values, %i) $= %text)
         return true;
   return false;
}

// ---- The first visit: edit and save --------------------------------------------------------

function builderFirstVisit()
{
   $Builder::crate = builderCrateAt($Builder::crateStart);
   membersStep("crate " @ ($Builder::crate != 0) @ " at " @ $Builder::crateStart);
   // The watcher joins over the network and stays while the builder edits.
   membersWaitFor("builderWatcherCame", "builderWalkToCrate", "the watcher come");
}

// Whether a member joined from elsewhere is in the world; the builder's own connection is
// the local one.
function builderWatcherCame()
{
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
   {
      %client = ClientGroup.getObject(%i);
      if (%client != nameToID(LocalClientConnection) && %client.entered)
         return true;
   }
   return false;
}

// The watcher leaves once it has seen the crate edited and the bench added.
function builderWatcherLeft()
{
   return ClientGroup.getCount() == 1;
}

function builderWalkToCrate()
{
   membersStep("the watcher came: members " @ ClientGroup.getCount());
   // The builder walks over to the crate and looks at its middle.
   LocalClientConnection.getControlObject().setTransform($Builder::standAt SPC "0 0 1 0");
   $firstPerson = true;
   membersWaitFor("builderStandsStill", "builderLookAtCrate", "the builder at the crate");
}

function builderStandsStill()
{
   %avatar = membersOwnAvatar();
   return VectorDist(%avatar.getPosition(), $Builder::standAt) < 0.5 && membersAtRest(%avatar);
}

function builderLookAtCrate()
{
   membersLookAt($Builder::crate.getWorldBoxCenter());
   membersWhenDrawn("builderOpenEditor");
}

function builderOpenEditor()
{
   membersStep("the world; screenshot " @ sampleScreenshot("user/builder-world.png"));
   $Builder::queued = 0;
   builderThen("builderKey(\"F11\", 1);");
   builderThen("builderKey(\"F11\", 0);");
   builderThen("builderSeeEditor();");
   builderThenScrollArrow(EditorTreeScroll, "down");
   builderThen("builderMoveOverCrate();");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeSelection();");
   builderThenScrollArrow(EditorInspectorScroll, "down");
   builderThenScrollArrow(EditorInspectorScroll, "up");
   builderThen("builderGripAxis();");
   builderThen("membersStep(\"the editor with its handles; screenshot \" @ " @
               "sampleScreenshot(\"user/builder-editor.png\"));");
   // Alt turns the drag into a rotation about the axis, Ctrl+Alt into a scaling along it.
   builderThenDragAxis("Left Alt");
   builderThen("builderSeeTurned();");
   builderThenCtrlKey("Z");
   builderThen("builderSeeRestored();");
   builderThenDragAxis("Left Ctrl\tLeft Alt");
   builderThen("builderSeeScaled();");
   builderThenCtrlKey("Z");
   builderThen("builderSeeRestored();");
   builderThenDragAxis("");
   builderThen("builderSeeMoved();");
   builderThenCtrlKey("Z");
   builderThen("membersStep(\"undo: crate at \" @ $Builder::crate.getPosition());");
   builderThenCtrlKey("Y");
   builderThen("membersStep(\"redo: crate at \" @ $Builder::crate.getPosition());");
   // Saved first, so that the typed scale alone marks the mission unsaved.
   builderThenCtrlKey("S");
   builderThen("membersStep(\"saved before typing: dirty \" @ EWorldEditor.isDirty);");
   // The scale typed into the inspector's row, as a person edits it: click, clear, type, Enter.
   builderThen("builderClickInspectorRow(\"1 1 1\");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThenTyping("End");
   for (%i = 0; %i < 5; %i++)
      builderThenTyping("Backspace");
   builderThenTyping("1\tSpace\t1\tSpace\t2\tReturn");
   builderThen("builderSeeScaleTyped();");
   builderThenCtrlKey("Z");
   builderThen("membersStep(\"undo the typed scale: \" @ $Builder::crate.getScale());");
   builderThenCtrlKey("Y");
   builderThen("membersStep(\"redo: \" @ $Builder::crate.getScale());");
   // The creator: its "Ground" group opened by its box, the bench chosen, "Add" pressed.
   builderThen("$Builder::benchesBefore = builderShapesOf(MissionGroup, \"SampleBench\");");
   builderThen("builderPointAtCreatorRow(0, 5);");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderPointAtCreatorRow(builderCreatorRow(\"SampleBench\"), 30);");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeBenchChosen();");
   builderThen("builderPointAtMiddle(EditorCreateButton);");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeBenchAdded();");
   builderThenUndoTheAdd();
   builderThenCopyAndPaste();
   builderThenDropToGround();
   builderThenDelete();
   builderThenBookmark();
   builderThenCtrlKey("S");
   builderThen("builderSeeSaved();");
   builderThen("membersStep(\"the file holds the new bench \" @ " @
               "(strstr(builderFileText($Sample::missionFile), $Builder::benchAt) >= 0));");
   builderThen("builderSeeGhostScaled();");
   builderThenTerrainBrushes();
   builderThen("builderKey(\"F11\", 1);");
   builderThen("builderKey(\"F11\", 0);");
   builderThen("membersWaitFor(\"builderWatcherLeft\", \"builderLeaveAndReturn\", " @
               "\"the watcher leave\");");
   builderStartQueue();
}

// A press on the arrow at the bottom (down) or top (up) of the container's upright bar.
function builderThenScrollArrow(%scroll, %arrow)
{
   builderThen("builderPointAtScrollArrow(" @ %scroll @ ", \"" @ %arrow @ "\");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeScrolled(" @ %scroll @ ", \"" @ %arrow @ "\");");
}

function builderPointAtScrollArrow(%scroll, %arrow)
{
   $Builder::scrollAtTop[%scroll] = %scroll.isAtTop();
   %at = %scroll.getScreenPosition();
   %extent = %scroll.getExtent();
   %y = %arrow $= "up" ? getWord(%at, 1) + 8 : getWord(%at, 1) + getWord(%extent, 1) - 8;
   windowMouseMove(getWord(%at, 0) + getWord(%extent, 0) - 8, %y);
}

function builderSeeScrolled(%scroll, %arrow)
{
   membersStep(%scroll.getName() @ "'s " @ %arrow @ " arrow: at the top before " @
               $Builder::scrollAtTop[%scroll] @ ", now " @ %scroll.isAtTop() @
               ", its content taller " @
               (getWord(%scroll.getObject(0).getExtent(), 1) > getWord(%scroll.getExtent(), 1)));
}

function builderSeeEditor()
{
   membersStep("editor open " @ EditorGui.isAwake() @ ", showing " @
               Canvas.getContent().getName() @ ", tree items " @
               (EditorTree.getItemCount() > 10));
}

function builderMoveOverCrate()
{
   %point = builderScreenPoint($Builder::crate.getWorldBoxCenter());
   windowMouseMove(getWord(%point, 0), getWord(%point, 1));
}

function builderSeeSelection()
{
   %selected = EWorldEditor.getSelectionSize() == 1 ?
               EWorldEditor.getSelectedObject(0) : 0;
   membersStep("selected " @ EWorldEditor.getSelectionSize() @ ", the crate " @
               (%selected == $Builder::crate) @ ", inspecting the crate " @
               (EditorInspector.getInspectObject() == $Builder::crate) @
               ", inspector shows its position " @
               builderInspectorShows($Builder::crate.getPosition()) @ " and datablock " @
               builderInspectorShows($Builder::crate.getDataBlock().getName()) @
               ", tree shows it " @
               (EditorTree.getSelectedObject() == $Builder::crate));
}

// The mouse on an axis of the gizmo (the x axis unless given), 60 percent along it; the axis
// is as long on the screen as the editor draws it from the avatar's distance.
function builderGripAxis()
{
   builderGripAxisOf("1 0 0");
}

function builderGripAxisOf(%axis)
{
   %origin = EWorldEditor.getSelectionBoxCentroid();
   %distance = VectorDist(%origin, LocalClientConnection.getControlObject().getPosition());
   %length = %distance * EWorldEditor.axisGizmoMaxScreenLen /
             getWord(EWorldEditor.getExtent(), 0);
   %grip = builderScreenPoint(VectorAdd(%origin, VectorScale(%axis, %length * 0.6)));
   $Builder::gripX = getWord(%grip, 0);
   $Builder::gripY = getWord(%grip, 1);
   windowMouseMove($Builder::gripX, $Builder::gripY);
}

// The x axis dragged right by dragPixels in three moves, the keys (a tab between each) held.
function builderThenDragAxis(%keys)
{
   for (%i = 0; %i < getFieldCount(%keys); %i++)
      builderThen("builderKey(\"" @ getField(%keys, %i) @ "\", 1);");
   builderThen("builderGripAxis();");
   builderThen("windowMouseButton(0, 1);");
   for (%i = 1; %i <= 3; %i++)
      builderThen("builderDragStep(" @ %i @ ", 3);");
   builderThen("windowMouseButton(0, 0);");
   for (%i = getFieldCount(%keys) - 1; %i >= 0; %i--)
      builderThen("builderKey(\"" @ getField(%keys, %i) @ "\", 0);");
}

function builderSeeTurned()
{
   %rotation = $Builder::crate.rotation;
   membersStep("alt-dragged: turned about " @ getWords(%rotation, 0, 2) @ " by " @
               mFloatLength(getWord(%rotation, 3), 0) @ " degrees");
}

function builderSeeScaled()
{
   %scale = $Builder::crate.getScale();
   membersStep("ctrl-alt-dragged: scale " @ mFloatLength(getWord(%scale, 0), 3) SPC
               getWords(%scale, 1, 2));
}

function builderSeeRestored()
{
   membersStep("undo: crate at " @ $Builder::crate.getPosition() @ ", rotation " @
               $Builder::crate.rotation @ ", scale " @ $Builder::crate.getScale());
}

function builderDragStep(%step, %steps)
{
   windowMouseMove($Builder::gripX + $Builder::dragPixels * %step / %steps, $Builder::gripY);
}

function builderSeeMoved()
{
   %moved = VectorSub($Builder::crate.getPosition(), $Builder::crateStart);
   membersStep("dragged " @ $Builder::dragPixels @ " pixels: crate at " @
               $Builder::crate.getPosition() @ ", moved " @ %moved @ ", ghost follows " @
               (VectorDist(builderGhostOf($Builder::crate).getPosition(),
                           $Builder::crate.getPosition()) < 0.01));
}

function builderGhostOf(%object)
{
   return ServerConnection.resolveGhostID(LocalClientConnection.getGhostID(%object));
}

function builderSeeSaved()
{
   $Builder::moved = $Builder::crate.getPosition();
   membersStep("saved: dirty " @ EWorldEditor.isDirty @ ", the file holds the crate " @
               (strstr(builderFileText($Sample::missionFile), $Builder::moved) >= 0));
}

function builderFileText(%path)
{
   %file = new FileObject();
   %text = "";
   if (%file.openForRead(%path))
      while (!%file.isEOF())
         %text = %text @ %file.readLine() @ "\n";
   %file.delete();
   return %text;
}

function builderLeaveAndReturn()
{
   membersStep("the watcher left: members " @ ClientGroup.getCount());
   membersStep("editor open " @ EditorGui.isAwake() @ ", showing " @
               Canvas.getContent().getName());
   sampleLeaveWorld();
   MainMenuEnterButton.schedule(300, "performClick");
}

// ---- The second visit: the mission loaded again from its file --------------------------

function builderSecondVisit()
{
   %crate = builderCrateAt($Builder::moved);
   membersStep("again: a crate at " @ $Builder::moved @ " " @ (%crate != 0) @
               " of scale " @ (%crate ? %crate.getScale() : "none") @
               ", a crate at " @ $Builder::crateStart @ " " @
               (builderCrateAt($Builder::crateStart) != 0));
   membersStep("again: benches in the mission " @ builderShapesOf(MissionGroup, "SampleBench"));
   quit();
}
