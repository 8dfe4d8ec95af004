// The builder of the world tools' test, with the input helpers of builder.cs. In the world
// its program serves it opens the world editor (F11), chooses the terrain editor from the
// Tools menu and raises the ground with the brush, opens the mission-area editor (Ctrl+M) and
// drags the area's right edge, saves mission and terrain (Ctrl+S), relights from the menu, the
// whole mission and then only near the view, then makes a terrain with the terraformer (the menu, "Make") and applies it ("Apply").
// Every key and mouse action goes to the window as the window system sends it; a line per
// step ("step: ..."). The height the brush raised is kept in user/worldBuilderSaved.cs for the
// second start.

// 30 units south of the point the brush raises, so that the brush lies in the middle of the view.
$WorldBuilder::standAt = "27 -76 0";
$WorldBuilder::groundPoint = "27 -46";
// The right edge of the area, dragged in four moves of four pixels.
$WorldBuilder::areaDragMoves = 4;
$WorldBuilder::areaDragPixels = 4;

function sampleDriverStart()
{
   sampleEnterWorld();
}

function sampleDriverEnteredWorld()
{
   LocalClientConnection.getControlObject().setTransform($WorldBuilder::standAt SPC "0 0 1 0");
   $firstPerson = true;
   membersWaitFor("worldBuilderStandsStill", "worldBuilderLookDown", "the builder standing");
}

function worldBuilderStandsStill()
{
   %avatar = membersOwnAvatar();
   return VectorDist(%avatar.getPosition(), $WorldBuilder::standAt) < 0.5 &&
          membersAtRest(%avatar);
}

function worldBuilderLookDown()
{
   membersLookAt($WorldBuilder::groundPoint SPC getTerrainHeight($WorldBuilder::groundPoint));
   membersWhenDrawn("worldBuilderWork");
}

// ---- Steps -------------------------------------------------------------------------------

function worldBuilderWork()
{
   $Builder::queued = 0;
   builderThen("builderKey(\"F11\", 1);");
   builderThen("builderKey(\"F11\", 0);");
   builderThen("membersStep(\"editor open \" @ EditorGui.isAwake() @ \", tools menu \" @ " @
               "EditorToolsMenu.isAwake());");
   // The terrain editor from the Tools menu; its raise brush held on the ground.
   worldBuilderThenMenu($EditorTools::terrainItem - 1);
   builderThen("worldBuilderPointAtGround();");
   builderThen("windowMouseButton(0, 1);");
   builderThen("membersStep(\"the terrain editor's brush; screenshot \" @ " @
               "sampleScreenshot(\"user/worldTools-brush.png\"));");
   builderThen("windowMouseButton(0, 0);");
   builderThen("worldBuilderSeeRaised();");
   builderThenCtrlKey("T");
   // The mission-area editor: its right edge dragged right.
   builderThenCtrlKey("M");
   builderThen("worldBuilderSeeAreaOpen();");
   builderThen("worldBuilderPointAtAreaEdge();");
   builderThen("windowMouseButton(0, 1);");
   for (%i = 1; %i <= $WorldBuilder::areaDragMoves; %i++)
      builderThen("worldBuilderDragAreaEdge(" @ %i @ ");");
   builderThen("windowMouseButton(0, 0);");
   builderThen("worldBuilderSeeAreaDragged();");
   builderThen("membersStep(\"the mission-area editor; screenshot \" @ " @
               "sampleScreenshot(\"user/worldTools-missionArea.png\"));");
   builderThenCtrlKey("M");
   builderThenCtrlKey("S");
   builderThen("worldBuilderSeeSaved();");
   // Relighting from the menu, once the saved terrain's checksum has reached the view.
   worldBuilderThenMenu($EditorTools::relightItem - 1);
   builderThen("membersWaitFor(\"worldBuilderRelit\", \"worldBuilderRelightNear\", " @
               "\"the relighting end\");");
   builderStartQueue();
}

function worldBuilderRelit()
{
   return $Editor::relightsDone == 1;
}

function worldBuilderRelitNear()
{
   return $Editor::relightsDone == 2;
}

