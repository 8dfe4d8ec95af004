// What both members of the two-member test do alike: a line per step ("step: ..."), waiting
// for something to be seen in the world, finding the other member's avatar and the lines
// that reached the chat, looking at a point, and the pictures of the window once its
// textures have loaded.

$Members::pollMs = 100;
$Members::limitMs = 60000;

function membersStep(%text)
{
   echo("step: " @ %text);
}

// Calls %then once call(%seen) answers true, looking again every pollMs; the run ends with
// a step saying what was never seen when the limit passes first.
function membersWaitFor(%seen, %then, %what)
{
   $Members::waited[%seen] = 0;
   membersLookAgain(%seen, %then, %what);
}

function membersLookAgain(%seen, %then, %what)
{
   if (call(%seen))
   {
      call(%then);
      return;
   }
   $Members::waited[%seen] += $Members::pollMs;
   if ($Members::waited[%seen] >= $Members::limitMs)
   {
      membersStep("never saw " @ %what);
      quit();
      return;
   }
   schedule($Members::pollMs, 0, "membersLookAgain", %seen, %then, %what);
}

function membersOwnAvatar()
{
   return sampleControlObject();
}

// The first avatar on this client that is not this member's own; 0 before one has come.
function membersOtherAvatar()
{
   if (!isObject(ServerConnection))
      return 0;
   %own = membersOwnAvatar();
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
   {
      %object = ServerConnection.getObject(%i);
      if (%object.getClassName() $= "Player" && %object != %own)
         return %object;
   }
   return 0;
}

function membersSeesOtherAvatar()
{
   return isObject(membersOtherAvatar());
}

// Says the text once a second until a line of the chat HUD holds the answer, then calls
// %then. A line said before the other member's program has this avatar never reaches it.
function membersSayUntilAnswered(%text, %answer, %then)
{
   $Members::saidTimes[%text] = 0;
   membersSayAgain(%text, %answer, %then);
}

function membersSayAgain(%text, %answer, %then)
{
   if (membersChatShows(%answer))
   {
      call(%then);
      return;
   }
   $Members::saidTimes[%text]++;
   if ($Members::saidTimes[%text] * 1000 > $Members::limitMs)
   {
      membersStep("never heard " @ %answer);
      quit();
      return;
   }
   sampleSay(%text);
   schedule(1000, 0, "membersSayAgain", %text, %answer, %then);
}

// Whether a line of the chat HUD holds the text.
function membersChatShows(%text)
{
   return membersChatLine(%text) !$= "";
}

function membersChatLine(%text)
{
   for (%i = 0; %i < ChatMessages.getNumLines(); %i++)
   {
      %line = ChatMessages.getLineText(%i);
      if (strstr(%line, %text) >= 0)
         return %line;
   }
   return "";
}

// Whether the object stood still over the last look: its position moved less than 1 cm.
function membersAtRest(%object)
{
   %position = %object.getPosition();
   %still = VectorDist(%position, $Members::lastPosition[%object]) < 0.01;
   $Members::lastPosition[%object] = %position;
   if (!%still)
      $Members::stillLooks[%object] = 0;
   else
      $Members::stillLooks[%object]++;
   return $Members::stillLooks[%object] >= 5;
}

// Turns the view so that it runs from the eye through the point.
function membersLookAt(%point)
{
   %avatar = membersOwnAvatar();
   %to = VectorSub(%point, %avatar.getEyePoint());
   %forward = %avatar.getEyeVector();
   %yaw = mAtan(getWord(%to, 0), getWord(%to, 1)) -
          mAtan(getWord(%forward, 0), getWord(%forward, 1));
   if (%yaw > 3.14159)
      %yaw -= 6.28319;
   if (%yaw < -3.14159)
      %yaw += 6.28319;
   %flat = VectorLen(getWord(%to, 0) SPC getWord(%to, 1) SPC 0);
   %flatForward = VectorLen(getWord(%forward, 0) SPC getWord(%forward, 1) SPC 0);
   // Down is a positive pitch.
   $mvYaw += %yaw;
   $mvPitch += mAtan(getWord(%forward, 2), %flatForward) - mAtan(getWord(%to, 2), %flat);
}

// The angle in degrees between the view and the line from the eye to the point.
function membersAimError(%point)
{
   %avatar = membersOwnAvatar();
   %to = VectorNormalize(VectorSub(%point, %avatar.getEyePoint()));
   %cosine = VectorDot(%to, %avatar.getEyeVector());
   return mRadToDeg(mAcos(mClampF(%cosine, -1, 1)));
}

function membersShot(%name)
{
   return sampleScreenshot("user/" @ %name @ ".png");
}

// The engine tells how many textures drawn in a frame still show their placeholder.
function TextureManager_OnDelayedLoad(%count)
{
   $Members::placeholdersDrawn = %count;
}

// Whether every texture drawn shows its own picture, over the last five looks.
function membersTexturesLoaded()
{
   if ($Members::placeholdersDrawn > 0)
      $Members::loadedLooks = 0;
   else
      $Members::loadedLooks++;
   return $Members::loadedLooks >= 5;
}

// Calls %then once the view shows every texture's own picture.
function membersWhenDrawn(%then)
{
   $Members::loadedLooks = 0;
   membersWaitFor("membersTexturesLoaded", %then, "the textures loaded");
}
