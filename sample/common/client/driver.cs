// A script that drives this member, given with -exec <file> (the tour is one, -tour): the
// file is run once the window exists and may define these functions, called when present:
//   sampleDriverStart()            once, at the start; without it the member joins at once
//   sampleDriverEnteredWorld()     when the view of the world starts
//   sampleDriverVisitFailed(%why)  when joining failed or the connection was lost
// The helpers below do what the member's keys do. Everything the member sees is logged in
// lines starting with "sample: ".

function sampleStartDriver()
{
   if ($Sample::driverFile $= "")
   {
      if ($Sample::connectAddress !$= "" || $Sample::noDisplay)
         sampleEnterWorld();
      return;
   }
   if (!isFile($Sample::driverFile))
   {
      echo("sample: no script file " @ $Sample::driverFile);
      quit();
      return;
   }
   exec($Sample::driverFile);
   if (isFunction("sampleDriverStart"))
      sampleDriverStart();
   else
      sampleEnterWorld();
}

function sampleControlObject()
{
   return isObject(ServerConnection) ? ServerConnection.getControlObject() : 0;
}

// Holds the forward key for ms milliseconds, then calls %done.
function sampleWalkFor(%ms, %done)
{
   sampleMoveForward(1);
   schedule(%ms, 0, "sampleStopWalking", %done);
}

function sampleStopWalking(%done)
{
   sampleMoveForward(0);
   if (%done !$= "")
      call(%done);
}

// Turns the view towards a point of the world in one move, as the mouse would.
function sampleLookAt(%point)
{
   %control = sampleControlObject();
   if (!isObject(%control))
      return false;
   %from = %control.getPosition();
   %to = VectorSub(%point, %from);
   %forward = %control.getForwardVector();
   %yaw = mAtan(getWord(%to, 0), getWord(%to, 1)) -
          mAtan(getWord(%forward, 0), getWord(%forward, 1));
   if (%yaw > 3.14159)
      %yaw -= 6.28319;
   if (%yaw < -3.14159)
      %yaw += 6.28319;
   %flat = mSqrt(getWord(%to, 0) * getWord(%to, 0) + getWord(%to, 1) * getWord(%to, 1));
   %flatForward = mSqrt(getWord(%forward, 0) * getWord(%forward, 0) +
                        getWord(%forward, 1) * getWord(%forward, 1));
   // Down is a positive pitch.
   %pitch = mAtan(getWord(%forward, 2), %flatForward) - mAtan(getWord(%to, 2), %flat);
   $mvYaw += %yaw;
   $mvPitch += %pitch;
   return true;
}

// A picture of the window as it is drawn now; the file's name, or "" when none was written.
function sampleScreenshot(%file)
{
   if (!shootscreen(%file))
      return "";
   return %file;
}
