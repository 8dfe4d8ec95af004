// Relighting the mission after the builder changed it: the light on the terrain and in the
// buildings is worked out again and kept in the mission's lighting cache beside the mission
// file, which the next start reads in place of lighting again. The world editor asks for it
// (onNeedRelight) when a building moves; saving a changed terrain asks for it too. The
// editor's Tools menu relights, or Ctrl+L; "Relight near the view" relights the buildings
// around the view only. Save first: the cache belongs to the saved files,
// mission and terrain, by their checksums.

// The mission's file changed: the members are sent its new checksum, for which the lighting
// cache written from now on is made and with which the next start checks it.
function editorMissionSaved()
{
   $Sample::missionCRC = getFileCRC($Sample::missionFile);
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      ClientGroup.getObject(%i).setMissionCRC($Sample::missionCRC);
}

function onNeedRelight()
{
   editorNeedsRelight("a building moved");
}

// $Editor::relightsDone counts the relightings that ended, whole or near the view.
function editorNeedsRelight(%why)
{
   if (!$Editor::needsRelight)
      echo("sample: editor: relighting wanted: " @ %why);
   $Editor::needsRelight = true;
   editorShowRelightNeed();
}

function editorShowRelightNeed()
{
   if (isObject(EditorToolsMenu))
      EditorToolsMenu.setMenuItemText("Tools", $EditorTools::relightItem,
                                      $Editor::needsRelight ? "Relight (wanted)" : "Relight");
}

// The file the lighting writes: the mission's name without ".mis", then "_0.ml".
function editorLightingCacheFile()
{
   %file = $Client::MissionFile;
   %end = strstr(%file, ".mis");
   return (%end < 0 ? %file : getSubStr(%file, 0, %end)) @ "_0.ml";
}

// A lighting that cannot start calls back at once, before lightScene answers false.
function editorRelight()
{
   echo("sample: editor: relighting the mission");
   $Editor::relighting = false;
   $Editor::relighting = lightScene("editorRelit", "forceWritable");
   if (!$Editor::relighting)
      echo("sample: editor: the mission could not be relit");
}

function editorRelit()
{
   if (!$Editor::relighting)
      return;
   $Editor::relighting = false;
   $Editor::relightsDone++;
   $Editor::needsRelight = false;
   editorShowRelightNeed();
   echo("sample: editor: relit the mission; its lighting cache is " @ editorLightingCacheFile());
}

// A quick look while building: only the buildings within relightNearRadius of the editor's
// view are lit again (the relight filter), the others are left without their light until the
// next whole relighting, and the cache is not written.
$Editor::relightNearRadius = 60;

function editorRelightNear()
{
   editorSetRelightFilter(true);
   $Editor::keptCacheLighting = $pref::sceneLighting::cacheLighting;
   $pref::sceneLighting::cacheLighting = false;
   echo("sample: editor: relighting near the view");
   $Editor::relightingNear = false;
   $Editor::relightingNear = lightScene("editorRelitNear", "forceAlways");
   if (!$Editor::relightingNear)
   {
      editorRelitNear();
      echo("sample: editor: the mission could not be relit");
   }
}

function editorRelitNear()
{
   editorSetRelightFilter(false);
   $pref::sceneLighting::cacheLighting = $Editor::keptCacheLighting;
   if (!$Editor::relightingNear)
      return;
   $Editor::relightingNear = false;
   $Editor::relightsDone++;
   echo("sample: editor: relit near the view");
}

function editorSetRelightFilter(%on)
{
   $SceneLighting::kvFilterRelight = %on;
   $SceneLighting::kvFilterRelightByDistance = %on;
   $SceneLighting::kvFilterRelightVisible = %on;
   $SceneLighting::kvFilterRelightByDistanceRadius = $Editor::relightNearRadius;
}
