// PhysicsObject: the base of the physical objects (cars, props, explosions).
// A simulation object offering ISimable, released by Kill and deleted by the
// physics-object collector at the next garbage pass.
#pragma once
#include "foundation/utl/garbage_node.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_object.h"

class PhysicsObject : public Sim::Object, public UTL::GarbageNode<PhysicsObject, 160>, public ISimable {
public:
    // interfaces: those of the derived class; one more is reserved for ISimable.
    explicit PhysicsObject(unsigned interfaces);
    ~PhysicsObject() override;

    // The object stays alive until the next garbage pass; killing twice does nothing.
    void Kill() override;
};
