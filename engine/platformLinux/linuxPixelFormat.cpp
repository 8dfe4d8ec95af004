// The GL configurations the platform offers, read from EGL: on the X display when the window
// system is X, else on the surfaceless platform that the offscreen driver renders through.
#include "platform/pixelFormat.h"

#include "core/log.h"
#include "core/vector.h"
#include "platformLinux/linuxWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

// Lists the EGL configurations as pixel format descriptors numbered from 1. The first query opens
// a display, copies its configurations into mFormats and terminates the display; later queries
// answer from that copy. Both public methods are const yet may trigger the load, hence the mutable
// fields. When no display can be opened the list stays empty and describeFormat returns false for
// every index.
class EglPixelFormats : public PixelFormatSource {
public:
    U32 formatCount() const override {
        load();
        return mFormats.size();
    }

    bool describeFormat(U32 index, PixelFormatDescriptor& descriptor) const override {
        load();
        // With 20 formats the valid indices are 1 to 20, and 20 reads mFormats[19]; descriptor is
        // left alone when the index is refused.
        if (index == 0 || index > mFormats.size()) {
            return false;
        }
        descriptor = mFormats[index - 1];
        return true;
    }

private:
    // Read once, on first use.
    void load() const {
        if (mLoaded) {
            return;
        }
        // Set before the attempt, so a failure is not retried and its warning is logged only once.
        mLoaded = true;
        EGLDisplay display = openDisplay();
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            Con::logWarning("PixelFormats: no EGL display (error 0x%x)", U32(eglGetError()));
            return;
        }
        readConfigs(display);
        // The list keeps values read from the configurations, not EGLConfig handles, so it
        // outlives the display.
        eglTerminate(display);
    }

    static EGLDisplay openDisplay() {
        // Before SDL's video starts there is no driver name and the surfaceless platform is
        // chosen. As the list is loaded once, the moment of the first query decides which display
        // it describes.
        const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        const bool onX = driver && SDL_strcmp(driver, "x11") == 0;
        const EGLenum platform = onX ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_SURFACELESS_MESA;
        return eglGetPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
    }

    void readConfigs(EGLDisplay display) const {
        EGLint count = 0;
        // With a null array EGL only reports how many configurations exist, which sizes the vector
        // for the second call.
        if (!eglGetConfigs(display, nullptr, 0, &count) || count <= 0) {
            return;
        }
        Vector<EGLConfig> configs;
        configs.setSize(U32(count));
        // Writes back the number actually stored, and the loop below goes by that.
        if (!eglGetConfigs(display, configs.data(), count, &count)) {
            return;
        }
        for (S32 i = 0; i < count; ++i) {
            mFormats.pushBack(describeConfig(display, configs[U32(i)]));
        }
    }

    static U8 attribute(EGLDisplay display, EGLConfig config, EGLint name) {
        EGLint value = 0;
        eglGetConfigAttrib(display, config, name, &value);
        // Clamped to fit a byte: -1 gives 0 and 300 gives 255. A failed query leaves value at 0.
        return value < 0 ? 0 : value > 255 ? 255 : U8(value);
    }

    static PixelFormatDescriptor describeConfig(EGLDisplay display, EGLConfig config) {
        PixelFormatDescriptor format;
        EGLint surfaces = 0;
        EGLint renderables = 0;
        EGLint bufferType = 0;
        EGLint caveat = 0;
        eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaces);
        eglGetConfigAttrib(display, config, EGL_RENDERABLE_TYPE, &renderables);
        eglGetConfigAttrib(display, config, EGL_COLOR_BUFFER_TYPE, &bufferType);
        eglGetConfigAttrib(display, config, EGL_CONFIG_CAVEAT, &caveat);
        // Window surfaces, and the pbuffers an offscreen window is, have a back buffer.
        if (surfaces & (EGL_WINDOW_BIT | EGL_PBUFFER_BIT)) {
            format.flags |=
                PixelFormatDescriptor::DrawToWindow | PixelFormatDescriptor::DoubleBuffer;
        }
        if (renderables & EGL_OPENGL_BIT) {
            format.flags |= PixelFormatDescriptor::SupportOpenGL;
        }
        if (caveat == EGL_SLOW_CONFIG) {
            format.flags |= PixelFormatDescriptor::Generic;
        }
        // Anything other than an RGB buffer, luminance included, counts as ColourIndex.
        format.pixelType = bufferType == EGL_RGB_BUFFER ? PixelFormatDescriptor::Rgba
                                                        : PixelFormatDescriptor::ColourIndex;
        // EGL_BUFFER_SIZE includes alpha, so a configuration with 8 bits in each of four channels
        // gives colorBits 32 and alphaBits 8.
        format.colorBits = attribute(display, config, EGL_BUFFER_SIZE);
        format.alphaBits = attribute(display, config, EGL_ALPHA_SIZE);
        format.depthBits = attribute(display, config, EGL_DEPTH_SIZE);
        format.stencilBits = attribute(display, config, EGL_STENCIL_SIZE);
        return format;
    }

    mutable bool mLoaded = false;
    mutable Vector<PixelFormatDescriptor> mFormats;
};

} // namespace

const PixelFormatSource& platformPixelFormats() {
    static EglPixelFormats formats;
    return formats;
}
