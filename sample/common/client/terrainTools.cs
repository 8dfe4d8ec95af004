// Saving the terrain the builder changed, with the terrain editor's brushes or the
// terraformer, into the ".ter" file the mission names for it; the next start loads it.
// The world editor's Ctrl+S saves it together with the mission.

// Whether the heights or materials differ from those in the file.
function editorTerrainChanged()
{
   return isObject(Terrain) && (ETerrainEditor.isDirty || $Editor::terrainChanged);
}

// Something other than the terrain editor's strokes changed the terrain.
function editorTerrainTouched()
{
   $Editor::terrainChanged = true;
}

// A terrain unchanged since it was loaded is left as its file holds it.
function editorSaveTerrain()
{
   if (!editorTerrainChanged())
      return true;
   %file = Terrain.terrainFile;
   if (!Terrain.save(%file))
   {
      echo("sample: editor: the terrain could not be saved to " @ %file);
      return false;
   }
   ETerrainEditor.isDirty = false;
   $Editor::terrainChanged = false;
   echo("sample: editor: saved the terrain to " @ %file);
   editorNeedsRelight("the terrain changed");
   return true;
}
