// The world editor's Tools menu, on a bar over the top of the view: the terrain editor, the
// mission-area editor, the terraformer, relighting and saving. The entries with a key show
// it; those keys work anywhere in the editor.

$EditorTools::menuHeight = 20;
$EditorTools::terrainItem = 1;
$EditorTools::missionAreaItem = 2;
$EditorTools::terraformerItem = 3;
$EditorTools::relightItem = 4;
$EditorTools::saveItem = 5;
$EditorTools::relightNearItem = 6;

new GuiControlProfile(EditorMenuProfile : EditorPanelProfile)
{
   opaque = true;
   border = 4;
   fillColorHL = "200 210 230 255";
   fontColorHL = "40 80 160 255";
};

new GuiControlProfile(EditorToolPanelProfile : EditorPanelProfile)
{
   opaque = true;
   border = 1;
};

// Made with the editor's screen, over the left of its view.
function editorMakeToolsMenu(%width)
{
   EditorGui.add(new GuiMenuBar(EditorToolsMenu)
   {
      profile = EditorMenuProfile;
      horizSizing = "width";
      position = "0 0";
      extent = %width SPC $EditorTools::menuHeight;
   });
   EditorToolsMenu.addMenu("Tools", 1);
   EditorToolsMenu.addMenuItem("Tools", "Terrain editor", $EditorTools::terrainItem);
   EditorToolsMenu.addMenuItem("Tools", "Mission area", $EditorTools::missionAreaItem,
                               "ctrl m");
   EditorToolsMenu.addMenuItem("Tools", "Terraformer", $EditorTools::terraformerItem,
                               "ctrl f");
   EditorToolsMenu.addMenuItem("Tools", "Relight", $EditorTools::relightItem, "ctrl l");
   EditorToolsMenu.addMenuItem("Tools", "Relight near the view", $EditorTools::relightNearItem);
   EditorToolsMenu.addMenuItem("Tools", "Save mission and terrain", $EditorTools::saveItem);
   missionAreaMakeGui();
   terraformerMakeGui();
}

function EditorToolsMenu::onMenuItemSelect(%this, %menuId, %menu, %itemId, %item)
{
   echo("sample: editor: menu " @ %menu @ ", " @ %item);
   switch (%itemId)
   {
      case $EditorTools::terrainItem:
         editorTerrainMode(!ETerrainEditor.isVisible());
      case $EditorTools::missionAreaItem:
         editorToolToggle(MissionAreaGui, "missionAreaOpen");
      case $EditorTools::terraformerItem:
         editorToolToggle(TerraformerGui, "terraformerOpen");
      case $EditorTools::relightItem:
         editorRelight();
      case $EditorTools::relightNearItem:
         editorRelightNear();
      case $EditorTools::saveItem:
         editorSaveMission();
   }
}

// A tool's panel, 256 wide and as high as asked, at the view's top left under the menu, its
// title on its first line; the tool adds the rest.
function editorMakeToolPanel(%name, %title, %height)
{
   new GuiControl(%name)
   {
      profile = EditorToolPanelProfile;
      position = "8" SPC $EditorTools::menuHeight + 8;
      extent = "264" SPC %height;
   };
   %name.add(new GuiTextCtrl()
   {
      profile = EditorPanelProfile;
      position = "4 2";
      extent = "256 18";
      text = %title;
   });
}

// A tool's panel lies over the editor's view while open, a part of the editor's screen: a
// dialog would take the whole screen's mouse and keys.
function editorToolIsOpen(%panel)
{
   return isObject(%panel) && %panel.isAwake();
}

function editorToolShow(%panel, %on)
{
   if (%on == editorToolIsOpen(%panel))
      return;
   if (%on)
      EditorGui.add(%panel);
   else
      EditorGui.remove(%panel);
}

// Closes the panel, or opens it through the function that checks it can open.
function editorToolToggle(%panel, %open)
{
   if (editorToolIsOpen(%panel))
      editorToolShow(%panel, false);
   else
      call(%open);
}

// Closing the editor closes its tools.
function editorCloseTools()
{
   editorToolShow(MissionAreaGui, false);
   editorToolShow(TerraformerGui, false);
}
