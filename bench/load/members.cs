// The script ends of the load test's members: the member program's driver
// (bench/load/loadMembers.cpp) connects and drives them; each connection enters the world
// as soon as it holds the mission's objects, and speaks through its own connection.
function sampleDriverStart()
{
   if (!loadMembersStart())
      quit();
}

function loadMemberConnect(%name, %address)
{
   %connection = new GameConnection();
   %connection.setUser(%name);
   %connection.connect(%address);
   return %connection;
}

// The objects are loaded within this call, and their answer goes before the command.
function GameConnection::onGhostAlwaysDone(%this)
{
   %this.schedule(0, "loadCommand", 'SampleEnterWorld');
}

// The sample's member would light its scene and enter through the program's one server
// connection; each load member has entered already.
function clientCmdSampleMissionLoaded()
{
}

function GameConnection::loadSay(%this, %text)
{
   %this.loadCommand('AvatarsSay', %text);
}

function GameConnection::loadSit(%this)
{
   %this.loadCommand('AvatarsSit', "");
}

function GameConnection::loadStand(%this)
{
   %this.loadCommand('AvatarsStand');
}

function GameConnection::onConnectionError(%this, %text)
{
   echo("load: " @ %this.getAddress() @ " connection error: " @ %text);
}

function GameConnection::onConnectionDropped(%this, %reason)
{
   echo("load: connection dropped: " @ %reason);
}

// The driver connects the member again once the connection is gone.
function GameConnection::onConnectRequestTimedOut(%this)
{
   echo("load: " @ %this.getAddress() @ ": the request timed out");
}

function GameConnection::onConnectRequestRejected(%this, %reason, %extra)
{
   echo("load: refused: " @ %reason);
}
