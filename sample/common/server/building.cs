// The sample world's building: server side. The house is an interior placed by the mission
// ("common/art/interiors/house.dif", made by the sample's content writer); its front door is a
// VrnDoor whose own trigger opens it when a member comes near and closes it when the last one
// has gone. The door's "open" sequence turns it into the hall; played backwards it closes.

datablock VrnDoorData(HouseDoorData)
{
   category = "Doors";
   shapeFile = "common/art/shapes/houseDoor.dts";
};

datablock TriggerData(HouseDoorTriggerData)
{
   tickPeriodMS = 100;
};

// Where members make the door open, in the door's own space (the hinge at the origin, the
// closed door along +x): 4 units along the wall, 3 units out on either side, 3 units high;
// a corner, then edges along +x, -y and +z, so that the faces point out.
$HouseDoor::triggerBox = "-1.2 3 0 4 0 0 0 -6 0 0 0 3";

// A door that is added gets its trigger beside it; both start closed and still.
function HouseDoorData::onAdd(%this, %door)
{
   %door.opening = false;
   %trigger = new Trigger()
   {
      dataBlock = HouseDoorTriggerData;
      polyhedron = $HouseDoor::triggerBox;
   };
   %trigger.setTransform(%door.getTransform());
   %trigger.door = %door;
   %door.trigger = %trigger;
   if (isObject(MissionCleanup))
      MissionCleanup.add(%trigger);
}

// Turns the door towards open or closed; a door already going that way goes on.
function HouseDoorData::swing(%this, %door, %open)
{
   if (%door.opening == %open)
      return;
   %door.opening = %open;
   if (%door.swung)
      %door.setThreadDir(0, %open);
   else
   {
      %door.swung = true;
      %door.playThread(0, "open");
   }
}

// The sequence reached its end: the door stands open, or back at its start: closed.
function HouseDoorData::onEndSequence(%this, %door, %slot)
{
   %door.isOpen = %door.opening;
   if (%door.isOpen)
      echo("sample: the house door is open");
   else
      echo("sample: the house door is closed");
}

function HouseDoorTriggerData::onEnterTrigger(%this, %trigger, %obj)
{
   if (!isObject(%trigger.door))
   {
      %trigger.schedule(0, "delete");
      return;
   }
   %trigger.door.getDataBlock().swing(%trigger.door, true);
}

function HouseDoorTriggerData::onLeaveTrigger(%this, %trigger, %obj)
{
   if (isObject(%trigger.door) && %trigger.getNumObjects() == 0)
      %trigger.door.getDataBlock().swing(%trigger.door, false);
}

function buildingServerMissionLoaded()
{
   if (isObject(SampleHouse))
      echo("sample: the house stands at " @ SampleHouse.getPosition());
}
