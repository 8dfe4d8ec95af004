// The shape viewer's dialog, reached through controls found by name: the thread and sequence
// lists, the detail slider, the thread position and transition read-outs, the lighting
// sliders; and the script functions over shapes, sequences and threads.
#include "console/consoleCall.h"
#include "console/callbackText.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/guiTextCtrl.h"
#include "gui/guiTextListCtrl.h"
#include "gui/shapeViewer.h"
#include "gui/showTSShape.h"
#include "platform/platformString.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Mirrors the current shape into the dialog's controls and carries script commands back to the
// shape. Controls are looked up by name on each call, and one that is absent is passed over. A row
// in "threadList" is a thread index and a row in "sequenceList" a sequence index, so both lists
// must keep the shape's order. Script functions that change threads or sequences call
// refreshShapeViewerLists afterwards, while updateShapeViewerDialog runs each frame from
// advanceShapeViewer for values that change by themselves.
constexpr S32 RowHeight = 16;

// Null when no object has the name or when it is not a text list, so callers test the result.
GuiTextListCtrl* listNamed(const char* name) {
    return dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject(name));
}

void shapeViewerDialogSetField(SimObject* object, const char* field, const char* value) {
    object->setFieldByName(internString(field), nullptr, value);
}

F32 fieldFloat(SimObject* object, const char* field) {
    const char* text = object->getFieldByName(internString(field), nullptr);
    // Text that is no number reads as 0, the same as a missing field.
    return text ? F32(std::atof(text)) : 0.0f;
}

void setFieldFloat(SimObject* object, const char* field, F32 value) {
    // The longest F32 in this format takes 47 characters: a sign, 39 digits, the point and six
    // decimals.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    shapeViewerDialogSetField(object, field, text);
}

void showText(const char* controlName, const char* text) {
    if (auto* control = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject(controlName))) {
        control->setText(text);
    }
}

// Selects the row unless it is selected already: selecting runs the list's callbacks, which
// may refresh the lists again.
void selectRow(GuiTextListCtrl* list, S32 row) {
    if (list->getSelectedCell() != Point2I(0, row)) {
        list->setSelectedCell(0, row);
    }
}

// A selected cell of (-1, -1) stands for no selection; the test avoids needless callbacks, as in
// selectRow.
void clearSelection(GuiTextListCtrl* list) {
    if (list->getSelectedCell() != Point2I(-1, -1)) {
        list->setSelectedCell(-1, -1);
    }
}

// The thread selected in "threadList" of the current shape, or -1.
S32 selectedThread(ShowTSShape* shape) {
    GuiTextListCtrl* list = listNamed("threadList");
    if (!shape || !list) {
        return -1;
    }
    const S32 row = list->selectedRow();
    // Turns away both -1, when no row is selected, and a row left over from a thread that is gone.
    return shape->validThread(row) ? row : -1;
}

S32 threadArgument(const char* text) {
    return stringToInt(text);
}

void rebuildThreadList(GuiTextListCtrl* list, ShowTSShape* shape) {
    // Rows are just the numbers 0, 1, 2 and so on, so an equal count means the list is already
    // right and its selection can stay.
    if (S32(list->rowCount()) != shape->threadCount()) {
        list->clear();
        for (S32 i = 0; i < shape->threadCount(); ++i) {
            const Con::NumberText text{S32(i)};
            list->addEntry(U32(i), text.text);
        }
    }
    if (list->rowCount() == 0) {
        clearSelection(list);
    } else if (list->selectedRow() < 0) {
        // A shape with threads should have one selected, since the sequence list, the scale text
        // and the position slider all work on the selected thread.
        selectRow(list, 0);
    }
}

