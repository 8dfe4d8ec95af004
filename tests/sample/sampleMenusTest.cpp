// The member's window in the real program without a screen (SDL's offscreen driver over
// Mesa), driven by a script through its buttons and the actions its keys are bound to: the
// main menu enters the world, Enter opens the chat whose text goes out, Tab switches the
// view, Escape opens the world menu and its options, which are kept; leaving returns to the
// main menu, from which the world is entered again; a second run has the options kept.
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each check of the script is a line "sample: ui: <what it saw>". What the member says goes
// to the avatars part's chat; here the script's own sampleChatSend takes its place and shows
// what it was given as a chat line.
const char* const MenusScript = R"(
function ui(%what) { echo("sample: ui: " @ %what); }

// The action a key is bound to, as a press (1) or release (0) of the key.
function uiPress(%map, %key, %down)
{
   %command = %map.getCommand(keyboard, %key);
   if (strpos(%command, "\t") >= 0)
      eval(getField(%command, %down ? 0 : 1));
   else
      call(%command, %down);
}

function sampleChatSend(%text)
{
   ui("sent \"" @ %text @ "\"");
   chatHudAddLine("Member: " @ %text);
}

function sampleDriverStart()
{
   $Ui::visits = 0;
   ui("showing " @ Canvas.getContent().getName());
   MainMenuEnterButton.performClick();
   ui("enter button active " @ MainMenuEnterButton.isActive());
}

function sampleDriverEnteredWorld()
{
   $Ui::visits++;
   ui("visit " @ $Ui::visits @ ": showing " @ Canvas.getContent().getName() @
      ", first person " @ $firstPerson @ ", moving " @ moveMap.isActive());
   if ($Ui::visits == 1)
      uiFirstVisit();
   else
      quit();
}

function uiFirstVisit()
{
   uiPress(moveMap, "return", 1);
   ui("chat entry shown " @ ChatEntryBox.isVisible() @ ", typing " @ ChatEntry.isFirstResponder());
   ChatEntry.setValue("  Hello there  ");
   eval(ChatEntry.altCommand);
   ui("chat entry shown " @ ChatEntryBox.isVisible() @ ", lines " @ ChatMessages.getNumLines());

   uiPress(GlobalActionMap, "tab", 1);
   uiPress(GlobalActionMap, "tab", 0);
   ui("first person " @ $firstPerson);

   uiPress(moveMap, "w", 1);
   ui("forward " @ $mvForwardAction);
   uiPress(moveMap, "escape", 1);
   ui("world menu " @ WorldMenuDlg.isAwake() @ ", moving " @ moveMap.isActive() @
      ", forward " @ $mvForwardAction);
   uiPress(GlobalActionMap, "tab", 1);
   ui("first person " @ $firstPerson);

   // The options without a new choice keep the window's size; a new one changes it.
   %before = getWords(getRes(), 0, 1);
   WorldMenuOptionsButton.performClick();
   ui("options " @ OptionsDlg.isAwake());
   OptionsVolume.setValue(0.25);
   OptionsApplyButton.performClick();
   ui("options " @ OptionsDlg.isAwake() @ ", volume " @ $pref::Sample::volume @
      ", window unchanged " @ (getWords(getRes(), 0, 1) $= %before));
   WorldMenuOptionsButton.performClick();
   %last = getFieldCount($Sample::offeredSizes) - 1;
   OptionsResolution.setSelected(%last);
   %chosen = getField($Sample::offeredSizes, %last);
   OptionsApplyButton.performClick();
   ui("chose " @ %chosen @ ", window " @ getWords(getRes(), 0, 1));

   uiPress(worldMenuMap, "escape", 1);
   ui("world menu " @ WorldMenuDlg.isAwake() @ ", moving " @ moveMap.isActive());
   uiPress(moveMap, "escape", 1);
   WorldMenuLeaveButton.performClick();
   ui("showing " @ Canvas.getContent().getName() @ ", moving " @ moveMap.isActive() @
      ", chat lines " @ ChatMessages.getNumLines());
   MainMenuEnterButton.schedule(200, "performClick");
}

function sampleDriverVisitFailed(%why)
{
   ui("failed: " @ %why);
   quit();
}
)";

// A second run of the program says what it kept from the first.
const char* const KeptScript = R"(
function sampleDriverStart()
{
   echo("sample: ui: kept: volume " @ $pref::Sample::volume @ ", window " @
        getWords(getRes(), 0, 1));
   quit();
}
)";

constexpr int RunLimitMs = 180000;

// The text after the prefix, "" when the line does not begin with it.
std::string after(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

} // namespace

TEST(SampleMenus, TheWindowsControlsTakeTheMemberInAndOutOfTheWorld) {
    SampleWorldCopy world;
    world.write("user/ui.cs", MenusScript);
    world.write("user/kept.cs", KeptScript);
    std::unique_ptr<ProgramRun> run =
        world.start({"-exec", "user/ui.cs"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(run->wait(RunLimitMs), 0) << run->log();
    const std::string log = run->log();

    const std::vector<std::string> seen = sampleLinesStartingWith(log, "ui: ");
    const std::vector<std::string> expected = {
        "ui: showing MainMenuGui",
        "ui: enter button active 0",
        "ui: visit 1: showing PlayScreen, first person 0, moving 1",
        "ui: chat entry shown 1, typing 1",
        "ui: sent \"Hello there\"",
        "ui: chat entry shown 0, lines 1",
        "ui: first person 1",
        "ui: forward 1",
        "ui: world menu 1, moving 0, forward 0",
        "ui: first person 1",
        "ui: options 1",
        "ui: options 0, volume 0.25, window unchanged 1",
        "", // the size chosen, below
        "ui: world menu 0, moving 1",
        "ui: showing MainMenuGui, moving 0, chat lines 0",
        "ui: visit 2: showing PlayScreen, first person 0, moving 1",
    };
    ASSERT_EQ(seen.size(), expected.size()) << log;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!expected[i].empty()) {
            EXPECT_EQ(seen[i], expected[i]) << log;
        }
    }
    // "chose W H, window W H": the window took the size chosen.
    const std::string chosen = after(seen[12], "ui: chose ");
    const std::size_t comma = chosen.find(", window ");
    ASSERT_NE(comma, std::string::npos) << seen[12];
    EXPECT_EQ(chosen.substr(0, comma), chosen.substr(comma + 9));
    EXPECT_EQ(sampleLinesStartingWith(log, "chat line: Member: Hello there").size(), 1u);
    // Each visit ends, the second as the program quits.
    EXPECT_EQ(sampleLinesStartingWith(log, "left the world").size(), 2u);

    // The settings were kept for the next run.
    std::unique_ptr<ProgramRun> again =
        world.start({"-exec", "user/kept.cs"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(again->wait(RunLimitMs), 0) << again->log();
    EXPECT_EQ(sampleLinesStartingWith(again->log(), "ui: kept: "),
              std::vector<std::string>{"ui: kept: volume 0.25, window " +
                                       chosen.substr(0, comma)})
        << again->log();
}
