// The first member of the instant-messaging test: signs on, waits for the second to come
// online, greets it, waits for its answer and then for it to sign off.
exec("user/imCommon.cs");

function sampleDriverStart()
{
   membersWaitFor("imTestOnline", "imFirstOnline", "its own sign-on");
}

function imFirstOnline()
{
   membersStep("online; buddies " @ imTestBuddyPanel());
   membersWaitFor("imFirstSecondOnline", "imFirstGreet", "Second online");
}

function imFirstSecondOnline() { return imTestBuddyIs("Second", "online"); }

function imFirstGreet()
{
   membersStep("sees Second online; buddies " @ imTestBuddyPanel());
   imSend("Second", "Hello Second");
   membersWaitFor("imFirstAnswered", "imFirstAnswer", "Second's answer");
}

function imFirstAnswered() { return imTestPanelShows("Second: Hello First"); }

function imFirstAnswer()
{
   membersStep("panel shows \"Second: Hello First\"");
   membersWaitFor("imFirstSecondOffline", "imFirstDone", "Second signing off");
}

function imFirstSecondOffline() { return imTestBuddyIs("Second", "offline"); }

function imFirstDone()
{
   membersStep("sees Second offline; buddies " @ imTestBuddyPanel());
   imSignOff();
   quit();
}
