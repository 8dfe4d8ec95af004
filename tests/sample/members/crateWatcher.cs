// The watcher of the editors' test, a member joined over the network to the world the
// builder hosts: it finds the crate the builder will edit, says where it stands, and leaves.
// A line per step ("step: ..."). A member's copies of the datablocks carry no names; the
// shape file tells the crates.

$CrateWatcher::start = "30 -40 0";
$Members::limitMs = 120000;

function sampleDriverEnteredWorld()
{
   membersWaitFor("crateWatcherFindsCrate", "crateWatcherSawCrate", "the crate");
}

function sampleDriverVisitFailed(%why)
{
   membersStep("the visit failed: " @ %why);
   quit();
}

// The crate this member's connection shows at the position, 0 when none stands there.
function crateWatcherCrateAt(%position)
{
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
   {
      %object = ServerConnection.getObject(%i);
      if (%object.getClassName() $= "StaticShape" &&
          strstr(%object.getDataBlock().shapeFile, "crate.dts") >= 0 &&
          VectorDist(%object.getPosition(), %position) < 0.01)
         return %object;
   }
   return 0;
}

function crateWatcherFindsCrate()
{
   $CrateWatcher::crate = crateWatcherCrateAt($CrateWatcher::start);
   return $CrateWatcher::crate != 0;
}

function crateWatcherSawCrate()
{
   membersStep("sees the crate at " @ $CrateWatcher::crate.getPosition());
   quit();
}
