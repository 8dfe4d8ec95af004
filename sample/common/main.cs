// The sample world's start: the command line, the world's script files, and the run mode
// that doStart chooses (a window on the main menu, a dedicated server, a joining member, or
// the scripted tour without a screen).
//
// Command line (besides the engine's own options):
//   -dedicated            serve the world on UDP, no window
//   -host                 open the world this member enters to others joining on -serverPort
//   -serverPort <port>    the UDP port a dedicated or hosting server listens on (28000)
//   -connect <host:port>  join the world served there instead of a world of our own
//   -name <name>          the member's name in the world
//   -nodisplay            join without a window (for scripted members)
//   -tour                 run the scripted tour (screenshots, one log line per step), then quit
//   -exec <file>          run a script file that drives this member (see client/driver.cs);
//                         with -dedicated, one run once the world is served
//   -imService <host:port>  sign on to the instant-messaging service there (client/im.cs)

$Sample::parts = "ground building avatars media im adverts";
$Sample::defaultPort = 28000;

// ---- Command line ----------------------------------------------------------------------

function sampleReadCommandLine()
{
   $Sample::dedicated = false;
   $Sample::host = false;
   $Sample::noDisplay = false;
   $Sample::tour = false;
   $Sample::port = $Sample::defaultPort;
   $Sample::connectAddress = "";
   $Sample::driverFile = "";
   $Sample::memberName = "";
   for (%i = 1; %i < $Game::argc; %i++)
   {
      %word = $Game::argv[%i];
      %value = %i + 1 < $Game::argc ? $Game::argv[%i + 1] : "";
      switch$ (%word)
      {
         case "-dedicated":
            $Sample::dedicated = true;
         case "-host":
            $Sample::host = true;
         case "-nodisplay":
            $Sample::noDisplay = true;
         case "-tour":
            $Sample::tour = true;
         case "-serverPort":
            $Sample::port = %value;
            %i++;
         case "-connect":
            $Sample::connectAddress = %value;
            %i++;
         case "-name":
            $Sample::memberName = %value;
            %i++;
         case "-exec":
            $Sample::driverFile = %value;
            %i++;
      }
   }
   if ($Sample::tour && $Sample::driverFile $= "")
      $Sample::driverFile = "common/client/tour.cs";
}

// Whether a value option of the command line came without its value.
function sampleCommandLineIsWhole()
{
   %whole = true;
   if ($Sample::connectAddress $= "" && sampleHasWord("-connect"))
      %whole = false;
   if ($Sample::driverFile $= "" && sampleHasWord("-exec"))
      %whole = false;
   if (!%whole)
      echo("sample: usage: -dedicated | -host [-serverPort PORT] | -connect HOST:PORT | -tour | -exec FILE");
   return %whole;
}

function sampleHasWord(%word)
{
   for (%i = 1; %i < $Game::argc; %i++)
      if ($Game::argv[%i] $= %word)
         return true;
   return false;
}

// ---- Hooks -----------------------------------------------------------------------------

// Calls the function when it is defined; its result, or "" when it is not.
function sampleCallHook(%name, %a, %b)
{
   if (!isFunction(%name))
      return "";
   return call(%name, %a, %b);
}

// Calls <part><suffix>(%a, %b) of every part that defines it.
function sampleCallPartHooks(%suffix, %a, %b)
{
   for (%i = 0; %i < getWordCount($Sample::parts); %i++)
      sampleCallHook(getWord($Sample::parts, %i) @ %suffix, %a, %b);
}

// Runs a script file when it exists (a part may not have written all of its files).
function sampleExecIfPresent(%file)
{
   if (isFile(%file))
      exec(%file);
}

exec("common/server/world.cs");
exec("common/server/members.cs");

// ---- Start -----------------------------------------------------------------------------

// The server's scripts run only in a program that serves the world: a member joining
// another server gets that server's datablocks and must hold none of its own.
function sampleExecServerScripts()
{
   if ($Sample::serverScriptsRun)
      return;
   $Sample::serverScriptsRun = true;
   for (%i = 0; %i < getWordCount($Sample::parts); %i++)
      sampleExecIfPresent("common/server/" @ getWord($Sample::parts, %i) @ ".cs");
}

function sampleExecClientScripts()
{
   exec("common/client/profiles.cs");
   exec("common/client/canvas.cs");
   exec("common/client/mainMenu.cs");
   exec("common/client/options.cs");
   exec("common/client/playGui.cs");
   exec("common/client/bindings.cs");
   exec("common/client/join.cs");
   exec("common/client/driver.cs");
   exec("common/client/editor.cs");
   exec("common/client/editorCreator.cs");
   exec("common/client/editorUndo.cs");
   exec("common/client/editorMenu.cs");
   exec("common/client/terrainTools.cs");
   exec("common/client/missionAreaEditor.cs");
   exec("common/client/terraformer.cs");
   exec("common/client/relight.cs");
   exec("common/client/guiEditor.cs");
   for (%i = 0; %i < getWordCount($Sample::parts); %i++)
      sampleExecIfPresent("common/client/" @ getWord($Sample::parts, %i) @ ".cs");
}

function doStart()
{
   sampleReadCommandLine();
   if (!sampleCommandLineIsWhole())
   {
      quit();
      return;
   }
   if ($Sample::dedicated)
   {
      // Started from a shell, the server shows its log there and takes typed commands.
      enableWinConsole(true);
      if (!sampleStartServer(true, $Sample::port))
         quit();
      else if ($Sample::driverFile !$= "")
         exec($Sample::driverFile);
      return;
   }
   sampleExecClientScripts();
   if (!sampleStartClient())
      return;
   sampleStartDriver();
}

// The window's close button and every other quit: the member leaves, the world stops.
function quitApp()
{
   sampleShutdown();
   doQuit();
}

function onAppCloseButton()
{
   quit();
}

function sampleShutdown()
{
   if (isFunction("sampleLeaveWorld"))
      sampleLeaveWorld();
   sampleStopServer();
   if (isFunction("sampleSavePrefs"))
      sampleSavePrefs();
}

function onExit()
{
   sampleShutdown();
   echo("sample: onExit");
}
