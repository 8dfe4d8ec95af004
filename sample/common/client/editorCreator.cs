// The world editor's creator, between the object tree and the inspector: the shapes a
// builder can add to the world, a group for each category of the shapes' datablocks, and the
// "Add" button that places the chosen one where the middle of the view meets the world. The
// new shape joins the mission, so that saving keeps it, and becomes the selection; undo takes
// it out again (editorUndo.cs).

$Editor::creatorHeight = 110;
// The creator's tree, the button below it and their margins.
$Editor::creatorSpace = $Editor::creatorHeight + 34;

new GuiControlProfile(EditorCreatorProfile : EditorPanelProfile)
{
   fontSize = 13;
   fontColorHL = "40 80 160 255";
   fillColor = "230 230 230 255";
};

// In the panel, %top pixels down; the inspector below it grows with its rows.
function editorMakeCreator(%top)
{
   EditorPanel.add(new CreatorTree(EditorCreator)
   {
      profile = EditorCreatorProfile;
      position = "4" SPC %top;
      extent = $Editor::panelWidth - 8 SPC $Editor::creatorHeight;
   });
   EditorPanel.add(new GuiButtonCtrl(EditorCreateButton)
   {
      position = "4" SPC %top + $Editor::creatorHeight + 4;
      extent = "80 22";
      text = "Add";
      command = "editorCreateChosen();";
   });
}

// The shapes' datablocks by category, each group closed.
function editorFillCreator()
{
   EditorCreator.clear();
   for (%i = 0; %i < DataBlockGroup.getCount(); %i++)
   {
      %data = DataBlockGroup.getObject(%i);
      if (%data.getClassName() !$= "StaticShapeData")
         continue;
      %category = %data.category !$= "" ? %data.category : "Shapes";
      EditorCreator.addItem(EditorCreator.addGroup(0, %category), %data.getName(),
                            %data.getName());
   }
}

function editorCreateChosen()
{
   %chosen = EditorCreator.getSelected();
   if (%chosen < 0 || EditorCreator.isGroup(%chosen))
   {
      echo("sample: editor: choose a shape in the creator first");
      return 0;
   }
   return editorCreateShape(EditorCreator.getValue(%chosen));
}

// A shape of the datablock in the mission, dropped where the view's middle meets the world.
function editorCreateShape(%data)
{
   if (!isObject(%data))
      return 0;
   %object = new StaticShape()
   {
      dataBlock = %data;
   };
   MissionGroup.add(%object);
   EWorldEditor.clearSelection();
   EWorldEditor.selectObject(%object);
   EWorldEditor.dropSelection();
   EWorldEditor.isDirty = true;
   editorPushStep("add" SPC %object);
   editorShowMission();
   editorShowInTree(%object);
   echo("sample: editor: added a " @ %data.getName() @ " at " @ %object.getPosition());
   return %object;
}
