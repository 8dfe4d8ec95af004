// The editors of the sample, worked as a builder works them: the real program serving its
// own world and drawing through Mesa without a screen, its window handed key presses and
// mouse moves and buttons as the window system sends them (members/builder.cs and the steps
// of builderEdits.cs and builderTerrain.cs). On the main menu F10 opens the GUI editor, a
// click selects the "Enter world" button, a drag moves it and its corner knob resizes it;
// Ctrl+S saves the menu, which the next start shows. In the world the builder hosts, a member
// joined over UDP finds the crate and stays (members/crateWatcher.cs). F11 opens the world
// editor: a click on the crate selects it and shows it in the inspector and the tree, drags
// of the gizmo's x axis turn it (Alt), scale it (Ctrl+Alt) and move it by the drag, Ctrl+Z
// and Ctrl+Y undo and redo, a scale typed into the inspector's row scales it, marks the
// mission unsaved and is undone and redone too. The creator adds a bench (undone and redone),
// which is copied and pasted, the copy lifted by its z axis and dropped to the ground (Ctrl+G)
// and deleted; a camera bookmark is kept and returned to. Ctrl+S saves the mission. The
// terrain editor's brushes raise, lower, smooth, flatten and paint the ground, each undone
// with Ctrl+Z. The mission loaded again holds the moved and scaled crate and the bench, once;
// the joined member saw the crate at its new place and scale and the bench come where the
// builder added it.
#include "samplePicture.h"
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int EditorRunLimitMs = 240000;

std::string editorFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Pixels of the picture in one of the gizmo's pure axis colours: red, green, blue.
struct AxisPixels {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

AxisPixels axisPixels(const Picture& picture) {
    AxisPixels count;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int r = picture.rgb[i];
        const int g = picture.rgb[i + 1];
        const int b = picture.rgb[i + 2];
        count.red += r > 220 && g < 40 && b < 40;
        count.green += g > 220 && r < 40 && b < 40;
        count.blue += b > 220 && r < 40 && g < 40;
    }
    return count;
}

// The screenshot a step names, read from the world and kept beside the test program as
// "SampleEditor-<name>" for a person to look at.
Picture editorShotOf(const SampleWorldCopy& world, const std::string& step) {
    Picture picture;
    const std::string file = screenshotOf(step);
    EXPECT_TRUE(!file.empty() && readPng(world.file(file), picture)) << step;
    std::ifstream from(world.file(file), std::ios::binary);
    std::ofstream to("SampleEditor-" + file.substr(file.rfind('/') + 1), std::ios::binary);
    to << from.rdbuf();
    return picture;
}

// The first step that begins with the text; empty when none does.
std::string stepStarting(const std::vector<std::string>& steps, const std::string& text) {
    for (const std::string& step : steps) {
        if (step.rfind(text, 0) == 0) {
            return step;
        }
    }
    return "";
}

// The square of side pixels around the point a step names after " at " ("x y;"), as
// fractions of the picture.
PictureArea areaAround(const Picture& picture, const std::string& step, int side) {
    std::istringstream at(step.substr(step.rfind(" at ") + 4));
    double x = 0.0;
    double y = 0.0;
    at >> x >> y;
    const double width = picture.width ? picture.width : 1;
    const double height = picture.height ? picture.height : 1;
    return {(x - side / 2) / width, (y - side / 2) / height, (x + side / 2) / width,
            (y + side / 2) / height};
}

} // namespace