// Rows that already name the shape's sequences in order are kept; the rest are replaced.
void rebuildSequenceList(GuiTextListCtrl* list, const TSShape& shape) {
    // For rows "run", "walk" and a shape with "run", "jump", kept stops at 1: "walk" is removed
    // and "jump" added, while "run" stays untouched.
    U32 kept = 0;
    while (kept < list->rowCount() && kept < shape.sequences.size() &&
           list->entryAt(kept).text == shape.nameAt(shape.sequences[kept].nameIndex)) {
        ++kept;
    }
    // Removes from the end, so the indices of the rows still to be handled do not shift.
    while (list->rowCount() > kept) {
        list->removeEntryByIndex(S32(list->rowCount()) - 1);
    }
    for (U32 i = kept; i < shape.sequences.size(); ++i) {
        list->addEntry(i, shape.nameAt(shape.sequences[i].nameIndex));
    }
}

} // namespace

void refreshShapeViewerLists() {
    GuiTextListCtrl* threads = listNamed("threadList");
    GuiTextListCtrl* sequences = listNamed("sequenceList");
    ShowTSShape* shape = currentShowShape();
    // Also the path taken when the current shape is removed: onRemove clears the current pointer
    // first and then calls here to empty the lists.
    if (!shape) {
        if (threads) {
            threads->clear();
        }
        if (sequences) {
            sequences->clear();
        }
        return;
    }
    for (GuiTextListCtrl* list : {threads, sequences}) {
        if (list) {
            // The width is taken from the control again on each refresh, so the cells follow a
            // resized list.
            list->setCellSize(Point2I(list->getExtent().x, RowHeight));
        }
    }
    if (threads) {
        rebuildThreadList(threads, shape);
    }
    // Must come after rebuildThreadList, which may have cleared the list or selected its first
    // row.
    const S32 thread = selectedThread(shape);
    if (sequences) {
        rebuildSequenceList(sequences, *shape->shapeInstance()->getShape());
        if (thread >= 0) {
            // Shows the sequence the selected thread is playing. The list's callbacks may lead
            // back into this function; selectRow ends that round, because the row is then already
            // selected.
            selectRow(sequences,
                      shape->shapeInstance()->threadSequenceIndex(shape->threadAt(thread)));
        } else {
            clearSelection(sequences);
        }
    }
    if (thread >= 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "scale = %2.2f", shape->threadScale(thread));
        showText("showScaleValue", text);
    }
}

void setShapeViewerDetailSlider() {
    ShowTSShape* shape = currentShowShape();
    SimObject* slider = Sim::lookupObject("showDetailSlider");
    if (!shape || !slider) {
        return;
    }
    const TSShapeInstance& instance = *shape->shapeInstance();
    const S32 details = instance.detailCount();
    char text[64];
    // The top of the range stays just below the count: with 4 details it is 3.99, whose whole part
    // is 3, the last detail. ShowTSShape::chooseDetail reads the whole part as the detail and the
    // rest as its fraction.
    std::snprintf(text, sizeof(text), "0 %f", F32(details) - 0.01f);
    shapeViewerDialogSetField(slider, "range", text);
    std::snprintf(text, sizeof(text), "%i", details);
    shapeViewerDialogSetField(slider, "ticks", text);
    std::snprintf(text, sizeof(text), "%i", instance.currentDetailIndex());
    shapeViewerDialogSetField(slider, "value", text);
}

