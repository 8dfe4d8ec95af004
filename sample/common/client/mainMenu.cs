// The main menu, the first screen of the window: enter the world, the options, quit. In the
// world, Escape opens the same choices over the world view (WorldMenuDlg).

function sampleMakeMainMenu()
{
   new GuiControl(MainMenuGui)
   {
      profile = SampleBackdropProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "1024 768";

      new GuiTextCtrl(MainMenuTitle)
      {
         profile = SampleTitleProfile;
         horizSizing = "width";
         position = "0 120";
         extent = "1024 40";
         text = $Sample::worldName;
      };
      new GuiTextCtrl(MainMenuStatus)
      {
         profile = SampleTitleProfile;
         horizSizing = "width";
         position = "0 170";
         extent = "1024 24";
         text = "";
      };
      new GuiControl()
      {
         profile = SampleClearProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "412 284";
         extent = "200 200";

         new GuiButtonCtrl(MainMenuEnterButton)
         {
            position = "0 0";
            extent = "200 40";
            text = "Enter world";
            command = "sampleEnterWorld();";
         };
         new GuiButtonCtrl()
         {
            position = "0 60";
            extent = "200 40";
            text = "Options";
            command = "sampleShowOptions();";
         };
         new GuiButtonCtrl()
         {
            position = "0 120";
            extent = "200 40";
            text = "Quit";
            command = "quit();";
         };
      };
   };
   new GuiControl(WorldMenuDlg)
   {
      profile = SampleClearProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "1024 768";

      new GuiControl()
      {
         profile = SamplePanelProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "392 244";
         extent = "240 280";

         new GuiTextCtrl()
         {
            profile = SampleHeadingProfile;
            position = "0 12";
            extent = "240 24";
            text = $Sample::worldName;
         };
         new GuiButtonCtrl(WorldMenuBackButton)
         {
            position = "20 50";
            extent = "200 40";
            text = "Back to the world";
            command = "sampleCloseWorldMenu();";
         };
         new GuiButtonCtrl(WorldMenuOptionsButton)
         {
            position = "20 105";
            extent = "200 40";
            text = "Options";
            command = "sampleShowOptions();";
         };
         new GuiButtonCtrl(WorldMenuLeaveButton)
         {
            position = "20 160";
            extent = "200 40";
            text = "Leave the world";
            command = "sampleLeaveWorld();";
         };
         new GuiButtonCtrl()
         {
            position = "20 215";
            extent = "200 40";
            text = "Quit";
            command = "quit();";
         };
      };
   };
   if ($Sample::connectAddress !$= "")
      MainMenuStatus.setText("Joining " @ $Sample::connectAddress);
}

// Shown on the main menu, e.g. why the member is back from the world.
function sampleSetMenuStatus(%text)
{
   if (isObject(MainMenuStatus))
      MainMenuStatus.setText(%text);
}

function sampleShowWorldMenu()
{
   if (WorldMenuDlg.isAwake())
      return;
   sampleSetMoving(false);
   Canvas.pushDialog(WorldMenuDlg);
   worldMenuMap.push();
}

function sampleCloseWorldMenu()
{
   if (OptionsDlg.isAwake())
      Canvas.popDialog(OptionsDlg);
   if (WorldMenuDlg.isAwake())
      Canvas.popDialog(WorldMenuDlg);
   if (worldMenuMap.isActive())
      worldMenuMap.pop();
   if ($Sample::inWorld)
      sampleSetMoving(true);
}
