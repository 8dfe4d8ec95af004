// Detection of the Direct3D wrapper device.
#include "platformLinux/d3dDevice.h"

DisplayDevice* D3DDevice::create() {
    return nullptr;
}
