// Helpers shared by the physics tests: an engine with a physics world, one fixed step per frame,
// objects with a collider (and a body) in one call, and a script that logs its contact callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace sp::testing {

using Log = std::vector<std::string>;

enum class Body { None, Kinematic, Dynamic };

// Writes "<step>:<own name>.<callback>:<other name>" for each contact callback.
class ContactLog : public Script {
public:
    ContactLog(Log& out, const int& step) : out_(out), step_(step) {}
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Note("hit", *c.collider);
        hits.push_back(c);
    }

    std::function<void(Collider&)> onEnter;
    std::vector<Collision> hits;

private:
    void Note(const char* what, Collider& other) {
        out_.push_back(std::to_string(step_) + ":" + gameObject()->name + "." + what + ":" +
                       other.gameObject()->name);
    }
    Log& out_;
    const int& step_;
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    Log log;
    bool addLogs = true;  // give each made object a ContactLog
    int step = 0;         // index of the frame being run, as written in the log

    // A frame of exactly one fixed step.
    void Step() {
        engine.Frame(Time::kFixedStep);
        ++step;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // The log written since the last call.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
    size_t Count(const std::string& entry) const {
        return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
    }

    template <class C>
    C* Make(const std::string& name, glm::vec3 position, Body body = Body::None, bool trigger = false) {
        SceneObject* o = scene.CreateObject(name);
        o->transform.SetPosition(position);
        auto* c = o->AddComponent<C>();
        c->isTrigger = trigger;
        if (body != Body::None) {
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetKinematic(body == Body::Kinematic);
        }
        if (addLogs) o->AddComponent<ContactLog>(log, step);
        return c;
    }
    SphereCollider* Sphere(const std::string& name, glm::vec3 position, float radius, Body body = Body::None,
                           bool trigger = false) {
        auto* c = Make<SphereCollider>(name, position, body, trigger);
        c->radius = radius;
        return c;
    }
    BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size, Body body = Body::None,
                     bool trigger = false) {
        auto* c = Make<BoxCollider>(name, position, body, trigger);
        c->size = size;
        return c;
    }
    CapsuleCollider* Capsule(const std::string& name, glm::vec3 position, float radius, float height,
                             Body body = Body::None, bool trigger = false) {
        auto* c = Make<CapsuleCollider>(name, position, body, trigger);
        c->radius = radius;
        c->height = height;
        return c;
    }
    static ContactLog* LogOf(Collider* c) { return c->gameObject()->GetComponent<ContactLog>(); }
    static Rigidbody* BodyOf(Collider* c) { return c->gameObject()->GetComponent<Rigidbody>(); }
};

}  // namespace sp::testing
