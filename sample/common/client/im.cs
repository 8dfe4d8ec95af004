// Instant messages: given a messaging service (-imService <host:port>, which run.sh gives
// for the service it starts), the member signs on to it with the member's name at start;
// once online, a small panel at the top right of the world's screen shows the state, the
// buddies and their presence, and the last messages; "m" opens an entry that sends "name: text". What arrives
// is also logged in lines starting with "sample: im ". Without a service named, the member
// stays off instant messaging.

$IM::pollMs = 200;
$IM::linesKept = 6;
$IM::password = "sample";
$IM::signOnLimitMs = 3000;

function imClientStart()
{
   imMakePanel();
   new ActionMap(ImMap);
   ImMap.bindCmd(keyboard, "m", "imOpenEntry();", "");
   ImMap.push();
   %service = imWordAfter("-imService");
   %name = $pref::Sample::memberName;
   if (%service $= "" || %name $= "")
      return;
   $Pref::IM::ServiceAddress = %service;
   imSignOn(%name);
}

function imWordAfter(%word)
{
   for (%i = 1; %i + 1 < $Game::argc; %i++)
      if ($Game::argv[%i] $= %word)
         return $Game::argv[%i + 1];
   return "";
}

function imMakePanel()
{
   new GuiControl(ImPanel)
   {
      profile = SamplePanelProfile;
      horizSizing = "left";
      position = "744 8";
      extent = "272 200";
      visible = false;

      new GuiTextCtrl(ImStatus)
      {
         profile = SampleHeadingProfile;
         position = "8 4";
         extent = "256 20";
         text = "Instant messages";
      };
      new GuiMLTextCtrl(ImBuddyText)
      {
         profile = SampleChatProfile;
         position = "8 28";
         extent = "256 60";
      };
      new GuiMLTextCtrl(ImMessageText)
      {
         profile = SampleChatProfile;
         position = "8 92";
         extent = "256 76";
      };
      new GuiTextEditCtrl(ImEntry)
      {
         profile = GuiTextEditProfile;
         position = "8 172";
         extent = "256 22";
         visible = false;
         altCommand = "imSendEntry();";
      };
   };
   // Part of the world's screen: a dialog of its own would take the keyboard from the
   // screens below it.
   PlayGui.add(ImPanel);
}

// Without a service the kit answers nothing: the sign-on is given up after signOnLimitMs.
function imSignOn(%name)
{
   $IM::name = %name;
   $IM::lineCount = 0;
   $IM::online = false;
   aimConnect(%name, $IM::password);
   ImStatus.setText("Instant messages: signing on as " @ %name);
   imPump();
   $IM::giveUp = schedule($IM::signOnLimitMs, 0, "imGiveUp");
}

function imGiveUp()
{
   if ($IM::online)
      return;
   cancel($IM::pump);
   ImPanel.setVisible(false);
   ImStatus.setText("Instant messages: unavailable");
   echo("sample: im unavailable");
}

function imPump()
{
   aimCheckMessages();
   $IM::pump = schedule($IM::pollMs, 0, "imPump");
}

function imSend(%to, %text)
{
   aimSend(%to, %text);
   imAddLine("to " @ %to @ ": " @ %text);
   echo("sample: im sent to " @ %to @ ": " @ %text);
}

function imSignOff()
{
   aimDisconnect();
   cancel($IM::pump);
   ImStatus.setText("Instant messages: signed off");
   echo("sample: im signed off");
}

function imOpenEntry()
{
   if (!ImPanel.isVisible())
      return;
   ImEntry.setText("");
   ImEntry.setVisible(true);
   ImEntry.makeFirstResponder(true);
}

// The entry holds "name: text".
function imSendEntry()
{
   %line = ImEntry.getText();
   ImEntry.setVisible(false);
   %colon = strpos(%line, ":");
   if (%colon <= 0)
      return;
   imSend(trim(getSubStr(%line, 0, %colon)), trim(getSubStr(%line, %colon + 1, 1000)));
}

function imStateName(%state)
{
   switch (%state)
   {
      case 0:
         return "offline";
      case 1:
         return "online";
      case 2:
         return "away";
   }
   return "unknown";
}

function imShowBuddies()
{
   %text = "";
   for (%i = 0; %i < aimBuddyCount(); %i++)
      %text = %text @ aimGetBuddyName(%i) @ " - " @ imStateName(aimGetBuddyState(%i)) @ "\n";
   ImBuddyText.setText(%text);
}

function imAddLine(%text)
{
   $IM::line[$IM::lineCount] = %text;
   $IM::lineCount++;
   %text = "";
   for (%i = mMax(0, $IM::lineCount - $IM::linesKept); %i < $IM::lineCount; %i++)
      %text = %text @ $IM::line[%i] @ "\n";
   ImMessageText.setText(%text);
}

function onAimStateChange(%state)
{
   echo("sample: im state " @ %state);
   if (%state == 500)
   {
      $IM::online = true;
      ImPanel.setVisible(true);
      ImStatus.setText("Instant messages: " @ $IM::name @ " online");
      for (%i = 0; %i < aimBuddyCount(); %i++)
         echo("sample: im buddy " @ aimGetBuddyName(%i) @ " " @
              imStateName(aimGetBuddyState(%i)));
      imShowBuddies();
   }
   else if (%state == 0)
   {
      $IM::online = false;
      ImStatus.setText("Instant messages: offline");
      cancel($IM::pump);
   }
}

function onBuddyStateChange(%index)
{
   %name = aimGetBuddyName(%index);
   %state = imStateName(aimGetBuddyState(%index));
   echo("sample: im buddy " @ %name @ " " @ %state);
   imAddLine(%name @ " is " @ %state);
   imShowBuddies();
}

function onAIMReceive(%from, %text)
{
   echo("sample: im from " @ %from @ ": " @ %text);
   imAddLine(%from @ ": " @ %text);
}
