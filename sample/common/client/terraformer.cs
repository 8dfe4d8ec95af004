// The terraformer over the world editor: it makes a new terrain in its registers, shows it
// from above in the preview (green land, blue below the water line) and, on "Apply", puts
// it in place of the terrain's heights. The recipe: fractal noise of the seed, roughness and detail
// into register 0, smoothed into register 1 by the passes asked, worn by thermal erosion
// into register 2, whose lowest point stands at the base height and highest at the base
// plus the height range. Ctrl+S saves the applied terrain; relight afterwards. Opened and
// closed from the editor's Tools menu or with Ctrl+F.

$Terraformer::side = 256;
$Terraformer::result = 2;

function terraformerMakeGui()
{
   new Terraformer(EditorTerraformer);
   %side = $Terraformer::side;
   editorMakeToolPanel(TerraformerGui, "Terraformer: a new terrain", %side + 188);
   TerraformerGui.add(new GuiTerrPreviewCtrl(TerraformerPreview)
   {
      profile = SampleClearProfile;
      position = "4 22";
      extent = %side SPC %side;
   });
   %top = %side + 26;
   terraformerAddField("Seed", TerraformerSeed, %top, "");
   terraformerAddField("Roughness", TerraformerRoughness, %top + 22, "0.4");
   terraformerAddField("Base height", TerraformerBase, %top + 44, "0");
   terraformerAddField("Height range", TerraformerRange, %top + 66, "40");
   terraformerAddField("Smoothing", TerraformerSmoothing, %top + 88, "2");
   terraformerAddDetail(%top + 110);
   %buttons = %top + 134;
   terraformerAddButton(TerraformerMakeButton, "Make", 4, %buttons, "terraformerMake();");
   terraformerAddButton(TerraformerApplyButton, "Apply", 90, %buttons, "terraformerApply();");
   terraformerAddButton(TerraformerCloseButton, "Close", 176, %buttons,
                        "editorToolShow(TerraformerGui, false);");
}

function terraformerAddField(%label, %name, %top, %value)
{
   TerraformerGui.add(new GuiTextCtrl()
   {
      profile = EditorPanelProfile;
      position = "4" SPC %top;
      extent = "110 18";
      text = %label;
   });
   TerraformerGui.add(new GuiTextEditCtrl(%name)
   {
      profile = GuiInspectorTextEditProfile;
      position = "118" SPC %top;
      extent = $Terraformer::side - 114 SPC 18;
      text = %value;
   });
}

// How many octaves of noise the fractal adds up, by the terraformer's own words.
function terraformerAddDetail(%top)
{
   TerraformerGui.add(new GuiTextCtrl()
   {
      profile = EditorPanelProfile;
      position = "4" SPC %top;
      extent = "110 18";
      text = "Detail";
   });
   TerraformerGui.add(new GuiPopUpMenuCtrl(TerraformerDetail)
   {
      profile = InspectorTypeEnumProfile;
      position = "118" SPC %top;
      extent = $Terraformer::side - 114 SPC 20;
   });
   %words = "Very Low\tLow\tNormal\tHigh\tVery High";
   for (%i = 0; %i < getFieldCount(%words); %i++)
      TerraformerDetail.add(getField(%words, %i), %i + 1);
   TerraformerDetail.setSelected(3);
}

function terraformerAddButton(%name, %text, %x, %top, %command)
{
   TerraformerGui.add(new GuiButtonCtrl(%name)
   {
      position = %x SPC %top;
      extent = "80 22";
      text = %text;
      command = %command;
   });
}

function terraformerOpen()
{
   if (!isObject(Terrain))
   {
      echo("sample: terraformer: the mission has no terrain");
      return;
   }
   editorToolShow(TerraformerGui, true);
   echo("sample: terraformer: open");
}

// The registers filled from the fields; an empty seed takes a new one.
function terraformerMake()
{
   %seed = TerraformerSeed.getValue();
   if (%seed $= "")
   {
      %seed = EditorTerraformer.generateSeed();
      TerraformerSeed.setValue(%seed);
   }
   %former = EditorTerraformer;
   %former.setTerrainInfo(256, Terrain.squareSize, TerraformerBase.getValue(),
                          TerraformerRange.getValue(), 0);
   %former.fBm(0, 4, TerraformerRoughness.getValue(), TerraformerDetail.getText(), %seed);
   %former.smooth(0, 1, 0.5, TerraformerSmoothing.getValue());
   %former.erodeThermal(1, $Terraformer::result, 30, 10, 3);
   %former.previewScaled(TerraformerPreview, $Terraformer::result);
   $Terraformer::made = true;
   echo("sample: terraformer: made a terrain of seed " @ %seed);
}

function terraformerApply()
{
   if (!$Terraformer::made)
      terraformerMake();
   if (!EditorTerraformer.setTerrain($Terraformer::result))
   {
      echo("sample: terraformer: the terrain could not be changed");
      return;
   }
   editorTerrainTouched();
   if (editorToolIsOpen(MissionAreaGui))
      EMissionAreaEditor.updateTerrain();
   echo("sample: terraformer: applied to the terrain");
}
