// ShowTSShape: loading, placing, threads, the frame's advance and drawing with the viewer's
// lighting and detail choice; and the viewer's set, current shape and orbit target.
#include "gui/showTSShape.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/materialList.h"
#include "dgl/viewGL.h"
#include "gui/guiTextCtrl.h"
#include "gui/shapeViewer.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Loads a shape, plays its animation threads, draws it under the viewer's own light, and keeps the
// scene state that the camera and dialog share. load must succeed before the object is added,
// since onAdd refuses a shape without an instance; onAdd then links it to the world and the
// "showSet" set and makes it current. From there advance moves the threads each frame,
// queueRenderImages queues one or two images, and renderImage draws each of them. onRemove clears
// the shared pointers to the shape, which are raw and would otherwise dangle.
IMPLEMENT_CONOBJECT(ShowTSShape);

namespace {

// The GL text of a control found by name, when it is a text control.
void showTSShapeShowText(const char* controlName, const char* text) {
    if (auto* control = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject(controlName))) {
        control->setText(text);
    }
}

SimObject* sliderNamed(const char* name) {
    return Sim::lookupObject(name);
}

F32 sliderValue(SimObject* slider) {
    const char* text = slider->getFieldByName(internString("value"), nullptr);
    return text ? F32(std::atof(text)) : 0.0f;
}

void setSliderValue(SimObject* slider, F32 value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    slider->setFieldByName(internString("value"), nullptr, text);
}

// An image of one pass, with whether it draws only one kind of part.
struct ShowShapeImage : SceneRenderImage {
    // False when a single image draws the whole shape; true for each of a pair, where
    // isTranslucent tells which half it draws.
    bool partsOnly = false;
};

} // namespace

ShapeViewerScene& shapeViewerScene() {
    static ShapeViewerScene scene;
    return scene;
}

// Finds the set or makes it on first need, and gives null when there is no root group or the name
// cannot be registered. Looking it up by name on each call means that a set deleted elsewhere is
// made anew.
SimSet* shapeViewerSet() {
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("showSet"))) {
        return set;
    }
    SimGroup* root = Sim::rootGroup();
    if (!root) {
        return nullptr;
    }
    auto* set = new SimSet;
    if (!set->addToSimNamed("showSet")) {
        // The set was never registered, so it is still this function's to delete.
        delete set;
        return nullptr;
    }
    root->addObject(set);
    return set;
}

ShowTSShape* currentShowShape() {
    return shapeViewerScene().current;
}

// Sets up the orbit's target and distances but does not start orbiting; showSetCamera does that. A
// null shape ends orbiting, and the camera flies free from where it is.
void orbitShowShape(ShowTSShape* shape) {
    ShapeViewerScene& scene = shapeViewerScene();
    ShapeViewerCamera& camera = shapeViewerCamera();
    scene.orbitTarget = shape;
    if (!shape) {
        camera.hasOrbitTarget = false;
        camera.orbiting = false;
        return;
    }
    camera.rebuildTransform();
    camera.hasOrbitTarget = true;
    camera.orbitTarget = shape->centrePoint();
    // The shape's radius is the closest approach, which keeps the camera from orbiting inside it.
    camera.minOrbitDistance = shape->shapeInstance()->getShape()->radius;
    // The distance is measured along the view, not straight to the centre. A centre 12 units ahead
    // and 5 to the side gives 12; one behind the camera gives a negative value, and the minimum is
    // used.
    const F32 ahead = mDot(camera.axis(1), camera.orbitTarget - camera.position);
    camera.orbitDistance = std::max(ahead, camera.minOrbitDistance);
}

// ---- Life ----------------------------------------------------------------------------------

ShowTSShape::ShowTSShape() {
    // Drawn with every type the view renders; nothing in the viewer's scene collides.
    addTypeMask(StaticShapeObjectType | StaticRenderedObjectType);
    mObjectTransform.initIdentityOrZero(true);
}

ShowTSShape::~ShowTSShape() = default;

