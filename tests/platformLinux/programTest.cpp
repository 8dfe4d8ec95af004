// The real program on temporary mod trees: start-up and shutdown order, exit codes, the
// mods and "doStart", console control signals, the journal, and a second copy handing its
// command line to the first.
#include "support/programRun.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace {

// A folder to run in, and a private runtime folder for the single-instance channel.
class ProgramTest : public testing::Test {
protected:
    // The members are built before this body runs, so mRuntime already has its path. Mode 0700
    // matters because the single-instance channel does not use a runtime folder that others may
    // enter.
    ProgramTest() { mkdir(runtimeFolder().c_str(), 0700); }

    std::string runtimeFolder() const { return mRuntime.path() + "/runtime"; }
    // Each run starts without the log of the run before.
    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& words) {
        // Without this, waitForLog could find its text in the old log and return before the new
        // run got that far. On the first run there is no file, and the failed unlink is ignored.
        unlink(mFolder.file("console.log").c_str());
        return std::unique_ptr<ProgramRun>(new ProgramRun(mFolder.path(), words, runtimeFolder()));
    }

    TempDir mFolder;
    TempDir mRuntime;
};

// The log texts that are among the known ones, in log order.
std::vector<std::string> knownTexts(const std::string& log, const std::set<std::string>& known) {
    // Repeats are kept, so a step that is logged twice makes the list longer than the expected one
    // and fails the comparison.
    std::vector<std::string> found;
    for (const std::string& text : logTexts(log)) {
        if (known.count(text)) {
            found.push_back(text);
        }
    }
    return found;
}

// The log texts that contain the fragment.
std::vector<std::string> textsWith(const std::string& log, const std::string& fragment) {
    // Gives one entry for each matching text, however often the fragment occurs in it, so size()
    // counts log entries.
    std::vector<std::string> found;
    for (const std::string& text : logTexts(log)) {
        if (text.find(fragment) != std::string::npos) {
            found.push_back(text);
        }
    }
    return found;
}

// Builds the full expected list for one mode, from the first start-up step to the last shutdown
// step. Both flags only add or swap entries; the relative order of the shared steps is the same in
// each mode.
std::vector<std::string> startUpSequence(bool dedicated, bool standalone) {
    std::vector<std::string> steps = {"TextureManager::init",
                                      "TextureDownloader::setHost",
                                      "Processor Init:",
                                      "installBitmapRoutines",
                                      "Math Init:",
                                      "InteriorLMManager::init",
                                      "TSShapeInstance::registerPreferences",
                                      "Roles::addBuiltinPermissions",
                                      dedicated ? "Audio disabled on dedicated server host."
                                                : "audioStartup"};
    if (standalone) {
        steps.push_back("DFManager::init");
    }
    // "parent process PID: 0" is the text the tests wait for as the sign that the main loop has
    // been reached. The entries from "parent waiting for children to exit" onwards belong to the
    // shutdown.
    for (const char* step : {"TerrainRenderer::init",
                             "registerNetVariables",
                             "Build Version: 56951, Protocol Version: 56951",
                             "registerShapeViewerVariables",
                             "registerMoveVariables",
                             "MaterialPropertyMap::instance",
                             "SceneGraph::createGameGraphs",
                             "Sparkwork::init",
                             "RenderQualityManager::create",
                             "PathManager::createManagers",
                             "ParticlePool::create",
                             "ShaderManager::initSettings",
                             "SkuManager::create",
                             "Initializing CURL subsystem",
                             "TextureLoaderManager::init",
                             "--------- Loading MODS ---------",
                             "Parallel Processing disabled because you only have one CPU",
                             "parent process PID: 0",
                             "parent waiting for children to exit",
                             "SkuManager::destroyInstance",
                             "ParticlePool::destroy",
                             "PathManager::deleteManagers",
                             "RenderQualityManager::destroy",
                             "Sparkwork::shutdown",
                             "Shutting down CURL subsystem",
                             "shutting down texture loader subsystem",
                             "SceneGraph::deleteGameGraphs",
                             "TerrainTextureCache::flush",
                             "Shutting down all subsystems.",
                             "audioShutdown",
                             "Shutting down FMod"}) {
        steps.push_back(step);
    }
    // The shutdown steps depend on dedicated, not on standalone. A run with neither option is thus
    // expected to log "DFManager::uninit" although it has no "DFManager::init" entry.
    if (!dedicated) {
        steps.push_back("AVProducer::shutdown");
        steps.push_back("DFManager::uninit");
    }
    for (const char* step : {"TSShapeInstance::releaseFogTexture", "InteriorLMManager::shutdown",
                             "TextureManager::shutdown"}) {
        steps.push_back(step);
    }
    return steps;
}

} // namespace

