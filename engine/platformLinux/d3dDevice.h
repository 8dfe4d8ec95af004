// D3DDevice: the display device over the OpenGL-on-Direct3D wrapper libraries.
#pragma once

class DisplayDevice;

class D3DDevice {
public:
    // The device when the wrapper libraries work; this platform has none, so none is found.
    static DisplayDevice* create();
};
