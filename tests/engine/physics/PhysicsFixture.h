#pragma once
// A world with physics installed and helpers to place boxes, for the physics tests.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe::test {

/// Writes every contact callback its object receives as "<object> enter|exit|hit <other>".
class ContactLog : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Write("hit", *c.otherCollider);
    }

private:
    void Write(const char* what, Collider& other) {
        if (lines) lines->push_back(Object().Name() + " " + what + " " + other.Object().Name());
    }
};

/// Scripts (`set`) and scene files set fields through the type registry, the way this reader does.
class ScriptLikeReader : public FieldReader {
public:
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view) override { return nullptr; }
    void Error(const std::string& message) override { ADD_FAILURE() << message; }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }

    /// Sets a registered field of a component from its JSON value, as `set PATH Type.field VALUE` does.
    void Set(Component& c, const std::string& field, const nlohmann::json& value) {
        const FieldInfo* info = c.Type().FindField(field);
        ASSERT_NE(info, nullptr) << field;
        info->read(c, value, *this);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // Registered before any component is made, so the types carry the names scene files use.
    bool registered = (RegisterPhysicsTypes(TypeRegistry::Global()), true);
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    std::vector<std::string> lines;

    /// A box collider object at a position (a static one unless a Rigidbody is added).
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
        GameObject* o = world.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    Rigidbody* Body(BoxCollider* box, bool kinematic = false) {
        auto* rb = box->Object().AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    ContactLog* Listen(Component* c) {
        auto* log = c->Object().AddComponent<ContactLog>();
        log->lines = &lines;
        return log;
    }
    /// Runs physics steps (frames of exactly one fixed step).
    void Steps(int n) { world.Step(n, 0.02f); }
};

}  // namespace tiptoe::test
