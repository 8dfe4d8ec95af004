// The sample world's media: server side. The mission holds the media screen (it plays its
// video on each member's own machine), the radio speaker with its zone, and the game
// station. Here: their datablocks, the zone telling a member's client to tune in or out,
// and the game station played by the member who uses it.

// How near (metres from its centre) a member's avatar must stand to use the game station.
$Sample::stationReach = 4;

datablock BlockGameBaseData(SampleGameStationData)
{
   category = "Media";
   shapeFile = "common/art/shapes/gameStation.dts";
   flickerMode = 1;
};

datablock TriggerData(SampleRadioZoneData)
{
   tickPeriodMS = 1000;
};

function mediaServerMissionLoaded()
{
   if (isObject(SampleMediaScreen))
      echo("sample: the media screen shows " @ SampleMediaScreen.mediaFileName);
   if (isObject(SampleRadioZone))
      echo("sample: the radio speaker's zone plays " @ SampleRadioZone.stationURL);
   if (isObject(SampleGameStation))
      echo("sample: the game station waits for a player");
}

function mediaClientLeft(%client)
{
   if (isObject(%client.station))
      %client.station.action_GameOver();
}

// ---- The radio's zone: a member's avatar inside it hears the speaker's station ----

function SampleRadioZoneData::onEnterTrigger(%this, %zone, %obj)
{
   %client = %obj.getControllingClient();
   if (isObject(%client))
      commandToClient(%client, 'SampleRadioZone', 1, %zone.getId(), %zone.stationURL);
}

function SampleRadioZoneData::onLeaveTrigger(%this, %zone, %obj)
{
   %client = %obj.getControllingClient();
   if (isObject(%client))
      commandToClient(%client, 'SampleRadioZone', 0, %zone.getId(), %zone.stationURL);
}

// ---- The game station ----

// The nearest station within reach of the member's avatar, or 0.
function sampleStationNear(%client)
{
   %body = %client.getControlObject();
   if (!isObject(%body))
      return 0;
   %position = %body.getPosition();
   %nearest = 0;
   initContainerRadiusSearch(%position, $Sample::stationReach, $TypeMasks::StaticShapeObjectType);
   while ((%found = containerSearchNext()) != 0)
   {
      if (%found.getClassName() $= "BlockGameTheGrind" && %nearest == 0)
         %nearest = %found;
   }
   return %nearest;
}

function serverCmdSampleUseStation(%client)
{
   %station = sampleStationNear(%client);
   if (!isObject(%station))
   {
      commandToClient(%client, 'SampleStationRefused', "No game station within reach.");
      return;
   }
   if (isObject(%station.player) && %station.player != %client)
   {
      commandToClient(%client, 'SampleStationRefused', "Someone else is playing this station.");
      return;
   }
   %station.player = %client;
   %client.station = %station;
   %station.action_GameStart();
}

function serverCmdSampleStationMove(%client, %move)
{
   %station = %client.station;
   if (!isObject(%station) || %station.player != %client)
      return;
   switch$ (%move)
   {
      case "left":
         %station.action_MoveLeft();
      case "right":
         %station.action_MoveRight();
      case "down":
         %station.action_MoveDown();
      case "turn":
         %station.action_RotateCW();
      case "turnBack":
         %station.action_RotateCCW();
      case "drop":
         %station.action_HardDrop();
   }
}

function serverCmdSampleLeaveStation(%client)
{
   if (isObject(%client.station) && %client.station.player == %client)
      %client.station.action_GameOver();
}

function BlockGameTheGrind::onGameStart(%this)
{
   echo("sample: the game station started a game for " @ %this.player);
   if (isObject(%this.player))
      commandToClient(%this.player, 'SampleStationStarted');
}

function BlockGameTheGrind::onNewScore(%this, %points, %score)
{
   if (isObject(%this.player))
      commandToClient(%this.player, 'SampleStationScore', %score, %this.level);
}

// Also when the station, playing by itself, fills up: then nobody is told.
function BlockGameTheGrind::onGameOver(%this)
{
   %player = %this.player;
   if (!isObject(%player))
      return;
   echo("sample: the game station's game ended with the score " @ %this.getScore());
   commandToClient(%player, 'SampleStationOver', %this.getScore());
   %player.station = "";
   %this.player = "";
}
