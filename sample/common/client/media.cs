// The sample world's media: client side. The media screens the server sends are loaded and
// played here, the radio tunes in while the member's avatar is in the speaker's zone, and
// the keys of the game station are bound while the member plays it. Without a sound output
// the radio stays silent and everything else goes on.

$Sample::radioVolume = 0.8;
// How often (milliseconds) the client looks for media screens that arrived.
$Sample::screenSearchMs = 1000;

function mediaClientStart()
{
   initAVPlayer();
   sampleRadioStart();
   new ActionMap(SampleMediaMap);
   SampleMediaMap.bindCmd(keyboard, "u", "sampleUseStation();", "");
   new ActionMap(SampleStationMap);
   SampleStationMap.bindCmd(keyboard, "left", "sampleStationMove(\"left\");", "");
   SampleStationMap.bindCmd(keyboard, "right", "sampleStationMove(\"right\");", "");
   SampleStationMap.bindCmd(keyboard, "down", "sampleStationMove(\"down\");", "");
   SampleStationMap.bindCmd(keyboard, "up", "sampleStationMove(\"turn\");", "");
   SampleStationMap.bindCmd(keyboard, "z", "sampleStationMove(\"turnBack\");", "");
   SampleStationMap.bindCmd(keyboard, "space", "sampleStationMove(\"drop\");", "");
   SampleStationMap.bindCmd(keyboard, "escape", "sampleLeaveStation();", "");
}

function mediaClientEnteredWorld()
{
   if (isObject(SampleMediaMap))
      SampleMediaMap.push();
   sampleFindMediaScreens();
}

// A line for the member (in the chat when there is one) and for the log.
function sampleMediaNote(%text)
{
   echo("sample: " @ %text);
   if (isFunction("chatHudAddLine"))
      chatHudAddLine(%text);
}

// ---- Media screens ----

// Every screen among the ghosts is loaded once; screens that come into view later (a new
// ghost) are found by the next look.
function sampleFindMediaScreens()
{
   cancel($Sample::screenSearch);
   if (!isObject(ServerConnection))
      return;
   %count = ServerConnection.getCount();
   for (%i = 0; %i < %count; %i++)
   {
      %object = ServerConnection.getObject(%i);
      if (%object.getClassName() $= "TheoraRenderer" && !%object.sampleLoaded)
      {
         %object.sampleLoaded = 1;
         %object.load();
      }
   }
   $Sample::screenSearch = schedule($Sample::screenSearchMs, 0, "sampleFindMediaScreens");
}

function TheoraRenderer::onLoad(%this)
{
   %this.play();
   if (!%this.sampleAnnounced)
      echo("sample: the media screen plays " @ %this.getMediaFile());
   %this.sampleAnnounced = 1;
}

function TheoraRenderer::onError(%this)
{
   echo("sample: the media screen cannot play " @ %this.getMediaFile());
}

// ---- The radio ----

function sampleRadioStart()
{
   $Sample::radioReady = fmodInitialize();
   if ($Sample::radioReady)
      echo("sample: the radio is ready");
   else
      echo("sample: no sound output for the radio; it stays silent");
}

function clientCmdSampleRadioZone(%entered, %zone, %url)
{
   if (!$Sample::radioReady)
   {
      if (%entered)
         echo("sample: the radio's zone, without sound");
      return;
   }
   if (!%entered)
   {
      fmodPopStream(%zone);
      sampleMediaNote("The radio fades out.");
      return;
   }
   if (!fmodPushStream(%zone, %url))
      return;
   fmodSetTopChannelVolume($Sample::radioVolume);
   sampleMediaNote("The radio tunes in to " @ %url @ ".");
   cancel($Sample::radioWatch);
   $Sample::radioWatch = schedule(1000, 0, "sampleWatchRadio", 30);
}

// Tells once what the station plays, when its first title has come.
function sampleWatchRadio(%triesLeft)
{
   if (fmodIsPlaying() && fmodGetTitle() !$= "")
   {
      sampleMediaNote("On the radio: " @ fmodGetTitle());
      return;
   }
   if (%triesLeft > 0 && fmodIsTopChannelAvailable())
      $Sample::radioWatch = schedule(1000, 0, "sampleWatchRadio", %triesLeft - 1);
}

// ---- The game station ----

function sampleUseStation()
{
   commandToServer('SampleUseStation');
}

function sampleStationMove(%move)
{
   commandToServer('SampleStationMove', %move);
}

function sampleLeaveStation()
{
   commandToServer('SampleLeaveStation');
}

function clientCmdSampleStationStarted()
{
   $Sample::playingStation = 1;
   if (isObject(SampleStationMap))
      SampleStationMap.push();
   sampleMediaNote("You play the game station: arrows move and turn, space drops, escape leaves.");
}

function clientCmdSampleStationScore(%score, %level)
{
   sampleMediaNote("Score " @ %score @ ", level " @ %level @ ".");
}

function clientCmdSampleStationOver(%score)
{
   $Sample::playingStation = 0;
   if (isObject(SampleStationMap))
      SampleStationMap.pop();
   sampleMediaNote("Game over: your score is " @ %score @ ".");
}

function clientCmdSampleStationRefused(%why)
{
   sampleMediaNote(%why);
}
