// The sample world's avatars: server side. The avatar datablock, one avatar for each member
// at the mission's spawn points, proximity chat through the avatar, the seats, and the
// catalogue items a member puts on and takes off.
exec("~/avatarsShared.cs");

// How far from a seat marker a member may sit down, in units.
$AvatarsSeatReach = 3;
// The longest chat line a member may say.
$AvatarsChatLength = 255;

function avatarsServerDatablocks()
{
   datablock PlayerData(SampleAvatarData)
   {
      category = "Avatars";
      shapeFile = "common/art/avatar/avatar.dts";
      shapesFolder = "common/art/avatar/parts";
      sequenceFile = "common/art/avatar/avatar.sequences.seq";
      gender = "m";
      genres = "h";
      possibleGenders = "m";
      possibleGenres = "h";
      wardrobeInitFunc = "avatarsDressNewAvatar";
      maxDamage = 100;
      renderFirstPerson = false;
      cameraMaxDist = 3;
      boundingBox = "0.6 0.6 2.2";
      // Up stairs and kerbs, not onto the bench's seat 0.5 high.
      maxStepHeight = 0.35;
      runForce = 600;
      minForwardSpeed = 4;
      maxForwardSpeed = 4;
      maxBackwardSpeed = 3;
      maxSideSpeed = 3;
      maxUnderwaterForwardSpeed = 2;
      maxUnderwaterBackwardSpeed = 1.5;
      maxUnderwaterSideSpeed = 1.5;
      jumpForce = 60;
      runSurfaceAngle = 60;
      jumpSurfaceAngle = 60;
   };
   datablock MissionMarkerData(AvatarSpawnMarkerData)
   {
      category = "Avatars";
      shapeFile = "common/art/shapes/seat/seatMarker.dts";
   };
   datablock MissionMarkerData(AvatarSeatMarkerData)
   {
      category = "Avatars";
      shapeFile = "common/art/shapes/seat/seatMarker.dts";
   };
}

// ---- Places: the ground under them, the seats of the mission ----

// The point on the ground (terrain, buildings and static shapes) below or just above the
// position; the position itself when there is none.
function avatarsGroundBelow(%position, %exempt)
{
   %mask = $TypeMasks::TerrainObjectType | $TypeMasks::InteriorObjectType |
           $TypeMasks::StaticShapeObjectType;
   %start = VectorAdd(%position, "0 0 10");
   %end = VectorAdd(%position, "0 0 -100");
   %hit = %exempt $= "" ? containerRayCast(%start, %end, %mask)
                        : containerRayCast(%start, %end, %mask, %exempt);
   if (%hit $= "0")
      return %position;
   return getWords(%hit, 1, 3);
}

// Sets the object down on the ground below it, keeping its turn.
function avatarsSettle(%object)
{
   %transform = %object.getTransform();
   %ground = avatarsGroundBelow(getWords(%transform, 0, 2), %object);
   %object.setTransform(%ground SPC getWords(%transform, 3, 6));
}

function avatarsCollectSeats(%group)
{
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.getClassName() $= "VRNSeatMarker")
         AvatarSeatSet.add(%object);
      else if (%object.getClassName() $= "SimGroup")
         avatarsCollectSeats(%object);
   }
}

function avatarsServerMissionLoaded()
{
   if (isObject(AvatarSeats))
      for (%i = 0; %i < AvatarSeats.getCount(); %i++)
         avatarsSettle(AvatarSeats.getObject(%i));
   if (!isObject(AvatarSeatSet))
      new SimSet(AvatarSeatSet);
   AvatarSeatSet.clear(true);
   if (isObject(MissionGroup))
      avatarsCollectSeats(MissionGroup);
   echo("sample: " @ AvatarSeatSet.getCount() @ " seats ready");
}

// ---- Members' avatars ----

function avatarsMemberName(%client)
{
   return %client.memberName !$= "" ? %client.memberName : "member " @ %client;
}

// Members take the spawn points in turn; a point already taken puts the next member a
// little beside the last one.
function avatarsSpawnTransform()
{
   %index = $AvatarsSpawned + 0;
   $AvatarsSpawned = %index + 1;
   if (!isObject(AvatarSpawnPoints) || AvatarSpawnPoints.getCount() == 0)
      return "0 0 0 0 0 1 0";
   %count = AvatarSpawnPoints.getCount();
   %point = AvatarSpawnPoints.getObject(%index % %count);
   %ring = mFloor(%index / %count);
   %angle = %ring * 2.4;
   %offset = mCos(%angle) * %ring SPC mSin(%angle) * %ring SPC 0;
   %transform = %point.getTransform();
   %position = avatarsGroundBelow(VectorAdd(getWords(%transform, 0, 2), %offset), "");
   return %position SPC getWords(%transform, 3, 6);
}

function avatarsSpawn(%client)
{
   %player = new Player()
   {
      dataBlock = SampleAvatarData;
      client = %client;
   };
   if (isObject(MissionCleanup))
      MissionCleanup.add(%player);
   %player.setTransform(avatarsSpawnTransform());
   %player.setShapeName(avatarsMemberName(%client));
   %dress = SampleAvatarData.wardrobeInitFunc;
   if (%dress !$= "" && isFunction(%dress))
      call(%dress, %player);
   echo("sample: avatar " @ %player @ " of " @ avatarsMemberName(%client) @ " entered at " @
        %player.getPosition());
   return %player;
}

