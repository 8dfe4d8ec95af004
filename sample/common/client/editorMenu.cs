// The world editor's Tools menu, on a bar over the top of the view: the terrain editor, the
// mission-area editor, the terraformer, relighting and saving. The entries with a key show
// it; those keys work anywhere in the editor.

$EditorTools::menuHeight = 20;
$EditorTools::terrainItem = 1;
$EditorTools::missionAreaItem = 2;
$EditorTools::terraformerItem = 3;
$EditorTools::relightItem = 4;
$EditorTools::saveItem = 5;

new GuiControlProfile(EditorMenuProfile : EditorPanelProfile)
{
   opaque = true;
   border = 4;
   fillColorHL = "200 210 230 255";
   fontColorHL = "40 80 160 255";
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
         missionAreaToggle();
      case $EditorTools::terraformerItem:
         terraformerToggle();
      case $EditorTools::relightItem:
         editorRelight();
      case $EditorTools::saveItem:
         editorSaveMission();
   }
}

// Closing the editor closes its tools.
function editorCloseTools()
{
   missionAreaClose();
   terraformerClose();
}
