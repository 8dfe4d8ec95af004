// SceneGraph: the game's two graphs, the fog settings, the rendering of a view and the
// script functions over the client graph's visible distance.
#include "sceneGraph/sceneGraph.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/renderPassClock.h"
#include "dgl/viewGL.h"
#include "math/mathBackend.h"
#include "platform/glCapabilities.h"
#include "platform/glDebugModes.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <cstdlib>

// Creates and destroys the client and server graphs, each with a root object, and renders a view
// of a graph. renderView turns the current GL matrices and the graph's settings into a root pass,
// builds the fog texture, walks the zones from the camera's zone and only then draws the resulting
// tree of passes. The setters and script functions store values that the next render picks up. The
// two graphs and their roots are process-wide pointers, so createGameGraphs has to run before the
// script functions can do more than log an error.
bool SceneGraph::smSkipFirstFogFrame = false;

namespace {

SceneRoot* gClientSceneRoot = nullptr;
SceneRoot* gServerSceneRoot = nullptr;

// "$pref::TS::skipFirstFog" as read at the first render.
bool gSkipFirstFogRead = false;
bool gSkipFirstFogPending = false;

F32 clampedVisibleDistanceMod() {
    F32 mod = Con::getVariableFloat("$pref::visibleDistanceMod", 1.0f);
    // The negated comparison also catches NaN, which becomes 0.5. A preference of 0.3 gives 0.5
    // and 1.4 gives 1.0.
    if (!(mod >= 0.5f)) {
        mod = 0.5f;
    } else if (mod > 1.0f) {
        mod = 1.0f;
    }
    // The clamped value is stored back, so scripts read the same number the render uses.
    Con::setVariableFloat("$pref::visibleDistanceMod", mod);
    return mod;
}

// Steps once per renderView, secondary renders included. With the preference on, the first call
// raises the flag and the second lowers it for good. The preference is read a single time, so
// changing it later in the run has no effect.
void stepSkipFirstFog() {
    if (!gSkipFirstFogRead) {
        gSkipFirstFogRead = true;
        gSkipFirstFogPending = Con::getVariableBool("$pref::TS::skipFirstFog", false);
    }
    if (!gSkipFirstFogPending) {
        return;
    }
    if (!SceneGraph::smSkipFirstFogFrame) {
        SceneGraph::smSkipFirstFogFrame = true;
    } else {
        SceneGraph::smSkipFirstFogFrame = false;
        gSkipFirstFogPending = false;
    }
}

// Container callback of updateVisibilityStates. An object with a positive collision-off count
// keeps the view state it had.
void updateVisibilityState(SceneObject* object, void*) {
    if (object->collisionOffCount() > 0) {
        return;
    }
    object->updateViewState();
}

} // namespace

void SceneGraph::createGameGraphs() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SceneGraph::createGameGraphs");
    gClientSceneGraph = new SceneGraph(true);
    gClientSceneRoot = new SceneRoot;
    // The root goes in before any other object because locateZone starts from manager entry 0 and
    // zone 0.
    gClientSceneGraph->attachObject(gClientSceneRoot);
    gServerSceneGraph = new SceneGraph(false);
    gServerSceneRoot = new SceneRoot;
    gServerSceneGraph->attachObject(gServerSceneRoot);
}

void SceneGraph::deleteGameGraphs() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SceneGraph::deleteGameGraphs");
    // The roots are detached while their graphs still exist, and deleted before them. Clearing the
    // pointers afterwards makes a second call harmless and lets the script functions detect that
    // the graphs are gone.
    if (gClientSceneGraph && gClientSceneRoot) {
        gClientSceneGraph->detachObject(gClientSceneRoot);
    }
    if (gServerSceneGraph && gServerSceneRoot) {
        gServerSceneGraph->detachObject(gServerSceneRoot);
    }
    delete gClientSceneRoot;
    delete gServerSceneRoot;
    delete gClientSceneGraph;
    delete gServerSceneGraph;
    gClientSceneRoot = nullptr;
    gServerSceneRoot = nullptr;
    gClientSceneGraph = nullptr;
    gServerSceneGraph = nullptr;
}

void SceneGraph::setVisibleDistance(F32 distance) {
    mVisibleDistance = distance;
    // Makes prepareFogColumns rebuild its per-column tables at the next fog build.
    mFogDirty = true;
}

void SceneGraph::setFogDistance(F32 distance) {
    mFogDistance = distance;
    mFogDirty = true;
}

void SceneGraph::setFogVolumes(U32 count, const FogVolume* volumes) {
    // Extra volumes are dropped: a count of 5 copies the first three. With a count of 0 the array
    // is not read.
    mFogVolumeCount = count < MaxFogVolumes ? count : MaxFogVolumes;
    for (U32 i = 0; i < mFogVolumeCount; ++i) {
        mFogVolumes[i] = volumes[i];
    }
}

// ---- Rendering a view ----------------------------------------------------------------------

