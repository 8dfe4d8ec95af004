// Member A of the two-member test: sees B, walks 5 units and back, chats, sits down and
// stands up, puts on the hat and takes it off, and takes a picture of itself in third
// person. Each step waits for B to say it has seen the one before.
exec("user/common.cs");

$Walker::walkUnits = 5;

function sampleDriverEnteredWorld()
{
   membersWaitFor("membersSeesOtherAvatar", "walkerSawWatcher", "the other member's avatar");
}

function walkerSawWatcher()
{
   %other = membersOtherAvatar();
   membersStep("sees avatar " @ %other.getShapeName() @ " at " @ %other.getPosition());
   membersSayUntilAnswered("ready", "watching", "walkerWalkOut");
}

// Out past the watcher's side, so that it stays within hearing.
function walkerWalkOut()
{
   %own = membersOwnAvatar();
   $Walker::start = %own.getPosition();
   %target = VectorAdd(membersOtherAvatar().getPosition(), "0 -2.5 0");
   sampleLookAt(%target);
   schedule(300, 0, "walkerStartWalking");
}

function walkerStartWalking()
{
   sampleMoveForward(1);
   membersWaitFor("walkerWalkedFar", "walkerStopOut", "the walk's end");
}

function walkerWalkedFar()
{
   return VectorDist(membersOwnAvatar().getPosition(), $Walker::start) >= $Walker::walkUnits;
}

function walkerStopOut()
{
   sampleMoveForward(0);
   membersWaitFor("walkerAtRest", "walkerWalkedOut", "the walker at rest");
}

function walkerAtRest() { return membersAtRest(membersOwnAvatar()); }

function walkerWalkedOut()
{
   %position = membersOwnAvatar().getPosition();
   membersStep("walked " @ mFloatLength(VectorDist(%position, $Walker::start), 2) @
               " from " @ $Walker::start @ " to " @ %position);
   sampleSay("stopped here");
   membersWaitFor("walkerWalkSeen", "walkerWalkBack", "the walk seen");
}

function walkerWalkSeen() { return membersChatShows("saw the walk"); }

function walkerWalkBack()
{
   sampleLookAt($Walker::start);
   schedule(300, 0, "walkerStartBack");
}

function walkerStartBack()
{
   sampleMoveForward(1);
   membersWaitFor("walkerBackHome", "walkerStopBack", "the walk back");
}

function walkerBackHome()
{
   return VectorDist(membersOwnAvatar().getPosition(), $Walker::start) < 0.5;
}

function walkerStopBack()
{
   sampleMoveForward(0);
   membersWaitFor("walkerAtRest", "walkerChat", "the walker at rest");
}

function walkerChat()
{
   membersStep("back at " @ membersOwnAvatar().getPosition() @ "; says Hello from the walker");
   sampleSay("Hello from the walker");
   membersWaitFor("walkerChatHeard", "walkerSit", "the chat heard");
}

function walkerChatHeard() { return membersChatShows("heard you"); }

function walkerSit()
{
   sampleSit();
   membersWaitFor("walkerSitting", "walkerSat", "the walker sitting");
}

function walkerSitting() { return membersOwnAvatar().getCurrActionName() $= "Sitting"; }

function walkerSat()
{
   membersStep("sits at " @ membersOwnAvatar().getPosition() @ ", action " @
               membersOwnAvatar().getCurrActionName());
   membersWaitFor("walkerSittingSeen", "walkerStand", "the sitting seen");
}

function walkerSittingSeen() { return membersChatShows("saw you sit"); }

function walkerStand()
{
   sampleStand();
   membersWaitFor("walkerStanding", "walkerStood", "the walker standing");
}

function walkerStanding()
{
   return membersOwnAvatar().getCurrActionName() !$= "Sitting" && walkerAtRest();
}

function walkerStood()
{
   membersStep("stands at " @ membersOwnAvatar().getPosition() @ ", action " @
               membersOwnAvatar().getCurrActionName());
   membersWaitFor("walkerHatAwaited", "walkerWearHat", "the watcher's picture without the hat");
}

function walkerHatAwaited() { return membersChatShows("show me the hat"); }

function walkerWearHat()
{
   sampleWear("hat");
   membersWaitFor("walkerWearsHat", "walkerWoreHat", "the hat worn");
}

function walkerWearsHat() { return membersOwnAvatar().hasActiveSKU($AvatarsItemSku["hat"]); }

function walkerWoreHat()
{
   membersStep("wears " @ membersOwnAvatar().getActiveSKUs());
   membersWaitFor("walkerHatSeen", "walkerTakeOffHat", "the hat seen");
}

function walkerHatSeen() { return membersChatShows("take it off"); }

function walkerTakeOffHat()
{
   sampleTakeOff("hat");
   membersWaitFor("walkerHatOff", "walkerTookOffHat", "the hat taken off");
}

function walkerHatOff() { return !walkerWearsHat(); }

function walkerTookOffHat()
{
   membersStep("took off the hat; wears \"" @ membersOwnAvatar().getActiveSKUs() @ "\"");
   membersWaitFor("walkerHatGoneSeen", "walkerLookOut", "the hat seen gone");
}

function walkerHatGoneSeen() { return membersChatShows("hat is gone"); }

// Away from the house, over open ground, once in first person and once in third.
function walkerLookOut()
{
   %own = membersOwnAvatar();
   membersLookAt(VectorAdd(%own.getEyePoint(), "0 -100 0"));
   $firstPerson = true;
   schedule(500, 0, "membersWhenDrawn", "walkerFirstPersonShot");
}

function walkerFirstPersonShot()
{
   membersStep("first person looking along " @ membersOwnAvatar().getEyeVector() @
               "; screenshot " @ membersShot("walker-first-person"));
   $firstPerson = false;
   schedule(500, 0, "membersWhenDrawn", "walkerThirdPersonShot");
}

function walkerThirdPersonShot()
{
   membersStep("third person looking along " @ membersOwnAvatar().getEyeVector() @
               "; screenshot " @ membersShot("walker-third-person"));
   sampleLeaveWorld();
   quit();
}

function sampleDriverVisitFailed(%why)
{
   membersStep("visit failed: " @ %why);
   quit();
}
