// The client frame benchmark's member: once in the world, in third person among the load
// test's members, it writes when the first frame of the world was drawn (the monotonic
// clock's milliseconds, which the runner compares with the program's start), then the frame
// rate, sampled each second for $Frames::seconds seconds, and the mean time of each pass of
// a frame over those seconds, from performance probes sampling every frame; then it quits.
$Frames::seconds = 10;
$Frames::settleMs = 3000;
$Frames::passes = "terrain interiors shapes avatars sky water scene gui present";

function sampleDriverEnteredWorld()
{
   $firstPerson = false;
   // The scheduled call runs before the frame of its step is drawn; the one it schedules,
   // after.
   schedule(0, 0, "framesAfterFirstStep");
}

function framesAfterFirstStep()
{
   schedule(0, 0, "framesFirstDrawn");
}

function framesFirstDrawn()
{
   echo("frames: first world frame at " @ getRealTime());
   schedule($Frames::settleMs, 0, "framesStart");
}

function framesStart()
{
   $Probe::finishPasses = $Frames::finishPasses;
   for (%i = 0; %i < getWordCount($Frames::passes); %i++)
   {
      %pass = getWord($Frames::passes, %i);
      ProbeManager.addProbeMovingAverage("Logging", "frames." @ %pass, "frame." @ %pass, 65536, 0);
   }
   ProbeManager.addProbeMovingAverage("Logging", "frames.frame", "frame", 65536, 0);
   $Frames::count = 0;
   $Frames::sum = 0;
   echo("frames: measuring from " @ getRealTime());
   schedule(1000, 0, "framesSample");
}

function framesSample()
{
   $Frames::sum += $fps::real;
   $Frames::count++;
   if ($Frames::count < $Frames::seconds)
   {
      schedule(1000, 0, "framesSample");
      return;
   }
   for (%i = 0; %i < getWordCount($Frames::passes); %i++)
   {
      %pass = getWord($Frames::passes, %i);
      echo("frames: pass " @ %pass @ " " @ ProbeManager.getProbeAverage("frames." @ %pass) @ " ms");
   }
   echo("frames: pass frame " @ ProbeManager.getProbeAverage("frames.frame") @ " ms");
   echo("frames: measured to " @ getRealTime() @ "; frames per second " @
        $Frames::sum / $Frames::count);
   sampleLeaveWorld();
   quit();
}

function sampleDriverVisitFailed(%why)
{
   echo("frames: failed: " @ %why);
   quit();
}