bool ShowTSShape::load(const char* path) {
    // A null path becomes an empty string. Interning gives text that outlives the caller's
    // argument, so the pointer can be kept.
    mShapeFileName = internString(path ? path : "", true);
    if (const char* dts = std::strstr(mShapeFileName, ".dts")) {
        // The script beside the shape may declare its shape constructors.
        std::string script(mShapeFileName, dts - mShapeFileName);
        script += ".cs";
        // Swaps the extension: "shapes/box.dts" gives "shapes/box.cs", with any text after ".dts"
        // carried over. The script has to run before the shape is acquired, so that its
        // constructors are already declared.
        script += dts + 4;
        Con::executeFunction(2, "exec", script.c_str());
    }
    ResManager* manager = ResManager::get();
    ResourceHandle handle(manager ? manager->acquire(mShapeFileName, false, true) : nullptr);
    // Covers several failures at once: no resource manager, nothing acquired, or a resource that
    // is not a shape.
    auto* shape = dynamic_cast<TSShape*>(handle.getInstance());
    if (!shape) {
        Con::logError("ShowTSShape: unable to load shape %s", mShapeFileName);
        return false;
    }
    mShapeInstance.reset(new TSShapeInstance(handle.getEntry(), true));
    giveEnvironmentMap();
    // The result is not checked, as a shape without sequences is still worth showing; it just has
    // no threads.
    addThread();
    // Must be set before place, which adds it to the position to get the centre point.
    mShapeCentre = shape->bounds.center();
    mObjectTransform.initIdentityOrZero(true);
    place(shapeViewerCamera().position);
    return true;
}

void ShowTSShape::giveEnvironmentMap() {
    // The first choice is the first texture of the environment map list, loaded from the shape's
    // folder; failing that, the sky's map. With neither, the instance's map is left as it was.
    if (MaterialList* maps = MaterialList::environmentMaps()) {
        maps->textureKind = KindMesh;
        maps->clamp = true;
        // Beside the shape: the resource manager holds no files outside a folder.
        const char* slash = stringFindLastChar(mShapeFileName, '/');
        // For "shapes/box.dts" the folder is "shapes"; a name without a slash gives an empty
        // folder.
        const std::string folder(mShapeFileName, slash ? slash - mShapeFileName : 0);
        maps->loadAll(folder.c_str());
        if (maps->size() > 0 && !maps->handles[0].isNull()) {
            mShapeInstance->environmentMap = maps->handles[0];
            return;
        }
    }
    if (gClientSceneGraph) {
        if (SceneSky* sky = gClientSceneGraph->getSky()) {
            mShapeInstance->environmentMap = sky->environmentMap();
        }
    }
}

bool ShowTSShape::onAdd() {
    if (!mShapeInstance) {
        Con::logError("ShowTSShape: no shape to add");
        return false;
    }
    setObjBox(mShapeInstance->getShape()->bounds);
    if (!Parent::onAdd()) {
        return false;
    }
    // Comes after the parent has accepted the object, so a failed add leaves the orbit, the set
    // and the current shape as they were.
    orbitShowShape(this);
    Container::clientContainer().linkObject(this);
    if (gClientSceneGraph) {
        gClientSceneGraph->attachObject(this);
    }
    if (SimSet* set = shapeViewerSet()) {
        set->addObject(this);
    }
    // The newest shape becomes current. Earlier ones stay in the set and go on playing, but the
    // inputs and the dialog no longer act on them.
    shapeViewerScene().current = this;
    return true;
}

void ShowTSShape::onRemove() {
    removeFromWorld();
    ShapeViewerScene& scene = shapeViewerScene();
    if (scene.current == this) {
        // Cleared before the refresh, which would otherwise fill the lists from a shape that is
        // leaving. No other shape takes its place as current.
        scene.current = nullptr;
        refreshShapeViewerLists();
    }
    if (scene.orbitTarget == this) {
        orbitShowShape(nullptr);
    }
    Parent::onRemove();
}

// ---- Placing -------------------------------------------------------------------------------

void ShowTSShape::place(const Point3F& position) {
    Point3F at = position;
    if (stickToGround && gClientSceneGraph) {
        if (auto* terrain = dynamic_cast<SceneTerrain*>(gClientSceneGraph->getTerrain())) {
            F32 height = 0.0f;
            // The height replaces z only when the terrain has one at this spot; elsewhere the
            // shape keeps the height it was given.
            if (terrain->heightBelow(at, height)) {
                at.z = height;
            }
        }
    }
    mCentrePoint = at + mShapeCentre;
    mObjectTransform.setColumn(3, at);
    setTransform(mObjectTransform);
}

