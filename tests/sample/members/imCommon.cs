// What both members of the instant-messaging test look at: the buddy list's presence and
// the lines of the instant-message panel.
exec("user/common.cs");

function imTestOnline() { return $IM::online; }

// Whether the buddy list has the name in the state ("online", "away", "offline").
function imTestBuddyIs(%name, %state)
{
   for (%i = 0; %i < aimBuddyCount(); %i++)
      if (aimGetBuddyName(%i) $= %name)
         return imStateName(aimGetBuddyState(%i)) $= %state;
   return false;
}

function imTestPanelShows(%text)
{
   return strstr(ImMessageText.getText(), %text) >= 0;
}

// The panel's buddy lines on one line.
function imTestBuddyPanel()
{
   %text = ImBuddyText.getText();
   if (getSubStr(%text, strlen(%text) - 1, 1) $= "\n")
      %text = getSubStr(%text, 0, strlen(%text) - 1);
   return strreplace(%text, "\n", " | ");
}
