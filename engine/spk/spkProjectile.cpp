// spkProjectile: the projectile set up from code.
#include "spk/spkProjectile.h"

IMPLEMENT_CO_NETOBJECT(spkProjectile);

void spkProjectile::registerFields() {
    Parent::registerFields();
}

void spkProjectile::init(const Point3F& position, const Point3F& velocity, ShapeBase* source) {
    setInitialState(position, velocity);
    setSource(source, 0);
}