// Ended by SIGTERM once in the main loop, so no script needs to run.
TEST_F(ProgramTest, StartUpAndShutdownRunInTheirOrder) {
    struct Case {
        std::vector<std::string> words;
        bool dedicated;
        bool standalone;
    };
    const Case cases[] = {
        {{"-logLevel", "5"}, false, false},
        {{"-logLevel", "5", "-dedicated"}, true, false},
        {{"-logLevel", "5", "-standalone"}, false, true},
    };
    // The union of the steps of the modes, not just those of the current case. A step from the
    // wrong mode, such as "DFManager::init" in a dedicated run, then stays in the filtered log and
    // fails the comparison. Passing true for standalone is enough because that flag only adds an
    // entry.
    std::set<std::string> known;
    for (bool dedicated : {false, true}) {
        for (const std::string& step : startUpSequence(dedicated, true)) {
            known.insert(step);
        }
    }
    for (const Case& c : cases) {
        // The last word names the case; the run without a mode option shows up as "5".
        SCOPED_TRACE(c.words.back());
        std::unique_ptr<ProgramRun> run = start(c.words);
        // The signal must not be sent earlier: the expected list holds the whole start-up, which a
        // run stopped on the way would not have logged.
        ASSERT_TRUE(run->waitForLog("parent process PID: 0"));
        run->signal(SIGTERM);
        EXPECT_EQ(run->wait(), -2);
        EXPECT_EQ(knownTexts(run->log(), known), startUpSequence(c.dedicated, c.standalone));
    }
}

TEST_F(ProgramTest, ConsoleControlSignalsQuitTheMainLoopWithMinusTwo) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        // Each signal ends its program, so each needs a run of its own.
        std::unique_ptr<ProgramRun> run = start({});
        ASSERT_TRUE(run->waitForLog("parent process PID: 0"));
        run->signal(number);
        EXPECT_EQ(run->wait(), -2);
        // The exit code alone would not show how the run ended. This text shows that the loop was
        // left by the ordinary way out, and only once.
        EXPECT_EQ(textsWith(run->log(), "parent waiting for children to exit").size(), 1u);
    }
}

TEST_F(ProgramTest, MissingOptionValueFailsThePlatformStart) {
    // In both cases the option that lacks its value is the last word. The second case puts a
    // complete "-mods x" before it, so a valid option earlier on the line does not hide the
    // missing value.
    for (std::vector<std::string> words :
         {std::vector<std::string>{"-webConfigFile"}, {"-mods", "x", "-serverPort"}}) {
        SCOPED_TRACE(words.back());
        std::unique_ptr<ProgramRun> run = start(words);
        // A signal in the main loop gives -2 as well, so it is the empty log below that tells this
        // early failure apart.
        EXPECT_EQ(run->wait(), -2);
        EXPECT_EQ(run->log(), ""); // the console, and with it the log, never started
    }
}

TEST_F(ProgramTest, ModListTooLongForModPathFailsTheGameStart) {
    // 1100 characters exceed the limit of 1023 even before the other mods are added. The failure
    // comes later than a platform failure: the log is already running, and the code is -1 instead
    // of -2.
    std::unique_ptr<ProgramRun> run = start({"-mods", std::string(1100, 'm')});
    EXPECT_EQ(run->wait(), -1);
    const std::string log = run->log();
    EXPECT_EQ(textsWith(log, "loadMods: the mods do not fit in 1023 characters").size(), 1u);
    EXPECT_EQ(textsWith(log, "Error: Failed to initialize game, shutting down.").size(), 1u);
    // The list is refused as a whole: no shortened $modPath is logged.
    EXPECT_EQ(textsWith(log, "$modPath = ").size(), 0u);
}

