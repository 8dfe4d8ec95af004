// The sample world's avatars: client side. The member's actions (say a line, sit down on a
// free seat nearby and stand up, put on and take off the hat and the shirt), bound to keys
// and told on a hint line of the play screen, and the chat lines that arrive from avatars
// within hearing shown in the chat.
exec("~/avatarsShared.cs");

// ---- The member's actions ----

function sampleChatSend(%text)
{
   %text = trim(%text);
   if (%text !$= "")
      commandToServer('AvatarsSay', %text);
}

// The seat shown nearby when there is one, else the nearest the server finds.
function sampleSit()
{
   commandToServer('AvatarsSit', $AvatarsShownSeat);
}

function sampleStand()
{
   commandToServer('AvatarsStand');
}

function sampleWear(%itemName)
{
   commandToServer('AvatarsWear', %itemName);
}

function sampleTakeOff(%itemName)
{
   commandToServer('AvatarsTakeOff', %itemName);
}

// The member's own avatar on this client; 0 before it has arrived.
function avatarsOwnAvatar()
{
   if (!isObject(ServerConnection))
      return 0;
   %avatar = ServerConnection.getControlObject();
   return isObject(%avatar) && %avatar.getClassName() $= "Player" ? %avatar : 0;
}

function avatarsToggleSitting()
{
   %avatar = avatarsOwnAvatar();
   if (isObject(%avatar) && %avatar.isSitting())
      sampleStand();
   else
      sampleSit();
}

function avatarsToggleItem(%itemName)
{
   %avatar = avatarsOwnAvatar();
   if (isObject(%avatar) && %avatar.hasActiveSKU($AvatarsItemSku[%itemName]))
      sampleTakeOff(%itemName);
   else
      sampleWear(%itemName);
}

// ---- What arrives ----

// A line said near this member's avatar: shown with the speaker's name, and kept by the
// speaking avatar.
function Player::PChatProcessIncomingLine(%this, %text, %type, %extra)
{
   %line = %this.getShapeName() @ ": " @ %text;
   if (isFunction("chatHudAddLine"))
      chatHudAddLine(%line);
   echo("sample: chat shown: " @ %line);
   return %text;
}

// A free seat is near this member's avatar, or no longer.
function VRNSeatMarker::showSeat(%this, %serverSeat)
{
   $AvatarsShownSeat = %serverSeat;
   $AvatarsShownSeatGhost = %this;
   avatarsShowHint();
}

function VRNSeatMarker::hideSeat(%this)
{
   if ($AvatarsShownSeatGhost != %this)
      return;
   $AvatarsShownSeat = "";
   $AvatarsShownSeatGhost = "";
   avatarsShowHint();
}

// ---- Keys and the hint line ----

$AvatarsKeysHint = "X: sit or stand   H: hat   J: shirt";

function avatarsShowHint()
{
   if (!isObject(AvatarsHint))
      return;
   %seat = $AvatarsShownSeat !$= "" ? "A free seat is here.   " : "";
   AvatarsHint.setText(%seat @ $AvatarsKeysHint);
}

function avatarsClientStart()
{
   if (!isObject(AvatarsMap))
   {
      new ActionMap(AvatarsMap);
      AvatarsMap.bindCmd(keyboard, "x", "avatarsToggleSitting();", "");
      AvatarsMap.bindCmd(keyboard, "h", "avatarsToggleItem(\"hat\");", "");
      AvatarsMap.bindCmd(keyboard, "j", "avatarsToggleItem(\"shirt\");", "");
   }
   AvatarsMap.push();
   if (!isObject(AvatarsHintProfile))
      new GuiControlProfile(AvatarsHintProfile)
      {
         fontType = "Arial";
         fontSize = 14;
         fontColor = "255 255 255";
      };
   // Along the bottom of the play screen, staying there when it is resized.
   if (isObject(PlayGui) && !isObject(AvatarsHint))
   {
      PlayGui.add(new GuiTextCtrl(AvatarsHint)
      {
         profile = AvatarsHintProfile;
         horizSizing = "right";
         vertSizing = "top";
         position = "8" SPC getWord(PlayGui.getExtent(), 1) - 26;
         extent = "480 18";
      });
      avatarsShowHint();
   }
   echo("sample: avatar keys " @ $AvatarsKeysHint);
}