// The menu's sixth row: only the buildings near the view are lit again.
function worldBuilderRelightNear()
{
   membersStep("relit: relighting wanted " @ $Editor::needsRelight @ ", cache " @
               editorLightingCacheFile());
   $Builder::queued = 0;
   worldBuilderThenMenu(4);
   builderThen("membersWaitFor(\"worldBuilderRelitNear\", \"worldBuilderTerraform\", " @
               "\"the relighting near the view end\");");
   builderStartQueue();
}

function worldBuilderTerraform()
{
   membersStep("relit near the view: the filter off again " @ !$SceneLighting::kvFilterRelight @
               ", caching as before " @
               ($pref::sceneLighting::cacheLighting $= $Editor::keptCacheLighting));
   $Builder::queued = 0;
   worldBuilderThenMenu($EditorTools::terraformerItem - 1);
   builderThen("membersStep(\"terraformer open \" @ editorToolIsOpen(TerraformerGui));");
   builderThen("$WorldBuilder::beforeTerraform = worldBuilderHeights();");
   worldBuilderThenClick(TerraformerMakeButton);
   builderThen("membersStep(\"made: \" @ worldBuilderPreviewShown() @ \"; screenshot \" @ " @
               "sampleScreenshot(\"user/worldTools-terraformer.png\"));");
   worldBuilderThenClick(TerraformerApplyButton);
   builderThen("worldBuilderSeeApplied();");
   // A building dropped to the ground asks for the light to be worked out again.
   builderThen("EWorldEditor.clearSelection(); EWorldEditor.selectObject(SampleHouse); " @
               "editorDropToGround();");
   builderThen("membersStep(\"dropped the house: relighting wanted \" @ $Editor::needsRelight);");
   builderThen("builderKey(\"F11\", 1);");
   builderThen("builderKey(\"F11\", 0);");
   builderThen("membersStep(\"editor open \" @ EditorGui.isAwake()); quit();");
   builderStartQueue();
}

// ---- The Tools menu ----------------------------------------------------------------------