// Runs the same mod tree twice, with a dev folder that is accepted and then with one that is
// refused, and checks the order of the main.cs files, the two forms of the mod list and the call
// of doStart after them.
TEST_F(ProgramTest, ModsRunFromTheLastToTheFirstThenDoStart) {
    // Each main.cs reports its own folder, which makes the loading order visible in the log.
    for (const char* mod : {"platform", "projects", "common", "moda", "modb", "dev"}) {
        mFolder.write(std::string(mod) + "/main.cs",
                      std::string("echo(\"main.cs of ") + mod + "\");\n");
    }
    // doStart puts three values in one text so that a single search checks them together. The quit
    // is scheduled 50 ms later, which takes the run through the main loop before it ends with code
    // 0.
    mFolder.write("common/start.cs",
                  "function doStart() {\n"
                  "   echo(\"doStart: \" @ $modPath @ \" | \" @ getModPaths() @ \" | \" @ "
                  "$dev_check_version);\n"
                  "   schedule(50, 0, \"finish\");\n"
                  "}\n"
                  "function finish() { echo(\"finish at \" @ getSimTime()); doQuit(); }\n");
    // Replaces the file written by the loop above. It still echoes the same text, so the expected
    // order holds, and it also loads the script that defines doStart.
    mFolder.write("common/main.cs", "echo(\"main.cs of common\");\nexec(\"common/start.cs\");\n");
    mFolder.write("dev/data/initReloadable.cs", "");
    struct Case {
        bool devValid;
        std::vector<std::string> order;
    };
    const std::vector<std::string> withoutDev = {
        "--------- Loading MOD: modb---------",     "main.cs of modb",
        "--------- Loading MOD: moda---------",     "main.cs of moda",
        "--------- Loading MOD: common---------",   "main.cs of common",
        "--------- Loading MOD: projects---------", "main.cs of projects",
        "--------- Loading MOD: platform---------", "main.cs of platform"};
    // The dev folder comes after the others in both lists. When it is refused, a single message
    // takes the place of its two entries and the run still goes on to doStart.
    std::vector<std::string> withDev = withoutDev;
    withDev.push_back("--------- Loading MOD: dev---------");
    withDev.push_back("main.cs of dev");
    std::vector<std::string> withInvalidDev = withoutDev;
    withInvalidDev.push_back("Invalid Dev MOD Detected");
    const Case cases[] = {{true, withDev}, {false, withInvalidDev}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devValid);
        if (!c.devValid) {
            // The file stays in the folder for later runs, so the valid case has to come first in
            // the table.
            mFolder.write("dev/initReloadable.cs.dso", "");
        }
        std::unique_ptr<ProgramRun> run = start({"-mods", "moda", "-mods", "modb"});
        EXPECT_EQ(run->wait(), 0);
        const std::string log = run->log();
        // Holds the texts of both cases, so that "main.cs of dev" in the refused case, or the
        // refusal in the valid one, is not filtered away.
        std::set<std::string> known(withInvalidDev.begin(), withInvalidDev.end());
        known.insert(withDev.begin(), withDev.end());
        EXPECT_EQ(knownTexts(log, known), c.order);
        // "dev" is a mod whenever its folder has files; only its loading checks it.
        const std::string mods = "dev;platform;projects;common;moda;modb";
        // The two counts work together: exactly one text reports $modPath, and that one has the
        // expected value.
        EXPECT_EQ(textsWith(log, "$modPath = ").size(), 1u);
        EXPECT_EQ(textsWith(log, "$modPath = \"" + mods + "\"").size(), 1u);
        // The two lists hold the same mods in different orders: $modPath starts with dev, while
        // getModPaths() starts with platform and has dev second. "1234" is expected only when dev
        // was loaded.
        EXPECT_EQ(textsWith(log, "doStart: " + mods +
                                     " | platform;dev;projects;common;moda;modb | " +
                                     (c.devValid ? "1234" : ""))
                      .size(),
                  1u);
        EXPECT_EQ(textsWith(log, "finish at ").size(), 1u);
    }
}

// The console's loggers are script objects while the game runs; shutdown unregisters and
// then deletes them, and a script deleting them first leaves nothing to delete twice.
TEST_F(ProgramTest, ScriptsReachTheConsoleLoggersAsLogAndConsole) {
    // The words given to start() reach the script as $Game::argv1. Log.log is called before the
    // deletion, so its text is expected in both runs.
    mFolder.write("common/main.cs",
                  "function doStart() {\n"
                  "   echo(\"Log is \" @ Log.getClassName() @ \", Console is \" @ "
                  "Console.getClassName());\n"
                  "   Log.log(\"general\", \"info\", \"written by Log.log\");\n"
                  "   if ($Game::argv1 $= \"delete\") { Console.delete(); Log.delete(); }\n"
                  "   doQuit();\n"
                  "}\n");
    for (const char* word : {"keep", "delete"}) {
        SCOPED_TRACE(word);
        std::unique_ptr<ProgramRun> run = start({word});
        // With "delete" the loggers are gone before shutdown reaches them, and the run must still
        // end normally.
        EXPECT_EQ(run->wait(), 0);
        const std::string log = run->log();
        EXPECT_EQ(textsWith(log, "Log is FileLogger, Console is Logger").size(), 1u);
        const std::vector<std::string> texts = logTexts(log);
        // Compares whole texts, unlike textsWith, so the entry must hold exactly what the script
        // passed.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "written by Log.log"), 1);
    }
}