void SceneGraph::renderView(U32 typeMask) {
    RenderPassClock::Scope scenePass(RenderPassClock::Scene);
    // The GL metrics hold this render's totals per bucket.
    GLCapabilities& caps = gGLCapabilities;
    for (U32 i = 0; i < 4; ++i) {
        caps.triCount[i] = 0;
        caps.primCount[i] = 0;
    }
    caps.metricsBucket = OtherMetricsBucket;
    const F32 mod = clampedVisibleDistanceMod();
    stepSkipFirstFog();

    SceneRenderPass::Setup setup;
    ViewGL::readModelview(setup.worldToCamera);
    // The inverse is computed in place, so it starts from a copy and worldToCamera stays intact.
    setup.cameraToWorld = setup.worldToCamera;
    MathBackend::matrixInverse(setup.cameraToWorld);
    // Column 3 of the camera-to-world matrix is its translation, which is the camera's world
    // position.
    setup.cameraToWorld.getColumn(3, setup.camera);
    ViewGL::getFrustum(&setup.frustum[0], &setup.frustum[1], &setup.frustum[2], &setup.frustum[3],
                       &setup.nearPlane, &setup.farPlane);
    const RectI& viewport = ViewGL::getViewportRect();
    setup.viewport[0] = viewport.point.x;
    setup.viewport[1] = viewport.point.y;
    setup.viewport[2] = viewport.extent.x;
    setup.viewport[3] = viewport.extent.y;
    mCameraPosition = setup.camera;
    if (SceneSky* sky = dynamic_cast<SceneSky*>(mSky)) {
        setup.environmentMap = sky->environmentMap();
    }
    setup.zoneCount = mZoneCount;
    // Only the pass sees the scaled distance. With 500 stored and a mod of 0.5 it gets 250, while
    // GetVisibleDistance still returns 500.
    setup.visibleDistance = mVisibleDistance * mod;
    setup.fogDistance = mFogDistance * mod;
    setup.visibleDistanceMod = mod;
    setup.fogColor = mFogColor;
    setup.fogVolumeCount = mFogVolumeCount;
    setup.fogVolumes = mFogVolumes;
    SceneRenderPass* pass = new SceneRenderPass(nullptr, setup);
    pass->mirrorFlip = mSecondaryRender;
    pass->cullFront = mCullFrontFaces;

    if (Con::getVariableBool("specialFog", false)) {
        makeColouredFogTexture(pass);
    } else {
        makeFogTexture(pass);
    }

    SceneObject* manager = nullptr;
    U32 zone = 0;
    locateZone(setup.camera, manager, zone);
    RenderQualityManager* quality = RenderQualityManager::instance();
    if (quality) {
        quality->beginFrame();
    }
    // Without any zone manager nothing is walked, but the pass is still drawn.
    if (manager) {
        walkZones(pass, manager, zone, 0, typeMask);
    }
    if (quality) {
        quality->endFrame();
    }
    mLightManager->registerLights(false);
    renderPassTree(pass);
    // A secondary render leaves the objects' view states as the main render set them.
    if (!mSecondaryRender) {
        updateVisibilityStates();
    }
    // The editors draw their overlays after the scene, under the view's own projection.
    if (NetObject::isEditorActive()) {
        pass->applyProjection();
    }
    delete pass;
}

void SceneGraph::renderPassTree(SceneRenderPass* pass) {
    // Depth first: a mirror nested in another is finished before the view that shows it.
    for (SceneRenderPass* child : pass->children()) {
        renderPassTree(child);
    }
    SceneObject* owner = pass->owner();
    if (pass->parent() && owner) {
        // The portal is seen in its parent's view: a mirror inside a reflection marks and
        // covers its pixels as that reflection shows them.
        glPushMatrix();
        ViewGL::replaceCurrentMatrix(pass->parent()->worldToCamera());
        owner->beforeSubPass(U32(pass->ownerValue()), pass, pass->parent());
        // A mirrored view reverses the winding of triangles, so the faces to cull swap sides.
        glCullFace(pass->mirrorFlip ? GL_FRONT : GL_BACK);
        pass->render();
        owner->afterSubPass(U32(pass->ownerValue()), pass, pass->parent());
        glPopMatrix();
    } else {
        // The root pass culls by cullFront. Its mirrorFlip matters only to the passes opened from
        // it.
        glCullFace(pass->cullFront ? GL_FRONT : GL_BACK);
        pass->render();
    }
    // Puts back culling of back faces, whichever branch ran, for the parent's pass and later
    // drawing.
    glCullFace(GL_BACK);
}

void SceneGraph::updateVisibilityStates() {
    Container& container = mIsClient ? Container::clientContainer() : Container::serverContainer();
    container.visitObjectsOfType(~0u, updateVisibilityState, nullptr);
}

// ---- Script functions ----------------------------------------------------------------------

ConsoleFunction(SetVisibleDistance, void, 2, 2, "(float distance)") {
    if (!gClientSceneGraph) {
        Con::logError("gClientSceneGraph is NULL");
        return;
    }
    // Text that is not a number converts to 0 and is stored as such.
    gClientSceneGraph->setVisibleDistance(std::strtof(argv[1], nullptr));
}

ConsoleFunction(GetVisibleDistance, F32, 1, 1, "()") {
    if (!gClientSceneGraph) {
        Con::logError("gClientSceneGraph is NULL");
        return 0.0f;
    }
    return gClientSceneGraph->getVisibleDistance();
}
