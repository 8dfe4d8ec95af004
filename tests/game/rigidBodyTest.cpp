// The rigid-body state: its initial values, the inertia set-up, integration of a spinning
// body about an off-origin centre of mass, collision impulses with restitution and capped
// friction, and the energy the rest test reads.
#include "game/rigidBody.h"
#include "support/pointNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RigidBody, StartsWithUnitMassAndIdentityInverseInertias) {
    RigidBody body;
    for (U32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // The inertia starts at zero while both inverses start as the identity, so the two are not
        // inverses of each other until a setter has run.
        EXPECT_EQ(body.objectInertia.m[i], 0.0f);
        // The diagonal of a 4x4 matrix held as 16 values lies at 0, 5, 10 and 15, the multiples of
        // 5.
        const F32 identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(body.invObjectInertia.m[i], identity);
        EXPECT_EQ(body.invWorldInertia.m[i], identity);
    }
    EXPECT_EQ(body.mass, 1.0f);
    EXPECT_EQ(body.oneOverMass, 1.0f);
    EXPECT_FLOAT_EQ(body.restitution, 0.3f);
    EXPECT_FLOAT_EQ(body.friction, 0.5f);
    EXPECT_FALSE(body.atRest);
    EXPECT_EQ(body.angPosition, Quat4F(0.0f, 0.0f, 0.0f, 1.0f));

    // A unit inertia until one is set: an off-centre impulse turns the body at once.
    body.applyImpulse(Point3F(1.0f, 0.0f, 0.0f), Point3F(0.0f, 2.0f, 0.0f));
    // The turn is arm x impulse: (1, 0, 0) x (0, 2, 0) = (0, 0, 2), kept as it is by the unit
    // inverse inertia.
    expectNear(body.angVelocity, Point3F(0.0f, 0.0f, 2.0f), 1e-6f);
    expectNear(body.linVelocity, Point3F(0.0f, 2.0f, 0.0f), 1e-6f);
}

// The sphere's diagonal is 0.4 x mass, here 4. The box's is mass / 12 times the sum of the squares
// of the other two sides: with mass 12 and sides 1, 2, 3 that is 4 + 9 = 13, 1 + 9 = 10 and 1 + 4
// = 5.
TEST(RigidBody, InertiaSettersFillTheDiagonalAndItsInverse) {
    RigidBody sphere;
    sphere.mass = 10.0f;
    // Mass and its inverse are two plain fields; assigning one leaves the other, so a caller that
    // needs both sets both.
    sphere.oneOverMass = 0.1f;
    sphere.setSphereInertia();
    RigidBody box;
    box.mass = 12.0f;
    box.setBoxInertia(Point3F(1.0f, 2.0f, 3.0f));
    struct Case { const RigidBody* body; F32 diagonal[3]; };
    const Case cases[] = {{&sphere, {4.0f, 4.0f, 4.0f}}, {&box, {13.0f, 10.0f, 5.0f}}};
    for (const Case& c : cases) {
        for (U32 axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            EXPECT_NEAR(c.body->objectInertia.m[axis * 5], c.diagonal[axis], 1e-5f);
            EXPECT_NEAR(c.body->invObjectInertia.m[axis * 5], 1.0f / c.diagonal[axis], 1e-6f);
            // The setters fill the world inverse too; it equals the object's here because the
            // orientation is still the identity.
            EXPECT_NEAR(c.body->invWorldInertia.m[axis * 5], 1.0f / c.diagonal[axis], 1e-6f);
        }
    }
}

TEST(RigidBody, SingularInertiaStaysUninverted) {
    RigidBody body;
    // Zero mass makes a zero diagonal, which has no inverse. The inverse then reads 0, neither the
    // infinity of a division nor the 1 it started with.
    body.mass = 0.0f;
    body.setSphereInertia();
    EXPECT_EQ(body.objectInertia.m[0], 0.0f);
    EXPECT_EQ(body.invObjectInertia.m[0], 0.0f);
}

TEST(RigidBody, ResolvesWorldInertiaUnderTheOrientation) {
    RigidBody body;
    body.setBoxInertia(Point3F(1.0f, 2.0f, 3.0f)); // diagonal 13/12, 10/12, 5/12
    // A quarter turn about z swaps the x and y axes of the world inertia.
    const F32 half = 0.5f * std::sqrt(2.0f);
    body.angPosition.set(0.0f, 0.0f, half, half);
    // Assigning the orientation does not touch the world inertia; without this call the values
    // below would still be those of the unturned box.
    body.updateInertialTensor();
    EXPECT_NEAR(body.invWorldInertia.m[0], 12.0f / 10.0f, 1e-5f);
    EXPECT_NEAR(body.invWorldInertia.m[5], 12.0f / 13.0f, 1e-5f);
    EXPECT_NEAR(body.invWorldInertia.m[10], 12.0f / 5.0f, 1e-5f);
}

