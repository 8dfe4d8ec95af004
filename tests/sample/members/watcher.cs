// Member B of the two-member test: watches A's avatar and says what it saw, so that A goes
// on: A's walk, A's chat in the chat HUD, A sitting, and pictures of A's head before A puts
// on the hat, with the hat and after A took it off.
exec("user/common.cs");

function sampleDriverEnteredWorld()
{
   membersWaitFor("membersSeesOtherAvatar", "watcherSawWalker", "the other member's avatar");
}

function watcherSawWalker()
{
   $Watcher::walker = membersOtherAvatar();
   $Watcher::walkerStart = $Watcher::walker.getPosition();
   membersStep("sees avatar " @ $Watcher::walker.getShapeName() @ " at " @ $Watcher::walkerStart);
   membersWaitFor("watcherWalkerReady", "watcherWatch", "the walker ready");
}

function watcherWalkerReady() { return membersChatShows("Walker: ready"); }

function watcherWatch()
{
   sampleSay("watching");
   membersWaitFor("watcherWalkEnded", "watcherSawWalk", "the walker's walk");
}

function watcherWalkerAtRest() { return membersAtRest($Watcher::walker); }

// The walker says where it stopped; its avatar has come to rest there.
function watcherWalkEnded()
{
   %resting = watcherWalkerAtRest();
   return %resting && membersChatShows("stopped here");
}

function watcherSawWalk()
{
   %position = $Watcher::walker.getPosition();
   membersStep("sees the walker at " @ %position @ ", " @
               mFloatLength(VectorDist(%position, $Watcher::walkerStart), 2) @ " from its start");
   sampleSay("saw the walk");
   membersWaitFor("watcherHeardWalker", "watcherShowChat", "the walker's chat");
}

function watcherHeardWalker() { return membersChatShows("Hello from the walker"); }

function watcherShowChat()
{
   membersStep("chat HUD shows \"" @ membersChatLine("Hello from the walker") @ "\" (" @
               ChatMessages.getNumLines() @ " lines)");
   sampleSay("heard you");
   membersWaitFor("watcherWalkerSitting", "watcherSawSitting", "the walker sitting");
}

function watcherWalkerSitting() { return $Watcher::walker.getCurrActionName() $= "Sitting"; }

function watcherSawSitting()
{
   membersStep("sees the walker's action " @ $Watcher::walker.getCurrActionName() @ " at " @
               $Watcher::walker.getPosition());
   sampleSay("saw you sit");
   membersWaitFor("watcherWalkerStanding", "watcherAimAtHead", "the walker standing");
}

function watcherWalkerStanding()
{
   return $Watcher::walker.getCurrActionName() !$= "Sitting" && watcherWalkerAtRest();
}

// The top of the walker's head, where the hat sits: its eye point raised a little.
function watcherHatPoint()
{
   return VectorAdd($Watcher::walker.getEyePoint(), "0 0 0.12");
}

function watcherAimAtHead()
{
   $firstPerson = true;
   membersLookAt(watcherHatPoint());
   schedule(600, 0, "watcherAimAgain");
}

function watcherAimAgain()
{
   membersLookAt(watcherHatPoint());
   schedule(500, 0, "membersWhenDrawn", "watcherShootBefore");
}

function watcherShootBefore()
{
   membersStep("looks at the walker's head " @ watcherHatPoint() @ " (" @
               mFloatLength(membersAimError(watcherHatPoint()), 2) @ " degrees off), worn \"" @
               $Watcher::walker.getActiveSKUs() @ "\"; screenshot " @
               membersShot("watcher-hat-before"));
   sampleSay("show me the hat");
   membersWaitFor("watcherHatWorn", "watcherShootHat", "the hat on the walker");
}

function watcherHatWorn() { return $Watcher::walker.hasActiveSKU($AvatarsItemSku["hat"]); }

function watcherShootHat()
{
   schedule(500, 0, "membersWhenDrawn", "watcherShootHatNow");
}

function watcherShootHatNow()
{
   membersStep("sees the hat on: worn \"" @ $Watcher::walker.getActiveSKUs() @
               "\"; screenshot " @ membersShot("watcher-hat-on"));
   sampleSay("take it off");
   membersWaitFor("watcherHatGone", "watcherShootHatGone", "the hat taken off");
}

function watcherHatGone() { return !watcherHatWorn(); }

function watcherShootHatGone()
{
   schedule(500, 0, "membersWhenDrawn", "watcherShootHatGoneNow");
}

function watcherShootHatGoneNow()
{
   membersStep("sees the hat off: worn \"" @ $Watcher::walker.getActiveSKUs() @
               "\"; screenshot " @ membersShot("watcher-hat-off"));
   sampleSay("the hat is gone");
   membersWaitFor("watcherWalkerLeft", "watcherLeave", "the walker leaving");
}

function watcherWalkerLeft() { return !isObject($Watcher::walker); }

function watcherLeave()
{
   membersStep("the walker left");
   sampleLeaveWorld();
   quit();
}

function sampleDriverVisitFailed(%why)
{
   membersStep("visit failed: " @ %why);
   quit();
}
