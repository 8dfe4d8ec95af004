// The world's screen: the world view (PlayGui) over a plain sky colour, for the parts of
// the window a world leaves undrawn, and the chat over the view: the newest lines of
// ChatMessages in a band at the top, and the text entry that Enter opens, whose text goes to
// sampleChatSend.

// As many as the band shows.
$Sample::chatLinesKept = 7;

function sampleMakePlayGui()
{
   new MessageVector(ChatMessages);
   new GuiControl(PlayScreen)
   {
      profile = SampleSkyProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "1024 768";
   };
   %view = new GameTSCtrl(PlayGui)
   {
      profile = SampleClearProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "1024 768";

      new GuiControl(ChatHud)
      {
         profile = SampleChatBandProfile;
         position = "8 8";
         extent = "480 128";

         new GuiMessageVectorCtrl(ChatHudText)
         {
            profile = SampleChatProfile;
            position = "4 4";
            extent = "472 16";
            lineSpacing = 1;
            lineContinuedIndex = 12;
         };
      };
      new GuiControl(ChatEntryBox)
      {
         profile = SampleChatBandProfile;
         position = "8 140";
         extent = "480 28";
         visible = false;

         new GuiTextCtrl()
         {
            profile = SampleChatProfile;
            position = "4 5";
            extent = "40 18";
            text = "Say:";
         };
         new GuiTextEditCtrl(ChatEntry)
         {
            position = "44 3";
            extent = "430 22";
            maxLength = 200;
            historySize = 20;
            altCommand = "sampleChatEntered();";
            escapeCommand = "sampleCloseChat();";
         };
      };
   };
   PlayScreen.add(%view);
}

function PlayGui::onWake(%this)
{
   if (isObject(ChatHudText) && ChatHudText.getAttached() == 0)
      ChatHudText.attach(ChatMessages);
}

// Appends a line to the chat; the oldest go once there are too many.
function chatHudAddLine(%text)
{
   ChatMessages.pushBackLine(%text, 0);
   while (ChatMessages.getNumLines() > $Sample::chatLinesKept)
      ChatMessages.popFrontLine();
   echo("sample: chat line: " @ %text);
}

function sampleOpenChat()
{
   if (!$Sample::inWorld || ChatEntryBox.isVisible())
      return;
   ChatEntry.setValue("");
   ChatEntryBox.setVisible(true);
   ChatEntry.makeFirstResponder(true);
}

function sampleCloseChat()
{
   ChatEntry.setValue("");
   ChatEntryBox.setVisible(false);
   ChatEntry.makeFirstResponder(false);
}

function sampleChatEntered()
{
   %text = trim(ChatEntry.getValue());
   sampleCloseChat();
   if (%text !$= "")
      sampleSay(%text);
}

// What the member says goes to the avatars part's proximity chat.
function sampleSay(%text)
{
   if (!isFunction("sampleChatSend"))
   {
      echo("sample: chat is not available (no sampleChatSend): " @ %text);
      return false;
   }
   sampleChatSend(%text);
   return true;
}
