// spkProjectile: a projectile an effect launches from code: its start position, velocity
// and source are given before registration; after that it flies, collides and is sent like
// any projectile.
#pragma once

#include "game/projectile.h"

class spkProjectile : public Projectile {
public:
    DECLARE_CONOBJECT(spkProjectile, Projectile);

    spkProjectile() = default;
    static void registerFields();

    // Before registration; the source (or none) fires from its slot 0.
    void init(const Point3F& position, const Point3F& velocity, ShapeBase* source);
};
