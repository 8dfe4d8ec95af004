// Keys and mouse in the world: W A S D and the arrows walk, the mouse looks while its right
// button is held over the world, Tab switches between first and third person, Enter opens
// the chat and Escape the menu (and closes it again). moveMap is pushed while the member is
// in the world and no menu is open, worldMenuMap while the menu is.

$Sample::mouseTurnRadians = 0.005;

function sampleMakeBindings()
{
   new ActionMap(moveMap);
   moveMap.bind(keyboard, "w", sampleMoveForward);
   moveMap.bind(keyboard, "up", sampleMoveForward);
   moveMap.bind(keyboard, "s", sampleMoveBackward);
   moveMap.bind(keyboard, "down", sampleMoveBackward);
   moveMap.bind(keyboard, "a", sampleMoveLeft);
   moveMap.bind(keyboard, "left", sampleMoveLeft);
   moveMap.bind(keyboard, "d", sampleMoveRight);
   moveMap.bind(keyboard, "right", sampleMoveRight);
   moveMap.bind(mouse, "xaxis", sampleTurn);
   moveMap.bind(mouse, "yaxis", sampleLookUpDown);
   moveMap.bindCmd(keyboard, "return", "sampleOpenChat();", "");
   moveMap.bindCmd(keyboard, "escape", "sampleShowWorldMenu();", "");
   new ActionMap(worldMenuMap);
   worldMenuMap.bindCmd(keyboard, "escape", "sampleCloseWorldMenu();", "");
   // The canvas keeps Tab for moving between its controls, so Tab is bound where it is
   // seen first; it acts only while the move map is active.
   GlobalActionMap.bind(keyboard, "tab", sampleToggleFirstPerson);
}

function sampleMoveForward(%value) { $mvForwardAction = %value; }
function sampleMoveBackward(%value) { $mvBackwardAction = %value; }
function sampleMoveLeft(%value) { $mvLeftAction = %value; }
function sampleMoveRight(%value) { $mvRightAction = %value; }

// Mouse steps: right turns right, down looks down.
function sampleTurn(%value) { $mvYaw += %value * $Sample::mouseTurnRadians; }
function sampleLookUpDown(%value) { $mvPitch += %value * $Sample::mouseTurnRadians; }

function sampleToggleFirstPerson(%value)
{
   if (!%value || !moveMap.isActive())
      return;
   $firstPerson = !$firstPerson;
   echo("sample: view " @ ($firstPerson ? "first" : "third") @ " person");
}

// Moving on (in the world) or off (menus, leaving): off also stops every held move.
function sampleSetMoving(%on)
{
   if (%on)
   {
      moveMap.push();
      return;
   }
   if (moveMap.isActive())
      moveMap.pop();
   $mvForwardAction = 0;
   $mvBackwardAction = 0;
   $mvLeftAction = 0;
   $mvRightAction = 0;
}