TEST_F(ProgramTest, TheBuiltinRolesAreRegisteredBeforeTheScriptsRun) {
    // $role::guide is read inside doStart, so it has a value only if the roles were registered
    // before that call.
    mFolder.write("common/main.cs", "function doStart() {\n"
                                    "   rolesDump();\n"
                                    "   echo(\"guide is \" @ $role::guide);\n"
                                    "   doQuit();\n"
                                    "}\n");
    std::unique_ptr<ProgramRun> run = start({});
    EXPECT_EQ(run->wait(), 0);
    const std::string log = run->log();
    const std::vector<std::string> texts = logTexts(log);
    // Counts the lines of the dump by their shape: "0x", eight more characters, " = " at index 10,
    // and at least one character after it. "0x00002000 = guide" fits with 18 characters. The size
    // test has to stay first, because compare throws when its position lies beyond the end of the
    // text.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) {
                                return text.size() > 13 && text.rfind("0x", 0) == 0 &&
                                       text.compare(10, 3, " = ") == 0;
                            }),
              32);
    EXPECT_EQ(textsWith(log, " = (unassigned)").size(), 15u);
    EXPECT_EQ(textsWith(log, "0x00002000 = guide").size(), 1u);
    // The script variable holds the mask in decimal: 0x2000 is 8192.
    EXPECT_EQ(textsWith(log, "guide is 8192").size(), 1u);
}

TEST_F(ProgramTest, QuitEventWithCodeOneEndsTheRunWithIt) {
    // A journal holding a quit event with code 1, then five seconds of time events.
    std::string journal = {4, 0, 8, 0, 1, 0, 0, 0};
    for (int step = 0; step < 5; ++step) {
        // The braces build the string from single characters, so the zero bytes are kept. The cast
        // is needed because 0xE8 does not fit a signed char and a braced list allows no narrowing.
        // The low byte comes first: 0xE8 + 3 * 256 = 232 + 768 = 1000.
        journal += std::string{3, 0, 8, 0, char(0xE8), 3, 0, 0}; // 1000 ms
    }
    mFolder.write("common/quit.jrn", journal);
    // doStart only begins the playback and never quits, so the end of the run has to come from the
    // journal.
    mFolder.write("common/main.cs", "function doStart() { playJournal(\"common/quit.jrn\"); }\n"
                                    "function quitApp() { echo(\"quitApp ran\"); }\n");
    std::unique_ptr<ProgramRun> run = start({});
    EXPECT_EQ(run->wait(), 1);
    EXPECT_EQ(textsWith(run->log(), "quitApp ran").size(), 1u);
}

// "$Sim::Time" is the real time the time events carried. The recorded run pauses 80 ms in
// every tick, so its later ticks fall inside one long time step; the replayed run does not
// pause, and still sees exactly the recorded values.
TEST_F(ProgramTest, ReplayedJournalGivesTheRecordedRunsResults) {
    // One script serves both runs and picks its part by $Game::argv1. In the replay $pauseMs is
    // never set and counts as 0, so the waiting loop ends at once. Each tick prints its times
    // before it pauses and then schedules the next one 20 ms ahead, less than the recorded 80 ms
    // pause.
    mFolder.write(
        "common/main.cs",
        "function doStart() {\n"
        "   if ($Game::argv1 $= \"record\") { saveJournal(\"run.jrn\"); $pauseMs = 80; }\n"
        "   else playJournal(\"run.jrn\");\n"
        "   schedule(400, 0, \"tick\", 1);\n"
        "}\n"
        "function tick(%n) {\n"
        "   echo(\"tick \" @ %n @ \" at \" @ getSimTime() @ \" real \" @ $Sim::Time);\n"
        "   %until = getRealTime() + $pauseMs;\n"
        "   while (getRealTime() < %until) {}\n"
        "   if (%n < 5) schedule(20, 0, \"tick\", %n + 1); else doQuit();\n"
        "}\n");
    std::unique_ptr<ProgramRun> recording = start({"record"});
    // Stops the test on failure, since the replay needs the complete run.jrn from this run.
    ASSERT_EQ(recording->wait(), 0);
    // The texts must be taken before the replay starts, because start() deletes the log in the
    // shared folder. The journal stays there for the replay.
    const std::vector<std::string> recorded = textsWith(recording->log(), "tick ");
    // The ticks run from 1 to 5; at 5 the script quits instead of scheduling another.
    ASSERT_EQ(recorded.size(), 5u);
    std::unique_ptr<ProgramRun> replay = start({"play"});
    ASSERT_EQ(replay->wait(), 0);
    EXPECT_EQ(textsWith(replay->log(), "tick "), recorded);
}

