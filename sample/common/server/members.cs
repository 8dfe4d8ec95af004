// The server's side of a member's visit: accepting the connection, the datablocks, the
// mission objects, entering the world with a control object, and leaving.
//
// The order of a visit, each step started by the one before:
//  1. onConnectRequest accepts; onConnect sends "SampleMissionStart" and the datablocks;
//  2. onDataBlocksDone (the client has loaded them) starts ghosting the mission;
//  3. onGhostAlwaysObjectsReceived (the client holds the mission's objects) sends
//     "SampleMissionLoaded"; the client lights its scene and answers "SampleEnterWorld";
//  4. serverCmdSampleEnterWorld gives the member a camera as control object, lets the
//     avatars part spawn the avatar, and calls every part's ClientEntered hook;
//  5. onDrop calls every part's ClientLeft hook and removes what the member left behind.

$Sample::maxMembers = 32;

function GameConnection::onConnectRequest(%client, %address, %user, %token)
{
   %refusal = "";
   if (ClientGroup.getCount() >= $Sample::maxMembers)
      %refusal = "CHR_SERVERFULL";
   echo("sample: connect request from " @ %address @ " by \"" @ %user @ "\"" @
        (%refusal $= "" ? "" : ": refused " @ %refusal));
   // A local pair takes the result; a member over UDP waits for the answer.
   if (%address !$= "local")
      %client.connectCallback(%refusal, "");
   return %refusal;
}

function GameConnection::onConnect(%client, %user, %token, %skus)
{
   %client.memberName = sampleUniqueMemberName(%user);
   %client.entered = false;
   echo("sample: member " @ %client.memberName @ " joined from " @ %client.getAddress());
   %client.setMissionCRC($Sample::missionCRC);
   commandToClient(%client, 'SampleMissionStart', $Sample::missionFile, $Sample::worldName,
                   %client.memberName);
   %client.transmitDataBlocks($Sample::missionSequence);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   if (%sequence != $Sample::missionSequence)
      return;
   echo("sample: member " @ %client.memberName @ " has the datablocks");
   %client.activateGhosting(false);
}

function GameConnection::onGhostAlwaysObjectsReceived(%client)
{
   echo("sample: member " @ %client.memberName @ " has the mission's objects");
   commandToClient(%client, 'SampleMissionLoaded');
}

function serverCmdSampleEnterWorld(%client)
{
   if (%client.entered)
      return;
   %client.entered = true;
   %player = sampleSpawnMember(%client);
   echo("sample: member " @ %client.memberName @ " entered the world as " @
        %client.getControlObject().getClassName() @ " " @ %client.getControlObject());
   for (%i = 0; %i < getWordCount($Sample::parts); %i++)
   {
      %part = getWord($Sample::parts, %i);
      if (%part !$= "avatars")
         sampleCallHook(%part @ "ClientEntered", %client, %player);
   }
}

// The member's camera is the control object until the avatars part, in
// avatarsClientEntered(%client, %camera), spawns the avatar and makes it the control object
// (returning it, or naming it %client.player). Returns the avatar, or the camera without one.
function sampleSpawnMember(%client)
{
   %camera = new Camera()
   {
      dataBlock = SampleCameraData;
   };
   MissionCleanup.add(%camera);
   %camera.setTransform($Sample::cameraStart);
   %client.camera = %camera;
   %client.setControlObject(%camera);
   %player = sampleCallHook("avatarsClientEntered", %client, %camera);
   if (!isObject(%player))
      %player = %client.player;
   if (!isObject(%player))
      return %camera;
   %client.player = %player;
   return %player;
}

function GameConnection::onDrop(%client, %reason)
{
   echo("sample: member " @ %client.memberName @ " left: " @ %reason);
   if (%client.entered)
      sampleCallPartHooks("ClientLeft", %client);
   if (isObject(%client.player))
      %client.player.delete();
   if (isObject(%client.camera))
      %client.camera.delete();
}

// The member's name, made unique among the members present ("Member", "Member 2", ...).
function sampleUniqueMemberName(%user)
{
   %base = stripTrailingSpaces(strToPlayerName(%user));
   if (%base $= "")
      %base = "Member";
   %name = %base;
   for (%n = 2; sampleMemberNameTaken(%name); %n++)
      %name = %base SPC %n;
   return %name;
}

function sampleMemberNameTaken(%name)
{
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      if (ClientGroup.getObject(%i).memberName $= %name)
         return true;
   return false;
}
