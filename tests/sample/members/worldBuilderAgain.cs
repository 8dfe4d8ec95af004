// The world tools' builder started again: the ground raised, the area dragged, the lighting
// cache written by the relighting, all as the first start saved them. The height the first
// start raised the ground to is in user/worldBuilderSaved.cs, which that start wrote.
function sampleDriverStart()
{
   sampleEnterWorld();
}

function sampleDriverEnteredWorld()
{
   %height = getTerrainHeight($WorldBuilder::groundPoint);
   echo("worldBuilder: again the ground at " @ $WorldBuilder::groundPoint @ " stands at " @
        %height);
   membersStep("again: the ground as raised " @ (mAbs(%height - $WorldBuilder::raised) < 0.01) @
               ", the mission's area " @ MissionArea.getArea());
   quit();
}
