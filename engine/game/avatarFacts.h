// AvatarFacts: what the layers below the avatar ask of one: the catalogue's filters its worn
// items, a shape in a physical zone its exemption bits, a camera its head's pitch. The
// avatar (Player) implements it; the others reach it by a cast from the object they hold.
#pragma once

#include "platform/types.h"

class AvatarFacts {
public:
    // Whether the sku number is among the worn catalogue items.
    virtual bool hasActiveSKU(S32 sku) const = 0;
    // The physical-zone exemption bits the avatar carries.
    virtual U32 zoneExemptionsMask() const = 0;
    // The head's pitch in radians, positive looking down.
    virtual F32 getHeadPitch() const = 0;

protected:
    ~AvatarFacts() = default;
};
