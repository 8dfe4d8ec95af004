// The watcher of the editors' test, a member joined over the network to the world the
// builder hosts. It finds the crate the builder will edit and says where it stands; it
// stays while the builder edits, sees the same crate at the place and of the scale the
// builder leaves it, sees the bench the builder adds, and leaves. A line per step
// ("step: ..."). A member's copies of the datablocks carry no names; the shape file tells
// the crates and benches.

$CrateWatcher::start = "30 -40 0";
$CrateWatcher::moved = "42 -40 0";
$CrateWatcher::scaled = "1 1 2";
$Members::limitMs = 180000;

function sampleDriverEnteredWorld()
{
   membersWaitFor("crateWatcherFindsCrate", "crateWatcherSawCrate", "the crate");
}

function sampleDriverVisitFailed(%why)
{
   membersStep("the visit failed: " @ %why);
   quit();
}

// The shapes of the shape file this member's connection shows.
function crateWatcherShapes(%shapeFile)
{
   %shapes = "";
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
   {
      %object = ServerConnection.getObject(%i);
      if (%object.getClassName() $= "StaticShape" &&
          strstr(%object.getDataBlock().shapeFile, %shapeFile) >= 0)
         %shapes = %shapes SPC %object;
   }
   return trim(%shapes);
}

// The crate this member's connection shows at the position, 0 when none stands there.
function crateWatcherCrateAt(%position)
{
   %crates = crateWatcherShapes("crate.dts");
   for (%i = 0; %i < getWordCount(%crates); %i++)
      if (VectorDist(getWord(%crates, %i).getPosition(), %position) < 0.01)
         return getWord(%crates, %i);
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
   membersWaitFor("crateWatcherCrateEdited", "crateWatcherSawEdit", "the crate edited");
}

// The builder moves the crate, takes the move back and does it again, then types its
// scale: the same crate ends at the moved place with the new scale.
function crateWatcherCrateEdited()
{
   %crate = $CrateWatcher::crate;
   return isObject(%crate) &&
          VectorDist(%crate.getPosition(), $CrateWatcher::moved) < 0.01 &&
          VectorDist(%crate.getScale(), $CrateWatcher::scaled) < 0.01;
}

// The benches shown by now are the mission's; one that comes later is the one added.
function crateWatcherSawEdit()
{
   membersStep("sees the same crate at " @ $CrateWatcher::crate.getPosition() @
               " of scale " @ $CrateWatcher::crate.getScale());
   $CrateWatcher::benches = " " @ crateWatcherShapes("bench.dts") @ " ";
   membersWaitFor("crateWatcherBenchAdded", "crateWatcherSawBench", "the bench added");
}

function crateWatcherBenchAdded()
{
   %benches = crateWatcherShapes("bench.dts");
   for (%i = 0; %i < getWordCount(%benches); %i++)
      if (strstr($CrateWatcher::benches, " " @ getWord(%benches, %i) @ " ") < 0)
      {
         $CrateWatcher::bench = getWord(%benches, %i);
         return true;
      }
   return false;
}

function crateWatcherSawBench()
{
   membersStep("sees a bench come at " @ $CrateWatcher::bench.getPosition());
   quit();
}
