// The look of the sample's interface: one default profile and the few that differ from it.
// Fonts are rasterized once and kept in the font cache folder.

$GUI::fontCacheDirectory = "user/fonts";

new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "Arial";
   fontSize = 14;
   fontColor = "20 20 30 255";
   fontColorHL = "40 80 160 255";
   fontColorNA = "120 120 120 255";
   fillColor = "225 228 235 255";
   fillColorHL = "200 210 230 255";
   fillColorNA = "200 200 200 255";
   borderColor = "60 60 80 255";
   borderColorHL = "40 80 160 255";
   opaque = false;
   border = 0;
};

// Screens and dialogs: an opaque panel.
new GuiControlProfile(SamplePanelProfile)
{
   opaque = true;
   border = 1;
   fillColor = "225 228 235 230";
};

// The menu's backdrop.
new GuiControlProfile(SampleBackdropProfile)
{
   opaque = true;
   fillColor = "52 72 104 255";
};

new GuiControlProfile(SampleTitleProfile)
{
   fontSize = 32;
   fontColor = "245 245 250 255";
   justify = "center";
};

new GuiControlProfile(SampleHeadingProfile)
{
   fontSize = 18;
   justify = "center";
};

new GuiControlProfile(GuiTextProfile)
{
   justify = "left";
};

new GuiControlProfile(GuiButtonProfile)
{
   opaque = true;
   border = 1;
   fontSize = 16;
   justify = "center";
   canKeyFocus = false;
   fillColor = "205 212 226 255";
   fillColorHL = "225 232 246 255";
};

new GuiControlProfile(GuiTextEditProfile)
{
   opaque = true;
   border = 1;
   canKeyFocus = true;
   fillColor = "250 250 252 255";
   fillColorHL = "190 200 225 255";
   fontColorSEL = "250 250 252 255";
   cursorColor = "20 20 30 255";
   justify = "left";
   textOffset = "4 2";
};

new GuiControlProfile(GuiSliderProfile);

new GuiControlProfile(GuiPopUpMenuProfile)
{
   opaque = true;
   border = 1;
   justify = "left";
   textOffset = "4 0";
};

// The chat over the world: light text with a shadow, on a dim band.
new GuiControlProfile(SampleChatProfile)
{
   fontSize = 15;
   fontColor = "250 250 240 255";
   fontColors[1] = "255 220 120 255";
   fontColors[2] = "150 220 255 255";
   drawShadow = true;
};

new GuiControlProfile(SampleChatBandProfile)
{
   opaque = true;
   fillColor = "0 0 0 110";
};

// Behind the world view.
new GuiControlProfile(SampleSkyProfile)
{
   opaque = true;
   fillColor = "126 160 200 255";
};

// The world view and the containers over it take no look of their own.
new GuiControlProfile(SampleClearProfile)
{
   opaque = false;
   border = 0;
};