TEST_F(ProgramTest, SecondCopyWithUrlHandsItsCommandLineToTheFirst) {
    // doStart does not quit, so this copy keeps running until a forwarded line calls
    // gotOURLCommandLineList.
    mFolder.write("common/main.cs", "function doStart() { echo(\"first copy ready\"); }\n"
                                    "function gotOURLCommandLineList(%line) {\n"
                                    "   echo(\"forwarded: \" @ %line);\n"
                                    "   doQuit();\n"
                                    "}\n");
    std::unique_ptr<ProgramRun> first = start({});
    // The first copy must be up before the others start, or one of them could become the first
    // instance.
    ASSERT_TRUE(first->waitForLog("first copy ready"));

    // The later copies get folders of their own and are built without start(), which would delete
    // the log of the copy that is still running. The runtime folder is shared, so all of them meet
    // on the same channel.
    TempDir secondFolder;
    secondFolder.write("common/main.cs",
                       "function doStart() { echo(\"second copy ran\"); doQuit(); }\n");
    ProgramRun independent(secondFolder.path(), {}, runtimeFolder());
    EXPECT_EQ(independent.wait(), 0); // without "-url" a second copy runs for itself
    EXPECT_EQ(textsWith(independent.log(), "second copy ran").size(), 1u);

    TempDir forwardingFolder;
    // The last word carries its own quotation marks, which must arrive unchanged in the forwarded
    // line.
    ProgramRun forwarding(forwardingFolder.path(), {"-url", "orbly://place/3", "\"two words\""},
                          runtimeFolder());
    EXPECT_EQ(forwarding.wait(), 0);
    EXPECT_EQ(forwarding.log(), ""); // it ended before anything started
    // This wait ends because the callback calls doQuit after printing the line.
    EXPECT_EQ(first->wait(), 0);
    // The forwarded line begins with the program's own path, followed by the words separated by
    // spaces.
    EXPECT_EQ(textsWith(first->log(), std::string("forwarded: ") + ENVIRONMENT_PROGRAM +
                                          " -url orbly://place/3 \"two words\"")
                  .size(),
              1u);
}

// The display's road in the real program: "createCanvas" through the offscreen driver, frames
// presented by the main loop, and the device shut down with the window platform.
TEST_F(ProgramTest, TheScriptsCreateTheCanvasAndTheDeviceShutsDownAtExit) {
    // resetCanvas counts its calls, and exactly one is expected for the whole run. The quit is
    // delayed by 200 ms so that the main loop can run with the canvas in place.
    mFolder.write("common/main.cs",
                  "function resetCanvas() { $resets++; }\n"
                  "function doStart() {\n"
                  "   $pref::Video::fullScreen = false;\n"
                  "   if (createCanvas(\"Canvas Test\"))\n"
                  "      echo(\"canvas \" @ Canvas.getClassName() @ \" at \" @ getRes());\n"
                  "   schedule(200, 0, \"finish\");\n"
                  "}\n"
                  "function finish() { echo(\"resets \" @ $resets); doQuit(); }\n");
    // Set only while the program is started, which inherits it; removing it again keeps it from
    // the tests that follow in this process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<ProgramRun> run = start({});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(run->wait(), 0);
    const std::string log = run->log();
    EXPECT_EQ(textsWith(log, "   Accelerated OpenGL display device detected.").size(), 1u);
    EXPECT_EQ(textsWith(log, "canvas GuiCanvas at 960 544 32").size(), 1u);
    EXPECT_EQ(textsWith(log, "resets 1").size(), 1u);
    EXPECT_EQ(textsWith(log, "Shutting down the OpenGL display device...").size(), 1u);
}