TEST(SampleEditor, ABuilderMovesAButtonAndACrateUndoesRedoesAndSavesThem) {
    SampleWorldCopy world;
    SampleWorldCopy watcherWorld;
    for (const char* name :
         {"common.cs", "builder.cs", "builderEdits.cs", "builderTerrain.cs", "builderKept.cs"}) {
        world.write(std::string("user/") + name,
                    editorFileText(std::string(ENV_MEMBER_SCRIPTS "/") + name));
    }
    for (const char* name : {"common.cs", "crateWatcher.cs"}) {
        watcherWorld.write(std::string("user/") + name,
                           editorFileText(std::string(ENV_MEMBER_SCRIPTS "/") + name));
    }
    watcherWorld.write("user/watcherRun.cs",
                       "exec(\"user/common.cs\");\nexec(\"user/crateWatcher.cs\");\n");
    world.write("user/builderRun.cs", "exec(\"user/common.cs\");\nexec(\"user/builder.cs\");\n"
                                      "exec(\"user/builderEdits.cs\");\n"
                                      "exec(\"user/builderTerrain.cs\");\n");
    world.write("user/builderAgain.cs",
                "exec(\"user/common.cs\");\nexec(\"user/builderKept.cs\");\n");
    const std::string port = std::to_string(freeUdpPort());
    std::unique_ptr<ProgramRun> run =
        world.start({"-host", "-serverPort", port, "-exec", "user/builderRun.cs"},
                    {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(run->waitForLog("sample: serving the world on UDP port " + port, EditorRunLimitMs))
        << run->log();
    std::unique_ptr<ProgramRun> watcher = watcherWorld.start(
        {"-name", "Watcher", "-connect", "127.0.0.1:" + port, "-exec", "user/watcherRun.cs"},
        {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(watcher->wait(EditorRunLimitMs), 0) << watcher->log();
    for (const std::string& step : markedLines(watcher->log(), "step: ")) {
        std::cout << "watcher: " << step << "\n";
    }
    ASSERT_EQ(run->wait(EditorRunLimitMs), 0) << run->log();
    const std::string log = run->log();
    // The member joined over the network to the world the builder hosts finds the crate,
    // sees it where and as the builder leaves it, and sees the added bench where it went.
    const std::vector<std::string> added =
        sampleLinesStartingWith(log, "editor: added a SampleBench at ");
    ASSERT_EQ(added.size(), 1u) << log;
    const std::string benchAt = added[0].substr(added[0].rfind(" at ") + 4);
    EXPECT_EQ(markedLines(watcher->log(), "step: "),
              (std::vector<std::string>{"sees the crate at 30 -40 0",
                                        "sees the same crate at 42 -40 0 of scale 1 1 2",
                                        "sees a bench come at " + benchAt}))
        << watcher->log();
    const std::vector<std::string> steps = markedLines(log, "step: ");
    for (const std::string& step : steps) {
        std::cout << "builder: " << step << "\n";
    }
    // The gizmo moves 0.2 units a pixel: 60 pixels right is 12 along x.
    const std::vector<std::string> expected = {
        "gui editor open 1 over MainMenuGui",
        "gui editor: selected the enter button 1, inspecting it 1",
        // The knob's pixel is the button's last column and row: 30 and 10 further on leave
        // the button 29 and 9 larger.
        "gui editor: the corner knob grew the enter button by 29 9 0 to 229 49",
        "gui editor: the enter button moved from 0 0 to 40 0, editor open 0",
        "crate 1 at 30 -40 0",
        "the watcher came: members 2",
        "", // the world's screenshot
        "editor open 1, showing EditorGui, tree items 1",
        // The tree and the inspector are taller than their scroll containers, whose arrows
        // scroll them.
        "EditorTreeScroll's down arrow: at the top before 1, now 0, its content taller 1",
        "selected 1, the crate 1, inspecting the crate 1, inspector shows its position 1 "
        "and datablock 1, tree shows it 1",
        "EditorInspectorScroll's down arrow: at the top before 1, now 0, its content taller 1",
        "EditorInspectorScroll's up arrow: at the top before 0, now 1, its content taller 1",
        "", // the editor's screenshot
        // Alt: 0.01 radians a pixel, 0.6 in all. Ctrl+Alt: each move right by 20 pixels
        // scales by 1 - 20 * 0.01 = 0.8. Ctrl+Z takes each back.
        "alt-dragged: turned about 1 0 0 by 34 degrees",
        "undo: crate at 30 -40 0, rotation 1 0 0 0, scale 1 1 1",
        "ctrl-alt-dragged: scale 0.512 1 1",
        "undo: crate at 30 -40 0, rotation 1 0 0 0, scale 1 1 1",
        "dragged 60 pixels: crate at 42 -40 0, moved 12 0 0, ghost follows 1",
        "undo: crate at 30 -40 0",
        "redo: crate at 42 -40 0",
        "saved before typing: dirty 0",
        "typed 1 1 2 into the inspector: crate scale 1 1 2, unsaved 1, the status says so 1",
        "undo the typed scale: 1 1 1",
        "redo: 1 1 2",
        "the creator's choice: SampleBench in Ground",
        "added: benches in the mission 3, before 2, the new one selected 1, in the tree 1, "
        "unsaved 1",
        "undo the add: benches in the mission 2, the bench hidden 1, selected 0",
        "redo the add: benches in the mission 3, the bench hidden 0, selected 1",
        "pasted: benches in the mission 4, the copy selected 1, a bench 1, not the bench 1",
        "undo the paste: benches in the mission 3, the copy selected 0, a bench 1, "
        "not the bench 1",
        "redo the paste: benches in the mission 4, the copy selected 1, a bench 1, "
        "not the bench 1",
        // The z axis moves 0.2 units a pixel too.
        "dragged the copy's z axis 50 pixels up: moved 0 0 10",
        "dropped to the ground: the copy on the ground 1, where it was lifted to 0",
        "undo the drop: the copy on the ground 0, where it was lifted to 1",
        "deleted: benches in the mission 3, the copy gone 1, selected 0",
        "walked away from the bookmark 1",
        "back at the bookmark 1, facing as kept 1",
        "a bookmark never kept leaves the builder where it stands 1",
        "saved: dirty 0, the file holds the crate 1",
        "the file holds the new bench 1",
        "the ghost's scale follows 1",
        "terrain editor shown 1, world editor shown 0",
        "", // the terrain editor's screenshot
        // The raise brush lifts its three squares' width; the middle is one of them, the
        // edge the last, the point beside it outside.
        "raised: against before the middle, edge and beside higher higher same",
        "lowered: against raised the middle, edge and beside lower lower same",
        "undo: lowered: against raised the middle, edge and beside same same same",
        // Centred on the edge, smoothing pulls the bump's squares down and the ground
        // beside it up, towards their mean; flattening puts them all on it.
        "smoothed: against raised the middle, edge and beside lower lower higher",
        "undo: smoothed: against raised the middle, edge and beside same same same",
        "flattened: against raised the middle, edge and beside lower lower higher, level 1",
        "undo: flattened: against raised the middle, edge and beside same same same, level 0",
        "", // before painting, painted, the paint undone: screenshots
        "",
        "",
        "undo the raise: against before the middle, edge and beside same same same",
        "the watcher left: members 1",
        "editor open 0, showing PlayScreen",
        "again: a crate at 42 -40 0 1 of scale 1 1 2, a crate at 30 -40 0 0",
        "again: benches in the mission 3",
    };
    ASSERT_EQ(steps.size(), expected.size()) << log;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!expected[i].empty()) {
            EXPECT_EQ(steps[i], expected[i]) << log;
        }
    }
    // Saved before the inspector's edit and again after the last world editor step.
    EXPECT_EQ(sampleLinesStartingWith(log, "editor: saved the mission").size(), 2u) << log;
    // The saved mission replaced the one in the file: the second visit brings as many of
    // the objects every member is sent as the first (and, above, three benches, not five).
    const std::vector<std::string> arrivals =
        sampleLinesStartingWith(log, "receiving the mission's objects: ");
    ASSERT_EQ(arrivals.size(), 2u) << log;
    EXPECT_EQ(arrivals[0], arrivals[1]);

    // The editor draws the gizmo's axes and their labels in pure red, green and blue, which
    // the world itself never shows.
    const AxisPixels inWorld = axisPixels(editorShotOf(world, stepStarting(steps, "the world; ")));
    const AxisPixels inEditor =
        axisPixels(editorShotOf(world, stepStarting(steps, "the editor with its handles; ")));
    std::cout << "axis colours in the world " << inWorld.red << " " << inWorld.green << " "
              << inWorld.blue << ", in the editor " << inEditor.red << " " << inEditor.green << " "
              << inEditor.blue << "\n";
    // The y axis points at the view and shows only a short run of pixels.
    const std::uint32_t clearlyDrawn = 20;
    EXPECT_GT(inEditor.red, inWorld.red + clearlyDrawn);
    EXPECT_GT(inEditor.green, inWorld.green + clearlyDrawn);
    EXPECT_GT(inEditor.blue, inWorld.blue + clearlyDrawn);
    // The terrain editor's view, with its brush on the ground, is kept for a person to see.
    editorShotOf(world, stepStarting(steps, "the terrain editor's brush; "));
    // The paint brush lays the rock on the ground around the point it was pressed at; undo
    // takes it off again.
    const std::string painted = stepStarting(steps, "painted ");
    const Picture before = editorShotOf(world, stepStarting(steps, "before painting "));
    const Picture after = editorShotOf(world, painted);
    const Picture undone = editorShotOf(world, stepStarting(steps, "undo the paint "));
    const PictureArea around = areaAround(before, painted, 24);
    const std::uint32_t paintedPixels = changedPixels(before, after, around, 12);
    const std::uint32_t undonePixels = changedPixels(before, undone, around, 12);
    std::cout << "paint: " << paintedPixels << " pixels changed around the brush, "
              << undonePixels << " after undo\n";
    EXPECT_GT(paintedPixels, 100u);
    EXPECT_LT(undonePixels, paintedPixels / 10);

    // The next start shows the main menu as the GUI editor saved it.
    std::unique_ptr<ProgramRun> again =
        world.start({"-exec", "user/builderAgain.cs"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(again->wait(EditorRunLimitMs), 0) << again->log();
    EXPECT_EQ(markedLines(again->log(), "step: "),
              std::vector<std::string>{
                  "kept: the enter button at 40 0 of extent 229 49, says Enter world"})
        << again->log();
}