TEST(RigidBody, IntegrationWithoutSpinKeepsTheOrientationExactly) {
    RigidBody body;
    body.setSphereInertia();
    // A unit quaternion with no zero component, so that any renormalising or turning step would be
    // likely to show in the exact comparison below.
    const Quat4F turned(0.1f, 0.2f, 0.3f, 0.9273618f);
    body.angPosition = turned;
    body.linMomentum.set(1.0f, 2.0f, 3.0f);
    // Velocities are derived from the momenta, so a momentum set by hand takes effect in the next
    // step only after this call.
    body.refreshVelocities();
    body.force.set(0.0f, 0.0f, -10.0f);
    body.integrate(0.5f);
    EXPECT_EQ(body.angPosition, turned);
    // Position takes the old velocity, momentum the full force step.
    expectNear(body.linPosition, Point3F(0.5f, 1.0f, 1.5f), 1e-6f);
    expectNear(body.linVelocity, Point3F(1.0f, 2.0f, -2.0f), 1e-6f);
}

TEST(RigidBody, SpinningBodyTurnsItsOriginAboutTheCentreOfMass) {
    RigidBody body;
    body.setSphereInertia(); // inverse diagonal 2.5
    // The body's origin stays at zero while its centre of mass moves to x = 1, so a spin has to
    // carry the origin round a circle of radius 1.
    body.setCenterOfMass(Point3F(1.0f, 0.0f, 0.0f));
    body.angMomentum.set(0.0f, 0.0f, 0.4f); // angular velocity 1 rad/s about z
    body.linMomentum.set(0.0f, 0.0f, 2.0f);
    body.refreshVelocities();
    const Point3F startCentre = body.worldCenterOfMass;
    F32 elapsed = 0.0f;
    for (U32 step = 0; step < 25; ++step) {
        SCOPED_TRACE(step);
        body.integrate(0.032f);
        elapsed += 0.032f;
        const Point3F centre = body.worldCenterOfMass;
        // The centre itself only climbs, at 2 units a second from momentum 2 and unit mass; the
        // spin must not push it sideways.
        expectNear(centre, startCentre + Point3F(0.0f, 0.0f, 2.0f * elapsed), 1e-4f);
        const Point3F arm = body.linPosition - centre;
        EXPECT_NEAR(arm.x * arm.x + arm.y * arm.y, 1.0f, 1e-4f);
        EXPECT_NEAR(arm.z, 0.0f, 1e-5f);
    }
    // After 0.8 rad the origin left its start point on that circle.
    const Point3F arm = body.linPosition - body.worldCenterOfMass;
    // The arm starts as (-1, 0, 0), so negating x makes the starting angle 0. The 25 steps of
    // 0.032 s at 1 rad/s then add up to 0.8, whatever the sign.
    EXPECT_NEAR(std::fabs(std::atan2(arm.y, -arm.x)), 0.8f, 1e-3f);
}

TEST(RigidBody, CollisionAlongTheCentreLineReflectsByRestitution) {
    struct Case { F32 restitution; F32 startVz; F32 endVz; };
    const Case cases[] = {{1.0f, -4.0f, 4.0f}, {0.0f, -4.0f, 0.0f}, {0.5f, -2.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restitution);
        RigidBody body;
        body.mass = 2.0f;
        body.oneOverMass = 0.5f;
        body.setSphereInertia();
        body.restitution = c.restitution;
        body.linMomentum.set(0.0f, 0.0f, c.startVz * 2.0f);
        body.refreshVelocities();
        // The normal has length 3, yet the result is that of a unit normal, so its length must not
        // scale the impulse. The contact lies straight below the centre, which is why no spin
        // arises.
        EXPECT_TRUE(body.resolveCollision(Point3F(0.0f, 0.0f, -1.0f), Point3F(0.0f, 0.0f, 3.0f)));
        expectNear(body.linVelocity, Point3F(0.0f, 0.0f, c.endVz), 1e-5f);
        expectNear(body.angVelocity, Point3F(), 1e-6f);
    }
}

