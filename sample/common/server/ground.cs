// The sample world's ground: server side. The props' datablocks, which the mission's section
// "Ground, sky, water and props" places (and other parts may place too); the terrain, sky,
// sun and pond are mission objects of their own. The flat middle of the terrain lies at
// $Ground::FlatHeight.

$Ground::FlatHeight = 0;
$Ground::ShapeFolder = "common/art/shapes/";

function groundServerDatablocks()
{
   datablock StaticShapeData(SampleTree)
   {
      category = "Ground";
      shapeFile = $Ground::ShapeFolder @ "tree.dts";
   };
   datablock StaticShapeData(SampleBench)
   {
      category = "Ground";
      shapeFile = $Ground::ShapeFolder @ "bench.dts";
   };
   datablock StaticShapeData(SampleCrate)
   {
      category = "Ground";
      shapeFile = $Ground::ShapeFolder @ "crate.dts";
   };
   echo("sample: ground datablocks SampleTree, SampleBench, SampleCrate");
}

// The ground's height at a world point "x y", for the parts that stand things on it.
function groundHeightAt(%xy)
{
   return getTerrainHeight(%xy);
}

function groundServerMissionLoaded()
{
   %props = isObject(GroundProps) ? GroundProps.getCount() : 0;
   echo("sample: ground ready: terrain " @ (isObject(Terrain) ? "yes" : "no") @
        ", height " @ groundHeightAt("0 0") @ " at the middle, sky " @
        (isObject(Sky) ? "yes" : "no") @ ", pond " @ (isObject(Pond) ? "yes" : "no") @
        ", " @ %props @ " props");
}
