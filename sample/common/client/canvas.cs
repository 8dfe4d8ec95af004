// The member's program: its settings, the window with the canvas, and the first screen.

$Sample::prefsFile = "user/prefs.cs";

function sampleLoadPrefs()
{
   $pref::Sample::resolution = "1024 768";
   $pref::Sample::volume = 0.8;
   $pref::Sample::memberName = "Member";
   if (isFile($Sample::prefsFile))
      exec($Sample::prefsFile);
   if ($Sample::memberName !$= "")
      $pref::Sample::memberName = $Sample::memberName;
}

function sampleSavePrefs()
{
   if (!$Sample::tour)
      export("$pref::Sample::*", $Sample::prefsFile, false);
}

// The window and the interface; false when there is no display to open it on.
function sampleStartClient()
{
   sampleLoadPrefs();
   if ($Sample::noDisplay)
      disableDisplay();
   $pref::Video::displayDevice = "OpenGL";
   $pref::Video::fullScreen = false;
   $Defaults::UserPref::Video::resolution = $Sample::tour ? "800 600 32" :
                                            $pref::Sample::resolution SPC 32;
   if (!createCanvas($Sample::worldName))
   {
      echo("sample: no display to open the window on; serve the world with -dedicated, " @
           "join without a window with -nodisplay, or use run.sh, which runs the tour");
      return false;
   }
   sampleApplyVolume($pref::Sample::volume);
   sampleMakeMainMenu();
   sampleMakeOptions();
   sampleMakePlayGui();
   sampleMakeBindings();
   sampleCallPartHooks("ClientStart");
   // After the parts: the ground part makes the cursors the editor needs, and a screen
   // saved by the GUI editor replaces the one made with everything the parts added.
   editorMakeGui();
   guiEditorMake();
   Canvas.setContent(MainMenuGui);
   echo("sample: the window is open at " @ getRes() @ ($Sample::noDisplay ? " (no display)" : ""));
   return true;
}

// The platform asks for a fresh picture after the display device changed.
function resetCanvas()
{
   if (isObject(Canvas))
      Canvas.repaint();
}

function sampleApplyVolume(%volume)
{
   %volume = mClampF(%volume, 0, 1);
   $pref::Sample::volume = %volume;
   alxListenerf("AL_GAIN_LINEAR", %volume);
}