// The per-frame read-outs: the selected thread's position (or scrubbing it from the
// slider while it is stopped), its transition signal, and the lighting sliders.
void updateShapeViewerDialog() {
    ShowTSShape* shape = currentShowShape();
    auto* position = dynamic_cast<GuiControl*>(Sim::lookupObject("threadPosition"));
    const S32 thread = selectedThread(shape);
    // The slider must be awake as well, otherwise a stopped thread would be held at the value of a
    // dialog that is not on show.
    if (shape && thread >= 0 && position && position->isAwake()) {
        TSShapeInstance& instance = *shape->shapeInstance();
        TSAnimThread* playhead = shape->threadAt(thread);
        // The playing flag decides which way the value flows: a playing thread writes the slider,
        // a stopped one is set from the slider each frame.
        if (shape->isPlaying(thread)) {
            setFieldFloat(position, "value", instance.threadPosition(playhead));
        } else {
            instance.setThreadPosition(playhead, fieldFloat(position, "value"));
        }
        showText("transitionSignal", playhead->isInTransition() ? "T" : " ");
    }

    ShapeViewerScene& scene = shapeViewerScene();
    struct Slider {
        const char* name;
        F32* value;
    };
    const Slider sliders[] = {
        {"emapAlpha", &scene.environmentAlpha}, {"ambR", &scene.ambient.red},
        {"ambG", &scene.ambient.green},         {"ambB", &scene.ambient.blue},
        {"diffR", &scene.diffuse.red},          {"diffG", &scene.diffuse.green},
        {"diffB", &scene.diffuse.blue},
    };
    // The first call copies the scene's values into the sliders; from then on the sliders are the
    // source. Without this step the loop below would replace the scene's starting light with
    // whatever the controls happened to hold.
    if (!scene.lightingShown) {
        scene.lightingShown = true;
        for (const Slider& slider : sliders) {
            if (SimObject* control = Sim::lookupObject(slider.name)) {
                setFieldFloat(control, "value", *slider.value);
            }
        }
    }
    for (const Slider& slider : sliders) {
        // A value whose slider does not exist keeps what the scene has.
        if (SimObject* control = Sim::lookupObject(slider.name)) {
            *slider.value = fieldFloat(control, "value");
        }
    }
}

// ---- Script functions ----------------------------------------------------------------------

ConsoleFunction(showShapeLoad, void, 2, 3, "(path)") {
    auto* shape = new ShowTSShape;
    if (shape->load(argv[1])) {
        ShapeViewerCamera& camera = shapeViewerCamera();
        camera.rebuildTransform();
        // load has put the shape at the camera itself; this moves it loadDistance ahead along the
        // view. It comes before addToSim because onAdd aims the orbit at the shape's centre.
        shape->place(camera.position + camera.axis(1) * shapeViewerScene().loadDistance);
        // Until this succeeds the shape belongs to this function, which is why both failure paths
        // delete it.
        if (shape->addToSim()) {
            if (SimGroup* root = Sim::rootGroup()) {
                root->addObject(shape);
            }
        } else {
            delete shape;
        }
    } else {
        delete shape;
    }
    // Runs after a failed load too, when the lists simply show the shape that was current before.
    refreshShapeViewerLists();
    setShapeViewerDetailSlider();
}

ConsoleFunction(showSequenceLoad, void, 2, 3, "(file [, name])") {
    ShowTSShape* current = currentShowShape();
    if (!current) {
        return;
    }
    // File and name become one entry parted by a space: "run.dsq" and "fast" give "run.dsq fast".
    std::string sequence = argv[1];
    if (argc > 2) {
        sequence += " ";
        sequence += argv[2];
    }
    // The names go into script text: quotes and backslashes are escaped on the way.
    auto quoted = [](const char* text) {
        std::string out;
        for (const char* c = text; *c; ++c) {
            if (*c == '"' || *c == '\\') {
                // A path a\b is written as a\\b, which the script reads back as a\b; a quote in a
                // name likewise does not end the string.
                out += '\\';
            }
            out += *c;
        }
        return out;
    };
    const std::string base = quoted(current->shapeFileName());
    const std::string entry = quoted(sequence.c_str());
    Con::evaluateFormatted("new TSShapeConstructor() { baseShape=\"%s\";sequence0=\"%s\"; };",
                           base.c_str(), entry.c_str());
    refreshShapeViewerLists();
}