// A click on the menu's title, then on the row of the list it drops down (0 the first).
function worldBuilderThenMenu(%row)
{
   builderThen("windowMouseMove(12, $EditorTools::menuHeight / 2);");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("worldBuilderPointAtMenuRow(" @ %row @ ");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
}

// The list is the one control of the frame on the background the bar pushed last.
function worldBuilderPointAtMenuRow(%row)
{
   %background = Canvas.getObject(Canvas.getCount() - 1);
   if (%background.getClassName() !$= "GuiMenuBackgroundCtrl")
   {
      membersStep("the Tools menu did not open: on top " @ %background.getClassName() SPC
                  %background.getName());
      return;
   }
   %list = %background.getObject(0).getObject(0);
   %at = %list.getScreenPosition();
   %rowHeight = getWord(%list.getExtent(), 1) / %list.rowCount();
   windowMouseMove(getWord(%at, 0) + 20, getWord(%at, 1) + mFloor((%row + 0.5) * %rowHeight));
}

function worldBuilderThenClick(%control)
{
   builderThen("builderPointAtMiddle(" @ %control @ ");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
}

// ---- The terrain -------------------------------------------------------------------------

function worldBuilderPointAtGround()
{
   $WorldBuilder::groundBefore = getTerrainHeight($WorldBuilder::groundPoint);
   membersStep("terrain editor shown " @ ETerrainEditor.isVisible());
   %point = builderScreenPoint($WorldBuilder::groundPoint SPC $WorldBuilder::groundBefore);
   windowMouseMove(getWord(%point, 0), getWord(%point, 1));
}

function worldBuilderSeeRaised()
{
   $WorldBuilder::raised = getTerrainHeight($WorldBuilder::groundPoint);
   echo("worldBuilder: the ground at " @ $WorldBuilder::groundPoint @ " rose from " @
        $WorldBuilder::groundBefore @ " to " @ $WorldBuilder::raised);
   membersStep("raised: the ground higher " @
               ($WorldBuilder::raised > $WorldBuilder::groundBefore + 0.1) @
               ", terrain unsaved " @ editorTerrainChanged());
}

// Heights on a line across the terrain, to tell whether it changed.
function worldBuilderHeights()
{
   %heights = "";
   for (%x = -300; %x <= 300; %x += 50)
      %heights = %heights SPC mFloatLength(getTerrainHeight(%x SPC %x / 2), 2);
   return trim(%heights);
}

function worldBuilderPreviewShown()
{
   return "preview " @ TerraformerPreview.isAwake() @ ", seed " @
          (TerraformerSeed.getValue() !$= "");
}

function worldBuilderSeeApplied()
{
   %after = worldBuilderHeights();
   %inRange = true;
   %top = TerraformerBase.getValue() + TerraformerRange.getValue();
   for (%i = 0; %i < getWordCount(%after); %i++)
   {
      %h = getWord(%after, %i);
      if (%h < TerraformerBase.getValue() - 0.01 || %h > %top + 0.01)
         %inRange = false;
   }
   echo("worldBuilder: heights before the terraformer " @ $WorldBuilder::beforeTerraform @
        ", after " @ %after);
   membersStep("applied: the heights changed " @ (%after !$= $WorldBuilder::beforeTerraform) @
               ", within base and range " @ %inRange @ ", terrain unsaved " @
               editorTerrainChanged() @ ", relighting wanted " @ $Editor::needsRelight);
}

// ---- The mission area --------------------------------------------------------------------

function worldBuilderSeeAreaOpen()
{
   membersStep("mission area open " @ editorToolIsOpen(MissionAreaGui) @ ", area " @
               EMissionAreaEditor.getArea() @ ", the mission's " @ MissionArea.getArea());
}

// The right edge's handle: the area's corners through the map's scale from world to pixels,
// the terrain's corner at the map's corner.
function worldBuilderPointAtAreaEdge()
{
   %area = EMissionAreaEditor.getArea();
   %at = EMissionAreaEditor.getScreenPosition();
   %scale = getWord(EMissionAreaEditor.getExtent(), 0) / (Terrain.squareSize * 256);
   %corner = Terrain.getPosition();
   %x0 = getWord(%at, 0) + mFloor((getWord(%area, 0) - getWord(%corner, 0)) * %scale + 0.5);
   %y0 = getWord(%at, 1) + mFloor((getWord(%area, 1) - getWord(%corner, 1)) * %scale + 0.5);
   %x1 = %x0 + mFloor(getWord(%area, 2) * %scale + 0.5) - 1;
   %y1 = %y0 + mFloor(getWord(%area, 3) * %scale + 0.5) - 1;
   $WorldBuilder::edgeX = %x1;
   $WorldBuilder::edgeY = mFloor((%y0 + %y1) / 2);
   windowMouseMove($WorldBuilder::edgeX, $WorldBuilder::edgeY);
}

function worldBuilderDragAreaEdge(%move)
{
   windowMouseMove($WorldBuilder::edgeX + %move * $WorldBuilder::areaDragPixels,
                   $WorldBuilder::edgeY);
}

function worldBuilderSeeAreaDragged()
{
   membersStep("dragged: the mission's area " @ MissionArea.getArea() @ ", shown " @
               (strstr(MissionAreaText.getValue(), MissionArea.getArea()) >= 0) @
               ", unsaved " @ EWorldEditor.isDirty);
}

// Field names are written as the program first met them ("Area").
function worldBuilderSeeSaved()
{
   %mission = builderFileText($Sample::missionFile);
   %kept = new FileObject();
   if (%kept.openForWrite("user/worldBuilderSaved.cs"))
   {
      %kept.writeLine("$WorldBuilder::groundPoint = \"" @ $WorldBuilder::groundPoint @ "\";");
      %kept.writeLine("$WorldBuilder::raised = " @ $WorldBuilder::raised @ ";");
   }
   %kept.delete();
   membersStep("saved: the file holds the area " @
               (strstr(strlwr(%mission), "area = \"" @ MissionArea.getArea() @ "\"") >= 0) @
               ", terrain unsaved " @ editorTerrainChanged() @ ", relighting wanted " @
               $Editor::needsRelight);
}
