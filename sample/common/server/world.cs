// The sample world's server: the network settings, the datablocks, the mission and its
// groups, and stopping the world again. A program serves the world for its own member over a
// local connection, for members joining over UDP (dedicated), or for both (hosting).

$Sample::missionFile = "common/missions/sampleWorld.mis";
$Sample::worldName = "Sample World";
// Where a member's camera stands until the avatars part gives the member an avatar.
$Sample::cameraStart = "0 -24 8 1 0 0 0.3";

// Set alike by the server and its members. A world on one machine or a local network: the
// highest packet rate both ways and the largest packet a connection sends (new connections
// take these). The member's camera moves at a walker's speed.
function sampleWorldSettings()
{
   $Pref::Net::PacketRateToServer = 32;
   $Pref::Net::PacketRateToClient = 32;
   $pref::Net::PacketSize = 1500;
   $Camera::movementSpeed = 6;
}

// %port: the UDP port opened to members joining from elsewhere, 0 for none.
function sampleStartServer(%dedicated, %port)
{
   if ($Sample::serverRunning)
      return true;
   sampleWorldSettings();
   if (%port > 0 && !setNetPort(%port))
   {
      echo("sample: cannot serve the world: UDP port " @ %port @ " cannot be opened");
      return false;
   }
   sampleExecServerScripts();
   sampleServerDatablocks();
   if (!sampleLoadMission())
      return false;
   $Sample::serverRunning = true;
   $Sample::serverDedicated = %dedicated;
   if (%port > 0)
   {
      allowConnections(true);
      echo("sample: serving the world on UDP port " @ %port);
   }
   return true;
}

// Made once per run: the mission may load again, the datablocks stay.
function sampleServerDatablocks()
{
   if (isObject(SampleCameraData))
      return;
   datablock CameraData(SampleCameraData)
   {
      category = "Cameras";
   };
   sampleCallPartHooks("ServerDatablocks");
   echo("sample: datablocks ready: " @ DataBlockGroup.getCount());
}

function sampleLoadMission()
{
   $Sample::missionSequence++;
   exec($Sample::missionFile);
   if (!isObject(MissionGroup))
   {
      echo("sample: the mission " @ $Sample::missionFile @ " made no MissionGroup");
      return false;
   }
   // Objects made while the world runs (cameras, avatars) go here, not into the mission.
   new SimGroup(MissionCleanup);
   $Sample::missionCRC = getFileCRC($Sample::missionFile);
   sampleCallPartHooks("ServerMissionLoaded");
   // The server's objects tick from here on.
   setMissionLoaded(true);
   echo("sample: mission loaded: " @ $Sample::missionFile @ ", " @ MissionGroup.getCount() @
        " objects");
   return true;
}

function sampleStopServer()
{
   if (!$Sample::serverRunning)
      return;
   $Sample::serverRunning = false;
   allowConnections(false);
   while (ClientGroup.getCount() > 0)
      ClientGroup.getObject(0).delete("The world has stopped.");
   setMissionLoaded(false);
   if (isObject(MissionCleanup))
      MissionCleanup.delete();
   if (isObject(MissionGroup))
      MissionGroup.delete();
   echo("sample: the world has stopped");
}
