// The sample world's ground: client side. The cursors of the world editors, whose pictures
// the ground's art holds.

$Ground::CursorFolder = "common/ui/cursors/";

// Each cursor: its name, its picture and its hot spot.
function groundMakeCursor(%name, %picture, %hotSpot)
{
   if (isObject(%name))
      return;
   new GuiCursor(%name)
   {
      hotSpot = %hotSpot;
      bitmapName = $Ground::CursorFolder @ %picture;
   };
}

function groundClientStart()
{
   groundMakeCursor("DefaultCursor", "arrow", "0 0");
   groundMakeCursor("EditorArrowCursor", "arrow", "0 0");
   groundMakeCursor("EditorHandCursor", "hand", "0 0");
   groundMakeCursor("EditorMoveCursor", "move", "16 16");
   groundMakeCursor("EditorRotateCursor", "rotate", "16 16");
   groundMakeCursor("EditorUpDownCursor", "updown", "16 16");
   groundMakeCursor("EditorLeftRightCursor", "leftright", "16 16");
   groundMakeCursor("EditorDiagRightCursor", "diagright", "16 16");
   groundMakeCursor("EditorDiagLeftCursor", "diagleft", "16 16");
   echo("sample: ground cursors ready");
}
