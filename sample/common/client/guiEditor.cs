// The GUI editor over the screen the window shows: F10 opens and closes it. A click selects
// a control of the screen (Shift adds or removes one, a drag on the screen's background
// frames several), a drag moves the selection, the eight knobs of a single selected control
// resize it, Delete deletes the selection, and the inspector on the right shows the selected
// control's fields. Ctrl+S saves the screen to user/gui/<screen's name>.gui, which replaces
// the screen the scripts make at the next start.

$GuiEditor::panelWidth = 280;
$GuiEditor::savedFolder = "user/gui/";

// Made once the screens exist; a screen saved earlier takes the place of the one made.
function guiEditorMake()
{
   guiEditorLoadSaved();
   %width = getWord(getRes(), 0);
   %height = getWord(getRes(), 1);
   %panelX = %width - $GuiEditor::panelWidth;
   new GuiControl(GuiEditorGui)
   {
      profile = SampleClearProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = %width SPC %height;

      new GuiEditCtrl(GuiEditor)
      {
         profile = EditorViewProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = %panelX SPC %height;
      };
      new GuiControl(GuiEditorPanel)
      {
         profile = EditorPanelProfile;
         horizSizing = "left";
         vertSizing = "height";
         position = %panelX SPC 0;
         extent = $GuiEditor::panelWidth SPC %height;

         new GuiTextCtrl(GuiEditorStatus)
         {
            profile = EditorPanelProfile;
            position = "6 4";
            extent = $GuiEditor::panelWidth - 12 SPC 18;
            text = "";
         };
         new GuiInspector(GuiEditorInspector)
         {
            profile = EditorPanelProfile;
            position = "4 26";
            extent = $GuiEditor::panelWidth - 8 SPC %height - 30;
         };
      };
   };
   new ActionMap(GuiEditorMap);
   GuiEditorMap.bindCmd(keyboard, "ctrl s", "guiEditorSave();", "");
   GlobalActionMap.bind(keyboard, "f10", guiEditorToggle);
}

function guiEditorLoadSaved()
{
   for (%file = findFirstFile($GuiEditor::savedFolder @ "*.gui"); %file !$= "";
        %file = findNextFile($GuiEditor::savedFolder @ "*.gui"))
   {
      %name = fileBase(%file);
      if (!isObject(%name))
         continue;
      %name.delete();
      exec(%file);
      echo("sample: gui editor: " @ %name @ " loaded from " @ %file);
   }
}

function guiEditorToggle(%down)
{
   if (!%down)
      return;
   if (GuiEditorGui.isAwake())
      guiEditorClose();
   else
      guiEditorOpen();
}

function guiEditorOpen()
{
   $GuiEditor::screen = Canvas.getContent();
   $GuiEditor::wasMoving = moveMap.isActive();
   sampleSetMoving(false);
   Canvas.pushDialog(GuiEditorGui);
   GuiEditorMap.push();
   Canvas.cursorOn();
   GuiEditor.setRoot($GuiEditor::screen);
   guiEditorShowStatus();
   echo("sample: gui editor: open over " @ $GuiEditor::screen.getName());
}

function guiEditorClose()
{
   GuiEditor.clearSelection();
   GuiEditorInspector.uninspect();
   if (GuiEditorMap.isActive())
      GuiEditorMap.pop();
   Canvas.popDialog(GuiEditorGui);
   if ($GuiEditor::wasMoving && Canvas.getContent() == nameToID(PlayScreen))
      sampleSetMoving(true);
   echo("sample: gui editor: closed");
}

function guiEditorShowStatus()
{
   GuiEditorStatus.setText($GuiEditor::screen.getName() @ "   Selected: " @
                           getWordCount(GuiEditor.getSelected()));
}

// The screen as it stands now goes to its file.
function guiEditorSave()
{
   %screen = $GuiEditor::screen;
   %file = $GuiEditor::savedFolder @ %screen.getName() @ ".gui";
   if (!%screen.save(%file))
   {
      echo("sample: gui editor: " @ %screen.getName() @ " could not be saved to " @ %file);
      return false;
   }
   echo("sample: gui editor: saved " @ %screen.getName() @ " to " @ %file);
   return true;
}

// ---- The editor's callbacks ----------------------------------------------------------------

function GuiEditor::onSelect(%this, %control)
{
   GuiEditorInspector.inspect(%control);
   guiEditorShowStatus();
}

function GuiEditor::onAddSelected(%this, %control)
{
   GuiEditorInspector.inspect(%control);
   guiEditorShowStatus();
}

function GuiEditor::onRemoveSelected(%this, %control)
{
   GuiEditorInspector.uninspect();
   guiEditorShowStatus();
}

function GuiEditor::onClearSelected(%this)
{
   GuiEditorInspector.uninspect();
   guiEditorShowStatus();
}

function GuiEditor::onDelete(%this)
{
   GuiEditorInspector.uninspect();
}
