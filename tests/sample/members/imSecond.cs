// The second member of the instant-messaging test: signs on while the first is online,
// answers its greeting and signs off.
exec("user/imCommon.cs");

function sampleDriverStart()
{
   membersWaitFor("imTestOnline", "imSecondOnline", "its own sign-on");
}

function imSecondOnline()
{
   membersStep("online; buddies " @ imTestBuddyPanel());
   membersWaitFor("imSecondGreeted", "imSecondAnswer", "First's greeting");
}

function imSecondGreeted() { return imTestPanelShows("First: Hello Second"); }

function imSecondAnswer()
{
   membersStep("panel shows \"First: Hello Second\"");
   imSend("First", "Hello First");
   schedule(1000, 0, "imSecondLeave");
}

function imSecondLeave()
{
   imSignOff();
   membersStep("signed off");
   quit();
}
