// AudioEmitter: the world editor's picture of an emitter: a box, green while the sound plays
// and the listener is in range, and for 3-D sounds a turning cloud of points showing the
// inner cone, the outer cone and the space behind it.
#include "game/audioEmitter.h"

#include "audio/audio.h"
#include "audio/openAL.h"
#include "dgl/viewGL.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>

namespace {

// Corner signs of the box from -1 to 1, four per face.
const F32 BoxFaces[6][4][3] = {
    {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}},
    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
    {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},
    {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
};

struct Colour {
    F32 red;
    F32 green;
    F32 blue;
};

// Points along rays around the forward axis (y), every 30 degrees about it, at tilts from
// fromDegrees down to (not below) toDegrees in steps; each ray carries a point every tenth
// of the far distance, dimmed by reference / distance beyond the reference distance.
void drawRays(F32 fromDegrees, F32 toDegrees, F32 stepDegrees, F32 reference, F32 far,
              const Colour& colour) {
    glBegin(GL_POINTS);
    for (F32 tilt = fromDegrees; tilt >= toDegrees; tilt -= stepDegrees) {
        const F32 t = tilt * Math::DegreesToRadians;
        for (S32 turn = 0; turn < 360; turn += 30) {
            const F32 a = F32(turn) * Math::DegreesToRadians;
            const Point3F direction(std::sin(t) * std::cos(a), std::cos(t),
                                    std::sin(t) * std::sin(a));
            for (S32 k = 1; k <= 10; ++k) {
                const F32 distance = far * F32(k) / 10.0f;
                const F32 dim = distance > reference && distance > 0.0f ? reference / distance
                                                                          : 1.0f;
                glColor3f(colour.red * dim, colour.green * dim, colour.blue * dim);
                const Point3F p = direction * distance;
                glVertex3f(p.x, p.y, p.z);
            }
        }
        if (stepDegrees <= 0.0f) {
            break;
        }
    }
    glEnd();
}

} // namespace

bool AudioEmitter::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!isEditorActive() || (mLastRenderPass == pass && mLastRenderKey == stateKey)) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    pass->queueImage(image);
    return false;
}

void AudioEmitter::renderImage(SceneRenderPass*, SceneRenderImage*) {
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getTransform());
    glPushMatrix();
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    Point3F listener;
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    const F32 distance = (listener - getPosition()).length();
    const bool heard = alxIsPlaying(mAudioHandle) && distance <= mSettings.maxDistance;
    if (heard) {
        glColor3f(0.2f, 1.0f, 0.2f);
    } else {
        glColor3f(0.0f, 0.0f, 0.0f);
    }
    renderBox();
    glPopMatrix();
    if (mSettings.is3D && (mEnableVisualFeedback || isSelected())) {
        renderCone();
    }
    glPopMatrix();
}

void AudioEmitter::renderBox() {
    glBegin(GL_QUADS);
    for (const auto& face : BoxFaces) {
        for (const auto& corner : face) {
            glVertex3f(corner[0], corner[1], corner[2]);
        }
    }
    glEnd();
}

void AudioEmitter::renderCone() {
    GLfloat pointSize = 1.0f;
    GLfloat lineWidth = 1.0f;
    GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_CURRENT_COLOR, colour);

    mConeTurnDegrees = std::fmod(mConeTurnDegrees + 1.0f, 360.0f);
    glRotatef(mConeTurnDegrees, 0.0f, 1.0f, 0.0f);
    const SoundSettings& s = mSettings;
    const F32 halfInner = F32(s.coneInsideAngle) * 0.5f;
    const F32 halfOuter = F32(s.coneOutsideAngle) * 0.5f;
    drawRays(halfInner, 0.0f, 10.0f, s.referenceDistance, s.maxDistance, {1.0f, 0.0f, 0.0f});
    if (s.coneOutsideVolume != 0.0f) {
        glPointSize(5.0f);
        drawRays(halfOuter, halfInner, 20.0f, s.referenceDistance, s.maxDistance,
                 {1.0f, 0.0f, 1.0f});
        glPointSize(4.0f);
        drawRays(180.0f, halfOuter, 20.0f, s.referenceDistance, s.maxDistance,
                 {0.0f, 0.0f, 1.0f});
    }
    glPointSize(pointSize);
    glLineWidth(lineWidth);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
}
