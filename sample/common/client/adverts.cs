// In-world adverts: the client starts the advertising engine (the sample's own engine library
// stands in for the outside one) and opens the world's advert zone while the member is in the
// world; the billboard south of the spawn points then shows the picture the engine serves.

$Adverts::zone = "sampleWorld";

function advertsClientStart()
{
   // The engine's library lies in the world's folder.
   if ($Pref::DF::EngineLibrary $= "")
      $Pref::DF::EngineLibrary = "./libDfEngine.so";
   DFManagerInit();
}

function onDFEngineStarted()
{
   echo("sample: adverts engine started");
}

function onDFEngineStartError(%result)
{
   echo("sample: adverts engine did not start (" @ %result @ ")");
}

function advertsClientEnteredWorld()
{
   if (!getDFEnabled())
      return;
   setDFZoneName($Adverts::zone);
   startDFZone();
   echo("sample: adverts zone " @ $Adverts::zone @ " open");
}

// The middle of the first engine-served advert this client has; "" before one has come.
function sampleAdvertPosition()
{
   if (!isObject(ServerConnection))
      return "";
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
   {
      %object = ServerConnection.getObject(%i);
      if (%object.getClassName() $= "DFTextureAdvert")
         return %object.getPosition();
   }
   return "";
}
