// The member's side of a visit: joining the world (this program's own, over a local
// connection, or one served elsewhere over UDP), loading it, entering it and leaving it.
// The server's side and the order of the steps are in server/members.cs.

$Sample::joinLimitMs = 30000;

function sampleEnterWorld()
{
   if (isObject(ServerConnection))
      return;
   %remote = $Sample::connectAddress !$= "";
   if (!%remote && !sampleStartServer(false, $Sample::host ? $Sample::port : 0))
   {
      sampleVisitFailed("the world could not start");
      return;
   }
   sampleWorldSettings();
   %connection = new GameConnection(ServerConnection);
   %connection.setUser($pref::Sample::memberName);
   if (%remote)
   {
      %connection.connect($Sample::connectAddress);
      echo("sample: joining the world at " @ $Sample::connectAddress);
   }
   else
   {
      %error = %connection.connectLocal();
      if (%error !$= "")
      {
         sampleVisitFailed("the local connection failed: " @ %error);
         return;
      }
      echo("sample: joining the world of this program");
   }
   sampleSetMenuStatus("Entering the world...");
   MainMenuEnterButton.setActive(false);
   $Sample::joinCheck = schedule($Sample::joinLimitMs, 0, "sampleCheckJoined", %connection);
}

function sampleCheckJoined(%connection)
{
   if (!$Sample::inWorld && isObject(%connection) && %connection == nameToID(ServerConnection))
      sampleVisitFailed("the world did not answer in time");
}

// ---- The connection's callbacks on the member's side --------------------------------------

function GameConnection::onConnectionAccepted(%this)
{
   echo("sample: connected to " @ %this.getAddress());
}

function GameConnection::onConnectRequestRejected(%this, %reason, %extra)
{
   sampleVisitFailed("the world refused the visit: " @ %reason);
}

function GameConnection::onConnectRequestTimedOut(%this)
{
   sampleVisitFailed("the world did not answer");
}

function GameConnection::onServerConnectionTimedOut(%this)
{
   sampleVisitFailed("the world stopped answering");
}

function GameConnection::onConnectionError(%this, %text)
{
   sampleVisitFailed("connection error: " @ %text);
}

// Raised on both sides; only the member's connection to its world counts here.
function GameConnection::onConnectionDropped(%this, %reason)
{
   if (%this == nameToID(ServerConnection))
      sampleVisitFailed("the world closed the connection: " @ %reason);
}

function clientCmdSampleMissionStart(%missionFile, %worldName, %memberName)
{
   $Client::MissionFile = %missionFile;
   $Sample::memberNameInWorld = %memberName;
   echo("sample: loading " @ %worldName @ " (" @ %missionFile @ ") as " @ %memberName);
}

function onDataBlockObjectReceived(%index, %total)
{
   if (%index + 1 == %total)
      echo("sample: datablocks received: " @ %total);
}

// A file the world's server sends arrives in pieces; the first piece of each is reported.
// The world answers while its files arrive, so the join's time limit counts from the last
// piece: a new member's download of a whole world takes longer than the limit.
function onFileChunkReceived(%path, %position, %size)
{
   if (%position <= 63)
      echo("sample: downloading " @ %path @ " (" @ %size @ " bytes)");
   if (isEventPending($Sample::joinCheck))
   {
      cancel($Sample::joinCheck);
      $Sample::joinCheck = schedule($Sample::joinLimitMs, 0, "sampleCheckJoined",
         nameToID(ServerConnection));
   }
}

function GameConnection::onGhostAlwaysStarted(%this, %count)
{
   echo("sample: receiving the mission's objects: " @ %count);
}

// The mission's objects are here: light the scene, then ask to enter.
function clientCmdSampleMissionLoaded()
{
   echo("sample: the mission's objects arrived; lighting the scene");
   $Sample::sceneLit = false;
   // Without a display there is no picture to light. A lighting that cannot start may
   // still have ended through its callback.
   if ($Sample::noDisplay || (!lightScene("sampleSceneLit", "") && !$Sample::sceneLit))
      sampleSceneLit();
}

function sampleSceneLit()
{
   $Sample::sceneLit = true;
   echo("sample: the scene is lit");
   commandToServer('SampleEnterWorld');
}

// The server has given this member its control object: the view of the world starts.
function GameConnection::initialControlSet(%this)
{
   if (%this != nameToID(ServerConnection) || $Sample::inWorld)
      return;
   cancel($Sample::joinCheck);
   $Sample::inWorld = true;
   // A member of another program's world ticks its objects from here on.
   setMissionLoaded(true);
   $firstPerson = false;
   Canvas.setContent(PlayScreen);
   setNowRendering();
   sampleSetMoving(true);
   %control = %this.getControlObject();
   echo("sample: entered the world; control object " @ %control.getClassName() @ " " @
        %control @ " at " @ %control.getPosition());
   sampleCallPartHooks("ClientEnteredWorld");
   sampleCallHook("sampleDriverEnteredWorld");
}

// ---- Leaving ------------------------------------------------------------------------------

// The member leaves; a world this program served for it stops with it.
function sampleLeaveWorld()
{
   if (!isObject(ServerConnection) && !$Sample::inWorld)
      return;
   sampleEndVisit("Back from the world.");
   if (isObject(ServerConnection))
      ServerConnection.delete("Left the world.");
   if ($Sample::connectAddress $= "")
      sampleStopServer();
   echo("sample: left the world");
}

function sampleVisitFailed(%why)
{
   echo("sample: the visit ended: " @ %why);
   sampleEndVisit("The visit ended: " @ %why);
   if (isObject(ServerConnection))
      ServerConnection.schedule(0, "delete");
   sampleCallHook("sampleDriverVisitFailed", %why);
}

// The member's side returns to the main menu.
function sampleEndVisit(%status)
{
   cancel($Sample::joinCheck);
   editorCloseIfOpen();
   if ($Sample::inWorld)
   {
      $Sample::inWorld = false;
      sampleSetMoving(false);
      sampleCloseChat();
      ChatMessages.clear();
      setDoneRendering();
      if (!$Sample::serverRunning)
         setMissionLoaded(false);
   }
   sampleCloseWorldMenu();
   Canvas.setContent(MainMenuGui);
   MainMenuEnterButton.setActive(true);
   sampleSetMenuStatus(%status);
}