TEST(RigidBody, SeparatingContactOnlyWakesTheBody) {
    RigidBody body;
    body.setSphereInertia();
    body.linMomentum.set(0.0f, 0.0f, 1.0f);
    body.refreshVelocities();
    // Sleep is set by hand on a body moving away from the surface, so that waking can be told
    // apart from an impulse: the flag clears and the momentum stays exactly the same.
    body.atRest = true;
    body.resolveCollision(Point3F(0.0f, 0.0f, -1.0f), Point3F(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(body.atRest);
    expectNear(body.linMomentum, Point3F(0.0f, 0.0f, 1.0f), 0.0f);
}

TEST(RigidBody, FrictionIsCappedAtFrictionTimesTheNormalImpulse) {
    RigidBody body;
    body.setSphereInertia();
    body.restitution = 0.0f;
    body.friction = 0.1f;
    // Sliding fast along x while landing slowly: the stopping impulse exceeds the cap.
    body.linMomentum.set(10.0f, 0.0f, -1.0f);
    body.refreshVelocities();
    const Point3F contact(0.0f, 0.0f, -1.0f);
    const Point3F up(0.0f, 0.0f, 1.0f);
    // The impulse per unit of approach speed times the landing speed of 1; restitution 0 adds
    // nothing. With unit mass and the contact straight below the centre it is 1, so friction 0.1
    // takes x from 10 to 9.9.
    const F32 j = body.getZeroImpulse(contact, up) * 1.0f;
    body.resolveCollision(contact, up);
    EXPECT_NEAR(body.linMomentum.x, 10.0f - 0.1f * j, 1e-5f);
    EXPECT_NEAR(body.linMomentum.z, 0.0f, 1e-5f);

    // Slow sliding is stopped outright, with the impulse that cancels the point's slide.
    RigidBody slow;
    slow.setSphereInertia();
    slow.restitution = 0.0f;
    slow.friction = 10.0f;
    slow.linMomentum.set(0.1f, 0.0f, -1.0f);
    slow.refreshVelocities();
    slow.resolveCollision(contact, up);
    Point3F v;
    // The contact point must stop, not the centre. Stopping a slide of 0.1 takes an impulse of 0.1
    // / (1 + 2.5), about 0.029, so the centre keeps about 0.071 and the spin cancels it at the
    // contact.
    slow.velocityAt(contact - slow.worldCenterOfMass, v);
    expectNear(v, Point3F(), 1e-5f);
}

// The body slides along the surface without approaching it. With no normal impulse the friction
// cap is zero too, so both momenta stay exactly as they were.
TEST(RigidBody, ZeroNormalVelocityAppliesNoImpulse) {
    RigidBody body;
    body.setSphereInertia();
    body.linMomentum.set(1.0f, 0.0f, 0.0f);
    body.refreshVelocities();
    body.resolveCollision(Point3F(0.0f, 0.0f, -1.0f), Point3F(0.0f, 0.0f, 1.0f));
    expectNear(body.linMomentum, Point3F(1.0f, 0.0f, 0.0f), 0.0f);
    expectNear(body.angMomentum, Point3F(), 0.0f);
}

TEST(RigidBody, KineticEnergyCountsLinearAndBodyAxisTurning) {
    RigidBody body;
    body.mass = 2.0f;
    body.oneOverMass = 0.5f;
    body.setBoxInertia(Point3F(1.0f, 2.0f, 3.0f)); // I_zz = 2/12 x 5
    const F32 half = 0.5f * std::sqrt(2.0f);
    body.angPosition.set(half, 0.0f, 0.0f, half); // the body's z axis lies along world y
    body.updateInertialTensor();
    body.linMomentum.set(0.0f, 6.0f, 0.0f);
    body.refreshVelocities();
    // Set after the refresh, which would otherwise derive the angular velocity from the zero
    // angular momentum and overwrite it.
    body.angVelocity.set(0.0f, 2.0f, 0.0f);
    const F32 izz = 2.0f / 12.0f * 5.0f;
    // Linear speed is 6 / 2 = 3. The turn about world y is one about the body's z axis, so I_zz =
    // 0.833 counts: 0.5 x (18 + 3.333), about 10.67.
    EXPECT_NEAR(body.getKineticEnergy(), 0.5f * (2.0f * 9.0f + 4.0f * izz), 1e-4f);

    body.setAtRest();
    EXPECT_TRUE(body.atRest);
    EXPECT_EQ(body.getKineticEnergy(), 0.0f);
}

TEST(RigidBody, TransformRoundTripsAndKeepsSleep) {
    RigidBody body;
    // An off-origin centre shows whether setTransform also moves the world centre, which must be
    // the new position plus the rotated offset.
    body.setCenterOfMass(Point3F(0.0f, 1.0f, 0.0f));
    body.setAtRest();
    Matrix44F placed;
    const F32 half = 0.5f * std::sqrt(2.0f);
    Quat4F(0.0f, 0.0f, half, half).toMatrix(placed);
    placed.setColumn(3, Point3F(5.0f, 6.0f, 7.0f));
    body.setTransform(placed);
    EXPECT_TRUE(body.atRest);
    Matrix44F built;
    body.buildTransform(built);
    for (U32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(built.m[i], placed.m[i], 1e-6f);
    }
    Point3F rotatedCentre;
    placed.rotateVectorTo(Point3F(0.0f, 1.0f, 0.0f), rotatedCentre);
    expectNear(body.worldCenterOfMass, Point3F(5.0f, 6.0f, 7.0f) + rotatedCentre, 1e-6f);
}

} // namespace
