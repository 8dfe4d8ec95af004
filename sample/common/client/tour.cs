// The scripted tour (-tour, and run.sh without a display): the member joins, walks, chats,
// sits, puts on the hat and looks at the screen, with a screenshot and one log line per step
// ("sample: tour step <n> <name>: ..."), then the program quits. The actions of the avatars
// part are used when it defines them; the tour says so when it does not.

$Tour::pauseMs = 700;
$Tour::walkMs = 1200;
$Tour::limitMs = 120000;
$Tour::shotFolder = "user";

function sampleDriverStart()
{
   $Tour::step = 0;
   $Tour::shots = 0;
   $Tour::finished = false;
   $Tour::limit = schedule($Tour::limitMs, 0, "tourGiveUp");
   echo("sample: tour started");
   sampleEnterWorld();
}

function sampleDriverVisitFailed(%why)
{
   tourStep("visit", "failed: " @ %why);
   tourFinish();
}

function sampleDriverEnteredWorld()
{
   tourMakeCaption();
   tourCaption("Entered the world");
   tourWait("tourJoined");
}

function tourGiveUp()
{
   tourStep("limit", "the tour did not end within " @ $Tour::limitMs @ " ms");
   tourFinish();
}

// ---- Steps --------------------------------------------------------------------------------

function tourJoined()
{
   %control = sampleControlObject();
   tourStep("join", "entered " @ $Sample::worldName @ " as " @ $Sample::memberNameInWorld @
            ", control object " @ %control.getClassName() @ " at " @ %control.getPosition());
   $Tour::walkFrom = %control.getPosition();
   tourCaption("Walking");
   sampleWalkFor($Tour::walkMs, "tourWalked");
}

function tourWalked()
{
   tourWait("tourAfterWalk");
}

function tourAfterWalk()
{
   %to = sampleControlObject().getPosition();
   tourStep("walk", "walked " @ mFloatLength(VectorDist($Tour::walkFrom, %to), 2) @
            " units to " @ %to);
   tourCaption("Chatting");
   %said = sampleSay("Hello from the tour!");
   tourWait("tourAfterChat", %said);
}

function tourAfterChat(%said)
{
   tourStep("chat", %said ? "said \"Hello from the tour!\"; chat lines shown: " @
            ChatMessages.getNumLines() : "no chat: sampleChatSend is not defined");
   tourCaption("Sitting");
   tourWait("tourAfterSit", tourAction("sampleSit"));
}

function tourAfterSit(%done)
{
   tourStep("sit", %done ? "sat down" : "cannot sit: sampleSit is not defined");
   tourCaption("Putting on the hat");
   tourAction("sampleStand");
   tourWait("tourAfterHat", tourAction("sampleWear", "hat"));
}

function tourAfterHat(%done)
{
   tourStep("hat", %done ? "put on the hat" : "no hat: sampleWear is not defined");
   tourCaption("Looking at the screen");
   %screen = sampleCallHook("sampleScreenPosition");
   if (%screen !$= "")
      sampleLookAt(%screen);
   else
      $mvYaw += 3.14159;
   tourWait("tourAfterLook", %screen);
}

function tourAfterLook(%screen)
{
   %control = sampleControlObject();
   tourStep("screen", (%screen !$= "" ? "looking at the screen at " @ %screen :
            "no screen position (sampleScreenPosition is not defined); turned around") @
            ", looking along " @ %control.getForwardVector());
   tourFinish();
}

// ---- Helpers ------------------------------------------------------------------------------

// Calls the avatars part's action when it is defined; whether it was.
function tourAction(%name, %argument)
{
   if (!isFunction(%name))
      return false;
   call(%name, %argument);
   return true;
}

function tourWait(%next, %argument)
{
   schedule($Tour::pauseMs, 0, %next, %argument);
}

// One line per step, with the screenshot taken as the step ends.
function tourStep(%name, %summary)
{
   $Tour::step++;
   %file = $Tour::shotFolder @ "/tour-" @ $Tour::step @ "-" @ %name @ ".png";
   %shot = $Sample::inWorld ? sampleScreenshot(%file) : "";
   if (%shot !$= "")
      $Tour::shots++;
   echo("sample: tour step " @ $Tour::step @ " " @ %name @ ": " @ %summary @
        (%shot !$= "" ? "; screenshot " @ %shot : "; no screenshot"));
}

function tourFinish()
{
   if ($Tour::finished)
      return;
   $Tour::finished = true;
   cancel($Tour::limit);
   echo("sample: tour finished: " @ $Tour::step @ " steps, " @ $Tour::shots @ " screenshots");
   quit();
}

// A line over the world saying what the tour does.
function tourMakeCaption()
{
   if (isObject(TourCaption))
      return;
   %caption = new GuiTextCtrl(TourCaption)
   {
      profile = SampleChatProfile;
      horizSizing = "width";
      vertSizing = "top";
      position = "8 " @ (getWord(PlayGui.getExtent(), 1) - 28);
      extent = getWord(PlayGui.getExtent(), 0) - 16 SPC 20;
      text = "";
   };
   PlayGui.add(%caption);
}

function tourCaption(%text)
{
   TourCaption.setText("Tour: " @ %text);
}