// What a new avatar wears, by item name; the member dresses it further.
$AvatarsNewAvatarItems = "";

function avatarsDressNewAvatar(%player)
{
   for (%i = 0; %i < getWordCount($AvatarsNewAvatarItems); %i++)
      avatarsWear(%player, getWord($AvatarsNewAvatarItems, %i));
}

// The backbone's hook once the member is in: the member's avatar, made the connection's
// player and control object. Answers the avatar.
function avatarsClientEntered(%client, %player)
{
   if (!isObject(%client.avatar))
      %client.avatar = isObject(%player) && %player.getClassName() $= "Player" ? %player
                                                                             : avatarsSpawn(%client);
   %client.setPlayerObject(%client.avatar);
   %client.setControlObject(%client.avatar);
   return %client.avatar;
}

function avatarsClientLeft(%client)
{
   if (!isObject(%client.avatar))
      return;
   avatarsStand(%client.avatar);
   echo("sample: avatar " @ %client.avatar @ " of " @ avatarsMemberName(%client) @ " left");
   %client.avatar.delete();
   %client.avatar = "";
}

// ---- Chat ----

function avatarsSay(%player, %text)
{
   %text = trim(getSubStr(%text, 0, $AvatarsChatLength));
   if (!isObject(%player) || %text $= "")
      return false;
   %player.PChatSayReally(%text);
   echo("sample: " @ %player.getShapeName() @ " says: " @ %text);
   return true;
}

function serverCmdAvatarsSay(%client, %text)
{
   avatarsSay(%client.avatar, %text);
}

// ---- Seats ----

// The seat asked for when it is a free one within reach, else the nearest free one within
// reach; 0 for none.
function avatarsSeatFor(%player, %asked)
{
   if (!isObject(AvatarSeatSet))
      return 0;
   %position = %player.getPosition();
   if (isObject(%asked) && AvatarSeatSet.isMember(%asked) && !%asked.isSeatTaken() &&
       VectorDist(%position, %asked.getPosition()) <= $AvatarsSeatReach)
      return %asked;
   %best = 0;
   %bestDistance = $AvatarsSeatReach;
   for (%i = 0; %i < AvatarSeatSet.getCount(); %i++)
   {
      %seat = AvatarSeatSet.getObject(%i);
      %distance = VectorDist(%position, %seat.getPosition());
      if (!%seat.isSeatTaken() && %distance <= %bestDistance)
      {
         %best = %seat;
         %bestDistance = %distance;
      }
   }
   return %best;
}

function avatarsSit(%player, %asked)
{
   if (!isObject(%player) || %player.isSitting())
      return false;
   %seat = avatarsSeatFor(%player, %asked);
   if (!isObject(%seat) || !%seat.takeSeat())
   {
      echo("sample: no free seat near " @ %player.getShapeName());
      return false;
   }
   %player.setTransform(%seat.getTransform());
   %player.setVelocity("0 0 0");
   %player.setSitting(true);
   %player.setActionThread("Sitting", true);
   %player.seat = %seat;
   echo("sample: " @ %player.getShapeName() @ " sits on seat " @ %seat);
   return true;
}

function avatarsStand(%player)
{
   if (!isObject(%player) || !%player.isSitting())
      return false;
   %player.setSitting(false);
   %player.setActionThread("stand");
   if (isObject(%player.seat))
      %player.seat.freeSeat();
   %player.seat = "";
   echo("sample: " @ %player.getShapeName() @ " stands up");
   return true;
}

function serverCmdAvatarsSit(%client, %seat)
{
   avatarsSit(%client.avatar, %seat);
}

function serverCmdAvatarsStand(%client)
{
   avatarsStand(%client.avatar);
}

// ---- Catalogue items worn ----

// An item replaces what the avatar wears from the same drawer.
function avatarsWear(%player, %itemName)
{
   %sku = $AvatarsItemSku[%itemName];
   if (!isObject(%player) || %sku $= "")
   {
      echo("sample: there is no item " @ %itemName @ " to wear");
      return false;
   }
   %worn = %player.getActiveSKUs();
   %player.setActiveSKUs(%worn $= "" ? %sku : SkuManager.overlaySkus(%worn, %sku));
   echo("sample: " @ %player.getShapeName() @ " wears the " @ %itemName);
   return true;
}

function avatarsTakeOff(%player, %itemName)
{
   %sku = $AvatarsItemSku[%itemName];
   if (!isObject(%player) || %sku $= "" || !%player.removeActiveSKU(%sku))
      return false;
   echo("sample: " @ %player.getShapeName() @ " takes off the " @ %itemName);
   return true;
}

function serverCmdAvatarsWear(%client, %itemName)
{
   avatarsWear(%client.avatar, %itemName);
}

function serverCmdAvatarsTakeOff(%client, %itemName)
{
   avatarsTakeOff(%client.avatar, %itemName);
}
