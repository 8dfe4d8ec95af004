// The member of the advert test: in its own world, looks at the billboard in first person
// and takes a picture, then stops the advertising engine and takes another of the same view.
exec("user/common.cs");

function sampleDriverEnteredWorld()
{
   membersWaitFor("advertLookerReady", "advertLookerLook", "the billboard");
}

function advertLookerReady()
{
   return sampleAdvertPosition() !$= "" && membersAtRest(membersOwnAvatar());
}

function advertLookerLook()
{
   $firstPerson = true;
   membersLookAt(sampleAdvertPosition());
   $Looker::texturesWaiting = 1;
   schedule(1000, 0, "membersWaitFor", "advertLookerDrawn", "advertLookerShoot",
            "the textures drawn");
}

// Textures drawn while they still wait for their pictures, as the texture manager counts them.
function TextureManager_OnDelayedLoad(%waiting)
{
   $Looker::texturesWaiting = %waiting;
}

function advertLookerDrawn() { return $Looker::texturesWaiting == 0; }

function advertLookerShoot()
{
   membersStep("looks at the billboard at " @ sampleAdvertPosition() @ " with the engine " @
               (getDFEnabled() ? "on" : "off") @ "; screenshot " @
               sampleScreenshot("user/advertServed.png"));
   DFManagerDestroy();
   schedule(1000, 0, "advertLookerShootStopped");
}

function advertLookerShootStopped()
{
   membersStep("engine " @ (getDFEnabled() ? "on" : "off") @ "; screenshot " @
               sampleScreenshot("user/advertStopped.png"));
   quit();
}
