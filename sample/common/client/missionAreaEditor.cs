// The mission-area editor over the world editor: the terrain from above, its height in grey,
// with the mission's objects and the area where members may go drawn over it. Dragging the
// red rectangle moves the area, dragging one of its eight handles moves that edge or corner;
// the line below the map tells the area in world units. Ctrl+S saves it with the mission.
// Opened and closed from the editor's Tools menu or with Ctrl+M.

$MissionAreaEditor::side = 256;

function missionAreaMakeGui()
{
   %side = $MissionAreaEditor::side;
   editorMakeToolPanel(MissionAreaGui, "Mission area: drag the rectangle or a handle",
                       %side + 48);
   MissionAreaGui.add(new MissionAreaEditor(EMissionAreaEditor)
   {
      profile = SampleClearProfile;
      position = "4 22";
      extent = %side SPC %side;
      squareBitmap = true;
      enableEditing = true;
      renderCamera = true;
   });
   MissionAreaGui.add(new GuiTextCtrl(MissionAreaText)
   {
      profile = EditorPanelProfile;
      position = "4" SPC %side + 26;
      extent = %side SPC 18;
      text = "";
   });
}

// Without a mission area the map cannot wake.
function missionAreaOpen()
{
   if (!isObject(MissionArea))
   {
      echo("sample: mission area: the mission has no MissionArea");
      return;
   }
   editorToolShow(MissionAreaGui, true);
   echo("sample: mission area: open, area " @ EMissionAreaEditor.getArea());
}

function missionAreaShow(%area)
{
   MissionAreaText.setText("Area: " @ %area @ "   (x y width height)");
}

// Every change of the area: the mission has changed and wants saving.
function EMissionAreaEditor::onUpdate(%this, %area)
{
   missionAreaShow(%area);
   if (%area !$= $MissionAreaEditor::shown)
   {
      if ($MissionAreaEditor::shown !$= "")
         EWorldEditor.isDirty = true;
      $MissionAreaEditor::shown = %area;
   }
}
