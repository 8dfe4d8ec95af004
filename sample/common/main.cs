// The sample mod: logs that it started, schedules one call and quits from it.

function doStart()
{
   echo("sample: doStart ran; mods are " @ $modPath);
   schedule(100, 0, "sampleFinish");
}

function sampleFinish()
{
   echo("sample: the scheduled call ran at " @ getSimTime() @ " ms of simulated time");
   doQuit();
}

function onExit()
{
   echo("sample: onExit");
}
