// The sample world's avatars: what the server and every client build alike, before any
// avatar exists. The catalogue of items members wear (worn items travel between them as
// positions in the catalogue, so every side adds the same items in the same order), and
// the animation map that gives the avatar's move set its gender and genre names.

$AvatarsCatalogueFile = "common/art/catalogue/catalogue.txt";
// The moves the avatar's sequence list writes once per gender and genre.
$AvatarsMoveNames = "root run back side fall jump standjump land";

// The catalogue file holds one item a line: sku, item name, type, drawer, gender, mesh
// names, texture names and a description, separated by tabs; lines starting "//" are notes.
function avatarsLoadCatalogue()
{
   if ($AvatarsCatalogueLoaded)
      return true;
   %file = new FileObject();
   if (!%file.openForRead($AvatarsCatalogueFile))
   {
      error("sample: no catalogue at " @ $AvatarsCatalogueFile);
      %file.delete();
      return false;
   }
   SkuManager.addWearableSkuType("mesh");
   %count = 0;
   while (!%file.isEOF())
   {
      %line = %file.readLine();
      if (%line !$= "" && getSubStr(%line, 0, 2) !$= "//" && avatarsAddCatalogueItem(%line))
         %count++;
   }
   %file.close();
   %file.delete();
   $AvatarsCatalogueLoaded = true;
   echo("sample: catalogue loaded with " @ %count @ " items");
   return true;
}

function avatarsAddCatalogueItem(%line)
{
   %sku = getField(%line, 0);
   %name = getField(%line, 1);
   %item = new SkuItem()
   {
      skuNumber = %sku;
      skuType = getField(%line, 2);
      drwrName = getField(%line, 3);
      gender = getField(%line, 4);
      meshName = getField(%line, 5);
      descShrt = getField(%line, 7);
   };
   SkuManager.add(%item);
   if (SkuManager.findBySku(%sku) != %item)
   {
      warn("sample: catalogue item " @ %sku @ " (" @ %name @ ") was refused");
      %item.delete();
      return false;
   }
   if (getField(%line, 6) !$= "")
      %item.setTxtrNames(getField(%line, 6));
   SkuManager.addOutfitDrawer(%item.drwrName);
   // Known before the avatar's shape loads, so that its catalogue meshes start hidden.
   for (%i = 0; %i < getWordCount(%item.meshName); %i++)
      SkuManager.addKnownMeshName(getWord(%item.meshName, %i));
   $AvatarsItemSku[%name] = %sku;
   $AvatarsItemName[%sku] = %name;
   return true;
}

// The avatar looks its move animations up through "animationMap" plus its gender and
// genre letters: "run" becomes "mhrun" for gender m and genre h. Its own wave is written
// once per gender.
function avatarsMakeAnimationMap(%gender, %genre)
{
   %name = "animationMap" @ %gender @ %genre;
   if (isObject(%name))
      return %name;
   %map = new StringMap(%name);
   for (%i = 0; %i < getWordCount($AvatarsMoveNames); %i++)
   {
      %move = getWord($AvatarsMoveNames, %i);
      %map.put(%move, %gender @ %genre @ %move);
   }
   %map.put("wave", %gender @ "wave");
   return %name;
}

avatarsLoadCatalogue();
avatarsMakeAnimationMap("m", "h");
