// The sample mod: logs that it started, shows the world view when there is a display, and
// quits from a scheduled call.

function doStart()
{
   echo("sample: doStart ran; mods are " @ $modPath);
   sampleShowWorld();
   schedule(500, 0, "sampleFinish");
}

// The sample world's camera.
datablock CameraData(SampleCameraData)
{
   category = "Cameras";
};

// With a display: the canvas shows "PlayGui", the world as a local connection to this
// program's own server sees it, from a camera that the server makes the control object.
function sampleShowWorld()
{
   if (!createCanvas("Environment"))
   {
      echo("sample: no display, so no world view");
      return;
   }
   $GUI::fontCacheDirectory = "user/fonts";
   new GuiControlProfile(GuiDefaultProfile);
   new GameTSCtrl(PlayGui) { horizSizing = "width"; vertSizing = "height"; };
   Canvas.setContent(PlayGui);
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
      echo("sample: the local connection failed: " @ %error);
}

function GameConnection::onConnectRequest(%this, %address, %user, %token)
{
   return "";
}

function GameConnection::onConnect(%this, %user, %token, %skus)
{
   %camera = new Camera(SampleCamera) { dataBlock = SampleCameraData; };
   %camera.setTransform("0 -10 2 1 0 0 0");
   %this.setControlObject(%camera);
   %this.activateGhosting(0);
}

function sampleFinish()
{
   echo("sample: the scheduled call ran at " @ getSimTime() @ " ms of simulated time");
   if (isObject(PlayGui))
      echo("sample: PlayGui drew the world from " @ PlayGui.getLastCameraTransform());
   doQuit();
}

function onExit()
{
   echo("sample: onExit");
}