void ShowTSShape::turn(F32 angle) {
    Point3F at;
    mObjectTransform.getColumn(3, at);
    Matrix44F rotation;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, angle), rotation);
    // Multiplying on the right turns the shape about its own z axis where it stands. The position
    // saved above goes back in through place, which also passes the new rotation on to the scene
    // object.
    mObjectTransform.postMultiply(rotation);
    place(at);
}

// ---- Threads -------------------------------------------------------------------------------

void ShowTSShape::setPlaying(S32 index, bool playing) {
    if (validThread(index)) {
        mPlayFlags[index] = playing ? 1 : 0;
    }
}

void ShowTSShape::setAllPlaying(bool playing) {
    for (U8& flag : mPlayFlags) {
        flag = playing ? 1 : 0;
    }
}

void ShowTSShape::setThreadScale(S32 index, F32 scale) {
    if (validThread(index)) {
        mThreadScales[index] = scale;
    }
}

void ShowTSShape::setThreadPosition(S32 index, F32 position) {
    if (validThread(index)) {
        mShapeInstance->setThreadPosition(mThreads[index], position);
    }
}

bool ShowTSShape::addThread() {
    if (!mShapeInstance || mShapeInstance->getShape()->sequences.empty()) {
        return false;
    }
    // The instance makes and deletes the thread; mThreads only points to it. The three arrays run
    // in parallel, one entry per thread, so each add or erase must touch all of them.
    TSAnimThread* thread = mShapeInstance->newAnimThread();
    mShapeInstance->assignThreadSequence(thread, 0, 0.0f);
    mThreads.pushBack(thread);
    mPlayFlags.pushBack(1);
    mThreadScales.pushBack(1.0f);
    return true;
}

bool ShowTSShape::deleteThread(S32 index) {
    if (!validThread(index)) {
        return false;
    }
    // Needs the pointer, so it runs before the entry is erased.
    mShapeInstance->deleteAnimThread(mThreads[index]);
    mThreads.eraseAt(U32(index));
    mPlayFlags.eraseAt(U32(index));
    mThreadScales.eraseAt(U32(index));
    return true;
}

// ---- The frame -----------------------------------------------------------------------------

void ShowTSShape::advance(U32 elapsedMs) {
    if (!mShapeInstance) {
        return;
    }
    const F32 seconds = F32(elapsedMs) * 0.001f;
    for (S32 i = 0; i < threadCount(); ++i) {
        if (mPlayFlags[i]) {
            // Three factors set the pace: a 50 ms frame with thread scale 2 and timeScale 1 moves
            // the thread by 0.1 seconds.
            mShapeInstance->advanceThreadTime(mThreadScales[i] * timeScale * seconds, mThreads[i]);
        }
    }
    // Runs after the threads have moved, so the ground motion belongs to this frame. Applied on
    // the right, it acts in the shape's own axes: a turned shape walks the way it faces. place
    // then corrects the height if the shape sticks to the ground.
    if (rootMotion) {
        mShapeInstance->computeGroundMotion();
        mObjectTransform.postMultiply(mShapeInstance->groundTransform);
        Point3F at;
        mObjectTransform.getColumn(3, at);
        place(at);
    }
    mShapeInstance->reapplyCurrentDetail();
}

// ---- Drawing -------------------------------------------------------------------------------

bool ShowTSShape::queueRenderImages(SceneRenderPass* pass, U32, U32, bool) {
    if (!mShapeInstance) {
        return false;
    }
    // Opaque and translucent parts go in separate images, so that the translucent ones can be
    // sorted by a point among the scene's others. A shape without translucent parts needs just one
    // image that draws everything.
    const bool translucent = mShapeInstance->anyTranslucentInFirstDetail();
    auto* image = new ShowShapeImage;
    image->obj = this;
    image->partsOnly = translucent;
    pass->queueImage(image);
    if (translucent) {
        auto* second = new ShowShapeImage;
        second->obj = this;
        second->isTranslucent = true;
        second->partsOnly = true;
        second->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(this, second);
        pass->queueImage(second);
    }
    return false;
}

