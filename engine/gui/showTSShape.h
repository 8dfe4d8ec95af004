// ShowTSShape: a shape loaded into the client scene by the shape viewer, with the animation
// threads the viewer plays, scales and scrubs on it, and the viewer's process-wide shape
// state: the current shape (the one added last), the set of every viewer shape and the
// lighting the viewer draws them with.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

#include <memory>

class SimSet;
class TSAnimThread;
class TSShapeInstance;

class ShowTSShape : public SceneObject {
public:
    DECLARE_CONOBJECT(ShowTSShape, SceneObject);

    ShowTSShape();
    ~ShowTSShape() override;

    // Runs the script beside a ".dts" path (".cs" in place of ".dts"), then loads the shape
    // with its materials and a first thread when it has sequences, and places it at the
    // camera. False, logged, when the shape does not load; the object is then only fit to
    // be deleted.
    bool load(const char* path);

    // Fails without an instance. Joins the client world and "showSet", becomes the current
    // shape and the orbit target.
    bool onAdd() override;
    void onRemove() override;

    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Drops the position onto the client terrain when sticking to the ground, then moves
    // the object there; the centre point follows.
    void place(const Point3F& position);
    // Turns about z by the angle, in place.
    void turn(F32 angle);
    // One frame: playing threads advance by their scale times the time scale, root motion
    // moves the object, the current detail is brought up to date.
    void advance(U32 elapsedMs);

    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    const char* shapeFileName() const { return mShapeFileName; }
    const Point3F& centrePoint() const { return mCentrePoint; }
    const Matrix44F& objectTransform() const { return mObjectTransform; }

    // Threads by index; indices outside 0 .. count - 1 are ignored.
    S32 threadCount() const { return S32(mThreads.size()); }
    bool validThread(S32 index) const { return index >= 0 && index < threadCount(); }
    TSAnimThread* threadAt(S32 index) const {
        return validThread(index) ? mThreads[index] : nullptr;
    }
    bool isPlaying(S32 index) const { return validThread(index) && mPlayFlags[index] != 0; }
    F32 threadScale(S32 index) const { return validThread(index) ? mThreadScales[index] : 0.0f; }
    void setPlaying(S32 index, bool playing);
    void setAllPlaying(bool playing);
    void setThreadScale(S32 index, F32 scale);
    void setThreadPosition(S32 index, F32 position);
    // A thread on the first sequence, playing at scale 1; false when the shape has none.
    bool addThread();
    bool deleteThread(S32 index);

    bool rootMotion = false;
    bool stickToGround = true;
    F32 timeScale = 1.0f;

private:
    void applyLighting() const;
    void chooseDetail();
    // The process-wide "emap.bmp" list's texture, found beside the shape, else the sky's
    // environment map.
    void giveEnvironmentMap();

    std::unique_ptr<TSShapeInstance> mShapeInstance;
    StringTableEntry mShapeFileName = "";
    Vector<TSAnimThread*> mThreads;
    Vector<U8> mPlayFlags;
    Vector<F32> mThreadScales;
    Matrix44F mObjectTransform;
    Point3F mCentrePoint;
    Point3F mShapeCentre;
};

// The viewer's shape state; the camera is shapeViewerCamera() (gui/shapeViewer.h).
struct ShapeViewerScene {
    SimObjectPtr<ShowTSShape> current;
    SimObjectPtr<ShowTSShape> orbitTarget;
    F32 loadDistance = 20.0f;
    ColorF ambient = ColorF(0.7f, 0.7f, 0.7f, 1.0f);
    ColorF diffuse = ColorF(0.9f, 0.9f, 0.9f, 1.0f);
    F32 environmentAlpha = 1.0f;
    // Set once the lighting values were pushed into the dialog's sliders.
    bool lightingShown = false;
};
ShapeViewerScene& shapeViewerScene();

// "showSet" under the root group, made on first use; null before the object model starts.
SimSet* shapeViewerSet();
ShowTSShape* currentShowShape();
// Makes the shape the orbit target: minimum distance its radius, distance the camera's
// forward part of the way to it, at least that minimum.
void orbitShowShape(ShowTSShape* shape);

// The dialog's lists, detail slider and per-frame read-outs.
void refreshShapeViewerLists();
void setShapeViewerDetailSlider();
void updateShapeViewerDialog();