ConsoleFunction(showSelectSequence, void, 1, 1, "()") {
    ShowTSShape* shape = currentShowShape();
    GuiTextListCtrl* sequences = listNamed("sequenceList");
    const S32 thread = selectedThread(shape);
    if (!shape || !sequences || thread < 0) {
        return;
    }
    TSShapeInstance& instance = *shape->shapeInstance();
    const TSShape& data = *instance.getShape();
    const S32 sequence = sequences->selectedRow();
    // The list may be out of step with the shape, so the row is checked against the sequences
    // before it is used as an index.
    if (sequence < 0 || sequence >= S32(data.sequences.size())) {
        return;
    }
    TSAnimThread* playhead = shape->threadAt(thread);
    const bool blend = (data.sequences[sequence].flags & TSShape::SeqBlend) != 0;
    // Blend sequences, and every choice while "$showTransition" is off, switch at once. The
    // position is read before the switch, so a thread at 0.5 enters the new sequence at 0.5.
    if (!Con::getVariableBool("$showTransition", false) || blend) {
        instance.assignThreadSequence(playhead, sequence, instance.threadPosition(playhead));
    } else {
        SimObject* slider = Sim::lookupObject("transitionPosition");
        const bool synched = Con::getVariableBool("$showTransitionSynched", true);
        // The thread's own position is used unless synching is turned off and the slider exists;
        // only then does the slider say where the new sequence starts.
        const F32 position =
            !synched && slider ? fieldFloat(slider, "value") : instance.threadPosition(playhead);
        instance.blendThreadToSequence(playhead, sequence, position,
                                       Con::getVariableFloat("$showTransitionDuration", 0.2f),
                                       Con::getVariableBool("$showTransitionTargetPlay", true));
    }
    if (SimObject* position = Sim::lookupObject("threadPosition")) {
        // A stopped thread takes its position from this slider on the next frame, so an old value
        // left here would pull it away from where the switch put it.
        setFieldFloat(position, "value", instance.threadPosition(playhead));
    }
    refreshShapeViewerLists();
}

ConsoleFunction(showSetDetailSlider, void, 1, 1, "()") {
    setShapeViewerDetailSlider();
}

ConsoleFunction(showUpdateThreadControl, void, 1, 1, "()") {
    refreshShapeViewerLists();
}

// Without an argument the call reaches all threads. An index that is out of range is ignored by
// setPlaying.
ConsoleFunction(showPlay, void, 1, 2, "([thread])") {
    if (ShowTSShape* shape = currentShowShape()) {
        if (argc > 1) {
            shape->setPlaying(threadArgument(argv[1]), true);
        } else {
            shape->setAllPlaying(true);
        }
    }
}

ConsoleFunction(showStop, void, 1, 2, "([thread])") {
    if (ShowTSShape* shape = currentShowShape()) {
        if (argc > 1) {
            shape->setPlaying(threadArgument(argv[1]), false);
        } else {
            shape->setAllPlaying(false);
        }
    }
}

ConsoleFunction(showSetScale, void, 3, 3, "(thread, scale)") {
    if (ShowTSShape* shape = currentShowShape()) {
        shape->setThreadScale(threadArgument(argv[1]), stringToFloat(argv[2]));
        // Rewrites the "scale =" text, which the per-frame update does not touch.
        refreshShapeViewerLists();
    }
}

ConsoleFunction(showSetPos, void, 3, 3, "(thread, position)") {
    if (ShowTSShape* shape = currentShowShape()) {
        shape->setThreadPosition(threadArgument(argv[1]), stringToFloat(argv[2]));
    }
}

ConsoleFunction(showNewThread, void, 1, 1, "()") {
    if (ShowTSShape* shape = currentShowShape()) {
        // Adds nothing when the shape has no sequences; the refresh then leaves the thread list as
        // it was.
        shape->addThread();
        refreshShapeViewerLists();
    }
}

ConsoleFunction(showDeleteThread, void, 2, 2, "(thread)") {
    if (ShowTSShape* shape = currentShowShape()) {
        // Later threads move down one index: after deleting thread 0 of three, the old thread 1
        // answers to 0.
        shape->deleteThread(threadArgument(argv[1]));
        refreshShapeViewerLists();
    }
}

ConsoleFunction(showToggleRoot, void, 1, 1, "()") {
    if (ShowTSShape* shape = currentShowShape()) {
        shape->rootMotion = !shape->rootMotion;
    }
}

ConsoleFunction(showToggleStick, void, 1, 1, "()") {
    if (ShowTSShape* shape = currentShowShape()) {
        // Shows on the next frame, because advanceShapeViewer calls turn, and through it place,
        // even when the angle is 0. Switching it off leaves the shape at its present height.
        shape->stickToGround = !shape->stickToGround;
    }
}
