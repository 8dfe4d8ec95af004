// The builder's steps with the terrain editor (members/builder.cs queues them): Ctrl+T, the
// raise brush pressed on the ground ahead, then on that bump the lower brush (2),
// the smooth brush (3) and the flatten brush (4) a square aside, and the paint brush (5),
// each undone with Ctrl+Z; a last Ctrl+Z takes the bump away. The brush is three squares
// wide; heights are read at grid points: the bump's middle, the square east of it (inside
// the bump at its edge) and the one east of that (outside it). A line per step.

$Builder::groundPoint = "24 -32";
$Builder::groundEdge = "32 -32";
$Builder::groundBeside = "40 -32";

function builderThenTerrainBrushes()
{
   builderThenCtrlKey("T");
   builderThen("builderPointAtGround($Builder::groundPoint);");
   builderThen("builderKeepGround(\"before\");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeTerrainBrush();");
   builderThen("builderSeeGround(\"raised\", \"before\");");
   builderThen("builderKeepGround(\"raised\");");
   builderThenTerrainStroke("2", $Builder::groundPoint, "lowered", false);
   builderThenTerrainStroke("3", $Builder::groundEdge, "smoothed", false);
   builderThenTerrainStroke("4", $Builder::groundEdge, "flattened", true);
   builderThenTerrainPaint();
   builderThenCtrlKey("Z");
   builderThen("builderSeeGround(\"undo the raise\", \"before\");");
   builderThenCtrlKey("T");
}

// A brush chosen by its key, one click on the grid point, and Ctrl+Z; the lines tell whether
// the three heights are level when %level is set.
function builderThenTerrainStroke(%key, %point, %what, %level)
{
   builderThenTyping(%key);
   builderThen("builderPointAtGround(\"" @ %point @ "\");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderSeeGround(\"" @ %what @ "\", \"raised\", " @ %level @ ");");
   builderThenCtrlKey("Z");
   builderThen("builderSeeGround(\"undo: " @ %what @ "\", \"raised\", " @ %level @ ");");
}

// The ground's look at the bump's middle before the paint brush, after it and after Ctrl+Z.
function builderThenTerrainPaint()
{
   builderThenTyping("5");
   builderThen("builderPointAtGround($Builder::groundPoint);");
   builderThen("builderShowPaint(\"before painting\");");
   builderThen("windowMouseButton(0, 1);");
   builderThen("windowMouseButton(0, 0);");
   builderThen("builderShowPaint(\"painted\");");
   builderThenCtrlKey("Z");
   builderThen("builderShowPaint(\"undo the paint\");");
}

function builderPointAtGround(%xy)
{
   %point = builderScreenPoint(%xy SPC getTerrainHeight(%xy));
   $Builder::groundScreen = %point;
   windowMouseMove(getWord(%point, 0), getWord(%point, 1));
}

function builderKeepGround(%name)
{
   $Builder::ground[%name] = builderGroundHeights();
   if (%name $= "before")
      membersStep("terrain editor shown " @ ETerrainEditor.isVisible() @
                  ", world editor shown " @ EWorldEditor.isVisible());
}

// The heights at the bump's middle, its edge and beside it.
function builderGroundHeights()
{
   return getTerrainHeight($Builder::groundPoint) SPC getTerrainHeight($Builder::groundEdge) SPC
          getTerrainHeight($Builder::groundBeside);
}

function builderHeightWord(%change)
{
   return %change > 0.01 ? "higher" : (%change < -0.01 ? "lower" : "same");
}

// How the three heights stand against those kept under the name, and, with %level set,
// whether they are level.
function builderSeeGround(%what, %against, %level)
{
   %now = builderGroundHeights();
   %then = $Builder::ground[%against];
   %text = "";
   for (%i = 0; %i < 3; %i++)
      %text = %text SPC builderHeightWord(getWord(%now, %i) - getWord(%then, %i));
   if (%level)
      %text = %text @ ", level " @ (mAbs(getWord(%now, 0) - getWord(%now, 1)) < 0.01 &&
                                    mAbs(getWord(%now, 1) - getWord(%now, 2)) < 0.01);
   membersStep(%what @ ": against " @ %against @ " the middle, edge and beside" @ %text);
}

function builderSeeTerrainBrush()
{
   membersStep("the terrain editor's brush; screenshot " @
               sampleScreenshot("user/builder-terrain.png"));
}

function builderShowPaint(%what)
{
   membersStep(%what @ " " @ ETerrainEditor.paintMaterial @ " at " @ $Builder::groundScreen @
               "; screenshot " @ sampleScreenshot("user/builder-" @ getWord(%what, 0) @ ".png"));
}
