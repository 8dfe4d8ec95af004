// The options dialog: the window's resolution and the sound volume, kept in the settings.

$Sample::windowSizes = "800 600\t1024 768\t1280 720\t1280 1024\t1600 900\t1920 1080";

function sampleMakeOptions()
{
   new GuiControl(OptionsDlg)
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
         position = "352 264";
         extent = "320 240";

         new GuiTextCtrl()
         {
            profile = SampleHeadingProfile;
            position = "0 12";
            extent = "320 24";
            text = "Options";
         };
         new GuiTextCtrl()
         {
            position = "20 56";
            extent = "100 20";
            text = "Resolution";
         };
         new GuiPopUpMenuCtrl(OptionsResolution)
         {
            position = "130 54";
            extent = "170 22";
            maxPopupHeight = 200;
         };
         new GuiTextCtrl()
         {
            position = "20 100";
            extent = "100 20";
            text = "Volume";
         };
         new GuiSliderCtrl(OptionsVolume)
         {
            position = "130 96";
            extent = "170 30";
            range = "0 1";
            ticks = 10;
            value = 0.8;
         };
         new GuiButtonCtrl(OptionsApplyButton)
         {
            position = "20 180";
            extent = "130 36";
            text = "Apply";
            command = "sampleApplyOptions();";
         };
         new GuiButtonCtrl(OptionsCancelButton)
         {
            position = "170 180";
            extent = "130 36";
            text = "Close";
            command = "Canvas.popDialog(OptionsDlg);";
         };
      };
   };
}

// The sizes offered are the display's, with the window's own first when it is not one of
// them, so that the dialog shows it chosen.
function sampleShowOptions()
{
   OptionsResolution.clear();
   %current = getWords(getRes(), 0, 1);
   %sizes = sampleWindowSizes();
   if (!sampleHasField(%sizes, %current))
      %sizes = %current TAB %sizes;
   $Sample::offeredSizes = %sizes;
   for (%i = 0; %i < getFieldCount(%sizes); %i++)
   {
      %size = getField(%sizes, %i);
      OptionsResolution.add(getWord(%size, 0) @ " x " @ getWord(%size, 1), %i);
      if (%size $= %current)
         OptionsResolution.setSelected(%i);
   }
   OptionsVolume.setValue($pref::Sample::volume);
   Canvas.pushDialog(OptionsDlg, 1);
}

// The display's modes as "width height" fields, once each; a fixed list without a display.
function sampleWindowSizes()
{
   %modes = getResolutionList("OpenGL");
   if (%modes $= "")
      return $Sample::windowSizes;
   %sizes = "";
   for (%i = 0; %i < getFieldCount(%modes); %i++)
   {
      %size = getWords(getField(%modes, %i), 0, 1);
      if (!sampleHasField(%sizes, %size))
         %sizes = %sizes $= "" ? %size : %sizes TAB %size;
   }
   return %sizes;
}

function sampleHasField(%fields, %field)
{
   for (%i = 0; %i < getFieldCount(%fields); %i++)
      if (getField(%fields, %i) $= %field)
         return true;
   return false;
}

function sampleApplyOptions()
{
   sampleApplyVolume(OptionsVolume.getValue());
   %choice = OptionsResolution.getSelected();
   if (%choice >= 0)
   {
      %size = getField($Sample::offeredSizes, %choice);
      $pref::Sample::resolution = %size;
      if (%size !$= getWords(getRes(), 0, 1))
         setRes(getWord(%size, 0), getWord(%size, 1));
   }
   sampleSavePrefs();
   echo("sample: options: resolution " @ getRes() @ ", volume " @ $pref::Sample::volume);
   Canvas.popDialog(OptionsDlg);
}