// The viewer's one directional light and scene ambient, materials white.
void ShowTSShape::applyLighting() const {
    const ShapeViewerScene& scene = shapeViewerScene();
    const Point3F& direction = shapeViewerCamera().lightDirection;
    // A fourth component of 0 tells GL that this is a direction towards the light and not a place,
    // so distance plays no part.
    const GLfloat position[4] = {direction.x, direction.y, direction.z, 0.0f};
    const GLfloat diffuse[4] = {scene.diffuse.red, scene.diffuse.green, scene.diffuse.blue, 1.0f};
    const GLfloat ambient[4] = {scene.ambient.red, scene.ambient.green, scene.ambient.blue, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // The light adds no ambient of its own; it comes solely from the light model below, which the
    // ambient sliders control.
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
}

// With "$showAutoDetail" the view chooses and the slider shows the choice; otherwise the
// slider's value picks the detail and its fraction. The info texts describe the result.
void ShowTSShape::chooseDetail() {
    TSShapeInstance& instance = *mShapeInstance;
    const TSShape& shape = *instance.getShape();
    SimObject* slider = sliderNamed("showDetailSlider");
    const S32 details = instance.detailCount();
    if (Con::getVariableBool("$showAutoDetail", false)) {
        instance.chooseDetailForView(true);
        if (slider) {
            // The reverse of the slider branch below: detail 2 at fraction 0.75 shows as 2.25, and
            // reading 2.25 gives detail 2 and fraction 0.75 again.
            setSliderValue(slider, F32(instance.currentDetailIndex()) + 1.0f -
                                       instance.currentDetailFraction());
        }
    } else if (slider && details > 0) {
        // With 3 details the value is held to 0 .. 2.99, so the whole part is at most 2. The test
        // for details above 0 keeps the upper bound from falling below the lower.
        const F32 value = std::min(std::max(sliderValue(slider), 0.0f), F32(details) - 0.01f);
        const F32 whole = std::floor(value);
        instance.selectDetail(S32(whole), 1.0f - (value - whole));
    }
    const S32 detail = instance.currentDetailIndex();
    // The chosen detail can lie outside the list; the texts then show 0 for its size and polygons
    // instead of reading past the details.
    const bool valid = detail >= 0 && detail < details;
    char text[128];
    std::snprintf(text, sizeof(text), "detail level: %i, detail size: %i", detail,
                  valid ? S32(shape.details[detail].size) : 0);
    showTSShapeShowText("showDetailInfoText1", text);
    const F32 distance = (mCentrePoint - shapeViewerCamera().position).length();
    const F32 size = ViewGL::getPixelScale() * ViewGL::projectedSize(distance, shape.radius);
    std::snprintf(text, sizeof(text), "size: %f, polys: %i, dist: %f", size,
                  valid ? shape.details[detail].polyCount : 0, distance);
    showTSShapeShowText("showDetailInfoText2", text);
}

void ShowTSShape::renderImage(SceneRenderPass*, SceneRenderImage* image) {
    if (!mShapeInstance) {
        return;
    }
    // The cast holds because queueRenderImages queues only ShowShapeImages for this object.
    const auto* showImage = static_cast<ShowShapeImage*>(image);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The light's direction is in world space: set before the object's transform.
    applyLighting();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    chooseDetail();

    TSShapeInstance& instance = *mShapeInstance;
    // Read at each draw, so the "emapAlpha" slider acts at once.
    instance.environmentAmount = shapeViewerScene().environmentAlpha;
    instance.setFadeAlpha(1.0f);
    // A lone image leaves both flags false and draws everything; of a pair, the first draws the
    // opaque parts and the second the translucent ones.
    TSShapeInstance::renderTranslucentOnly = showImage->partsOnly && image->isTranslucent;
    TSShapeInstance::renderOpaqueOnly = showImage->partsOnly && !image->isTranslucent;
    instance.reapplyCurrentDetail();
    instance.renderCurrent(nullptr);
    // The flags are static and shared by all shape instances, so leaving one set would make the
    // next shape drawn lose half its parts.
    TSShapeInstance::renderTranslucentOnly = false;
    TSShapeInstance::renderOpaqueOnly = false;

    // Switches off the lighting, texturing and blending used here, so that they do not carry over
    // into what is drawn next.
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPopMatrix();
}
