// The script lifecycle: the order of callbacks, activation and deactivation
// mid-frame, deferred and immediate destruction, templates and refs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"

namespace sp {
namespace {

using Events = std::vector<std::string>;

// Writes "<id>.<callback>" for every callback it receives.
class Recorder : public Script {
public:
    // Keeps a reference to the caller's list, so several recorders write into the same one and the
    // order of callbacks across objects can be compared as a single sequence.
    Recorder(Events& out, std::string id) : out_(out), id_(std::move(id)) {}
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        // Noted before the hook runs, so whatever the hook triggers, such as an OnDisable, is
        // listed after this Update.
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

    // Lets a test act in the middle of the update phase, between one script's Update and the next.
    // When empty it is skipped.
    std::function<void()> onUpdate;

private:
    void Note(const char* what) { out_.push_back(id_ + "." + what); }
    Events& out_;
    std::string id_;
};

class LifecycleTest : public ::testing::Test {
protected:
    Engine engine;
    // Refers to the engine's own scene, so engine has to be declared first.
    Scene& scene = engine.scene();
    Events events;
    // 1/50 s frames: exactly one fixed step per frame.
    void Frame() { engine.Frame(Time::kFixedStep); }
};

TEST_F(LifecycleTest, FirstFramesRunInTheDocumentedOrder) {
    SceneObject* o = scene.CreateObject("a");
    o->AddComponent<Recorder>(events, "a");
    EXPECT_EQ(events, (Events{"a.OnCreate", "a.OnEnable"}))
        << "OnCreate and OnEnable run inside AddComponent";
    events.clear();
    Frame();
    // Not started yet when the first fixed step runs: no FixedUpdate before Start.
    EXPECT_EQ(events, (Events{"a.Start", "a.Update", "a.LateUpdate"}));
    // From the second frame on the script has started, so the frame's fixed step reaches it, ahead
    // of Update.
    events.clear();
    Frame();
    EXPECT_EQ(events, (Events{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ScriptsRunInTheOrderTheyWereAdded) {
    for (const char* id : {"x", "y", "z"}) scene.CreateObject(id)->AddComponent<Recorder>(events, id);
    // Gets the one-time Start calls out of the way, leaving only the repeating phases in the frame
    // that is compared.
    Frame();
    events.clear();
    Frame();
    // Each phase runs through all scripts before the next phase begins; a script does not finish
    // its whole frame on its own.
    EXPECT_EQ(events, (Events{"x.FixedUpdate", "y.FixedUpdate", "z.FixedUpdate", "x.Update", "y.Update",
                              "z.Update", "x.LateUpdate", "y.LateUpdate", "z.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersOnCreateUntilFirstActivation) {
    // The last argument creates the object inactive, so adding the script below records nothing,
    // unlike on an active object.
    SceneObject* o = scene.CreateObject("a", nullptr, false);
    o->AddComponent<Recorder>(events, "a");
    Frame();
    EXPECT_TRUE(events.empty());
    o->SetActive(true);
    EXPECT_EQ(events, (Events{"a.OnCreate", "a.OnEnable"}));
    events.clear();
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(events, (Events{"a.OnDisable", "a.OnEnable"})) << "OnCreate runs once";
    events.clear();
    Frame();
    Frame();
    // Start waits for a frame in which the object is active, and neither the earlier idle frame
    // nor the switching off and on makes it run twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Start"), 1);
}

TEST_F(LifecycleTest, HidingAParentDisablesItsChildrenAtOnceParentFirst) {
    SceneObject* parent = scene.CreateObject("p");
    SceneObject* child = scene.CreateObject("c", &parent->transform);
    SceneObject* grandchild = scene.CreateObject("g", &child->transform);
    parent->AddComponent<Recorder>(events, "p");
    child->AddComponent<Recorder>(events, "c");
    grandchild->AddComponent<Recorder>(events, "g");
    events.clear();

    parent->SetActive(false);
    EXPECT_EQ(events, (Events{"p.OnDisable", "c.OnDisable", "g.OnDisable"}));
    // The child's own flag is untouched by hiding the parent; only its effective state, which also
    // depends on its ancestors, has changed.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    // A child switched off on its own stays off when the parent comes back.
    events.clear();
    child->SetActive(false);
    EXPECT_TRUE(events.empty()) << "already dormant: no second OnDisable";
    parent->SetActive(true);
    // The child's own flag is now off, which also keeps the grandchild dormant although nobody
    // switched that one off. Only the parent wakes.
    EXPECT_EQ(events, (Events{"p.OnEnable"}));
    EXPECT_FALSE(grandchild->activeInHierarchy());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    SceneObject* hidden = scene.CreateObject("hidden", nullptr, false);
    SceneObject* o = scene.CreateObject("o");
    o->AddComponent<Recorder>(events, "o");
    events.clear();
    // Moving the object changes its effective state but not its own flag, which is why detaching
    // it again is enough to enable it.
    o->transform.SetParent(&hidden->transform);
    EXPECT_EQ(events, (Events{"o.OnDisable"}));
    o->transform.SetParent(nullptr);
    EXPECT_EQ(events, (Events{"o.OnDisable", "o.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingItselfInUpdateStopsItsCallbacksThisFrame) {
    SceneObject* o = scene.CreateObject("a");
    auto* r = o->AddComponent<Recorder>(events, "a");
    scene.CreateObject("b")->AddComponent<Recorder>(events, "b");
    Frame();
    events.clear();
    r->onUpdate = [o] { o->SetActive(false); };
    Frame();
    // OnDisable comes straight after a.Update, before b.Update, so it runs inside SetActive. The
    // missing a.LateUpdate is the point of the test; b carries on as usual.
    EXPECT_EQ(events, (Events{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "a.OnDisable", "b.Update",
                              "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto* maker = scene.CreateObject("maker")->AddComponent<Recorder>(events, "m");
    Frame();
    events.clear();
    maker->onUpdate = [&] {
        maker->onUpdate = nullptr;
        scene.CreateObject("new")->AddComponent<Recorder>(events, "n");
    };
    Frame();
    // OnCreate and OnEnable still run inside AddComponent, even in mid-update, but the new script
    // gets neither Update nor LateUpdate in this frame.
    EXPECT_EQ(events, (Events{"m.FixedUpdate", "m.Update", "n.OnCreate", "n.OnEnable", "m.LateUpdate"}));
    events.clear();
    Frame();
    // The new script misses this frame's fixed step because it starts only afterwards. Its Start
    // then comes before every Update, even that of the older script.
    EXPECT_EQ(events,
              (Events{"m.FixedUpdate", "n.Start", "m.Update", "n.Update", "m.LateUpdate", "n.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    SceneObject* victim = scene.CreateObject("victim");
    SceneObject* child = scene.CreateObject("child", &victim->transform);
    victim->AddComponent<Recorder>(events, "v");
    child->AddComponent<Recorder>(events, "c");
    auto* killer = scene.CreateObject("killer")->AddComponent<Recorder>(events, "k");
    // Refs can be tested after their objects are gone, which the raw pointers cannot.
    Ref<SceneObject> victimRef = victim, childRef = child;
    Frame();
    events.clear();

    killer->onUpdate = [&] { scene.Destroy(victim); };
    Frame();
    // Still updated this frame (it comes after the killer), then torn down:
    // OnDisable parent first, OnDestroy children first.
    EXPECT_EQ(events, (Events{"v.FixedUpdate", "c.FixedUpdate", "k.FixedUpdate", "v.Update", "c.Update",
                              "k.Update", "v.LateUpdate", "c.LateUpdate", "k.LateUpdate", "v.OnDisable",
                              "c.OnDisable", "c.OnDestroy", "v.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    // Destroying the victim takes its child along, so only the killer is left.
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, AnObjectDestroyedBeforeItsFirstFrameNeverStarts) {
    // Removing itself in OnCreate, removed with its parent, and removed by an earlier
    // script's Start in the same phase: none of them starts or updates.
    class SelfRemover : public Recorder {
    public:
        using Recorder::Recorder;
        // Calls the base first so that the callback is still recorded, then asks for removal from
        // inside its own creation. The removal is deferred, so AddComponent can finish.
        void OnCreate() override {
            Recorder::OnCreate();
            gameObject()->scene().Destroy(gameObject());
        }
    };
    class Remover : public Recorder {
    public:
        using Recorder::Recorder;
        // Filled in after the script is added, because the object to remove is created later; it
        // is needed only once Start runs.
        Ref<SceneObject> target;
        void Start() override {
            Recorder::Start();
            gameObject()->scene().Destroy(target.get());
        }
    };
    scene.CreateObject("self")->AddComponent<SelfRemover>(events, "s");
    SceneObject* parent = scene.CreateObject("parent");
    scene.CreateObject("child", &parent->transform)->AddComponent<Recorder>(events, "c");
    scene.Destroy(parent);
    auto* remover = scene.CreateObject("remover")->AddComponent<Remover>(events, "r");
    // Has to be added after the remover: scripts start in the order they were added, so the
    // remover's Start gets to destroy this one before its turn comes.
    SceneObject* later = scene.CreateObject("later");
    later->AddComponent<Recorder>(events, "l");
    remover->target = later;
    events.clear();

    Frame();
    // Only the remover starts and updates. The others are torn down at the end of the frame in the
    // order their removal was requested: self in its OnCreate, the child through its parent, then
    // the one removed from Start.
    EXPECT_EQ(events, (Events{"r.Start", "r.Update", "r.LateUpdate", "s.OnDisable", "s.OnDestroy",
                              "c.OnDisable", "c.OnDestroy", "l.OnDisable", "l.OnDestroy"}));
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateAndDelayedDestroy) {
    SceneObject* now = scene.CreateObject("now");
    Ref<SceneObject> nowRef = now;
    // No frame runs between this call and the check, so the object must be gone when the call
    // returns.
    scene.DestroyImmediate(now);
    EXPECT_FALSE(nowRef);

    SceneObject* later = scene.CreateObject("later");
    Ref<SceneObject> laterRef = later;
    // Frames last 0.02 s, so a delay of 0.1 s runs out on the fifth: after four frames, at 0.08 s,
    // the object must still exist.
    scene.Destroy(later, 0.1f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(laterRef) << "0.08 s in";
    Frame();
    EXPECT_FALSE(laterRef) << "0.10 s in";
}

TEST_F(LifecycleTest, RefsStayEmptyWhenTheirSlotIsReused) {
    SceneObject* a = scene.CreateObject("a");
    auto* script = a->AddComponent<Recorder>(events, "a");
    Ref<SceneObject> objectRef = a;
    Ref<Recorder> scriptRef = script;
    // A ref to a derived script converts to a ref to its base, and the converted ref must go empty
    // together with the one it came from.
    Ref<Component> baseRef = scriptRef;
    EXPECT_EQ(scriptRef.get(), script);
    scene.DestroyImmediate(a);
    SceneObject* b = scene.CreateObject("b");  // takes the freed slot
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(scriptRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(objectRef.get(), nullptr);
    // The new object can be referred to while the old refs stay empty, so a ref must tell apart
    // successive users of one slot and not just remember the slot.
    EXPECT_TRUE(Ref<SceneObject>(b));
    EXPECT_TRUE(objectRef == Ref<SceneObject>()) << "a dead ref equals an empty one";
}

TEST_F(LifecycleTest, TemplatesBuildBeforeAnyOnCreateAndHonourTheirActiveFlag) {
    std::string seenChild;
    struct FindsChild : Script {
        std::string* seen;
        explicit FindsChild(std::string* s) : seen(s) {}
        // Leaves "hand" or "missing" behind, so the string also shows whether OnCreate has run at
        // all.
        void OnCreate() override {
            Transform* t = transform().Find("hand");
            *seen = t ? t->gameObject()->name : "missing";
        }
    };
    Template recipe{"Player", true, [&](SceneObject& root) {
                        // The script is added before the child it looks for. With a plain
                        // AddComponent on an active object, OnCreate would run here and find
                        // nothing; finding "hand" proves that it waits until the whole recipe is
                        // built.
                        root.AddComponent<FindsChild>(&seenChild);
                        root.scene().CreateObject("hand", &root.transform);
                    }};
    SceneObject* p = scene.Instantiate(recipe, glm::vec3(1, 0, 2), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(seenChild, "hand");
    EXPECT_TRUE(p->activeInHierarchy());
    EXPECT_EQ(p->transform.Position(), glm::vec3(1, 0, 2));

    // The same recipe is used again with only the flag changed, so the flag alone must hold
    // OnCreate back.
    recipe.active = false;
    seenChild.clear();
    SceneObject* q = scene.Instantiate(recipe);
    EXPECT_FALSE(q->activeSelf());
    EXPECT_TRUE(seenChild.empty()) << "an inactive recipe creates no script yet";
    EXPECT_NE(q, p);
}

TEST_F(LifecycleTest, KeptObjectsSurviveUnload) {
    SceneObject* pools = scene.CreateObject("pools");
    SceneObject* world = scene.CreateObject("world");
    scene.CreateObject("area", &world->transform);
    // Only this object is marked. The world is not, and its child "area" must go with it, which
    // leaves a count of 1.
    scene.KeepAcrossLoads(pools);
    Ref<SceneObject> poolsRef = pools, worldRef = world;
    scene.Unload();
    Frame();
    EXPECT_TRUE(poolsRef);
    EXPECT_FALSE(worldRef);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, RepeatRunsWhileInactiveAndStopsWithItsScript) {
    SceneObject* o = scene.CreateObject("launcher");
    auto* r = o->AddComponent<Recorder>(events, "l");
    int calls = 0;
    // The first number is the delay before the first call, the second the interval after it: calls
    // fall due at 0.10 s, 0.30 s, 0.50 s and so on, which is frames 5, 15 and 25.
    r->Repeat([&] { ++calls; }, 0.1f, 0.2f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(calls, 0);
    Frame();  // t = 0.10
    EXPECT_EQ(calls, 1);
    o->SetActive(false);
    for (int i = 0; i < 10; ++i) Frame();  // t = 0.30
    EXPECT_EQ(calls, 2) << "keeps repeating on an inactive object";
    scene.DestroyImmediate(o);
    // Twenty more frames run to 0.70 s, past the calls that would have been due at 0.50 s and 0.70
    // s, so an unchanged count shows the repeat ended with its script.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(LifecycleTest, ApplicationEventsReachLiveScripts) {
    scene.CreateObject("a")->AddComponent<Recorder>(events, "a");
    // Inactive from the start, so it must receive none of the application events below.
    scene.CreateObject("off", nullptr, false)->AddComponent<Recorder>(events, "off");
    Frame();
    events.clear();
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    engine.ApplicationQuit();
    // No frame runs after the three calls, so the events must reach the script directly and not
    // wait for the next update.
    EXPECT_EQ(events, (Events{"a.Pause", "a.Resume", "a.Quit"}));
}

TEST_F(LifecycleTest, ComponentLookupOnObjectParentsAndChildren) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* mid = scene.CreateObject("mid", &root->transform);
    SceneObject* leaf = scene.CreateObject("leaf", &mid->transform);
    auto* top = root->AddComponent<Recorder>(events, "root");
    auto* low = leaf->AddComponent<Recorder>(events, "leaf");
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), low) << "the object itself comes first";
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
    // The plain lookup sees only the object itself: mid has no script of its own, though its
    // parent and its child both do.
    EXPECT_EQ(mid->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), top);
    // Mid has none itself, so the search goes down to the leaf and never up to the root.
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), low);
    EXPECT_EQ(scene.Find("root/mid/leaf"), leaf);
    EXPECT_EQ(scene.Find("root/nothing"), nullptr);
}

TEST_F(LifecycleTest, NamedOperationsReachEveryScriptThatDefinesThem) {
    SceneObject* o = scene.CreateObject("o");
    auto* a = o->AddComponent<Recorder>(events, "a");
    auto* b = o->AddComponent<Recorder>(events, "b");
    int hits = 0;
    // The two scripts add different amounts, so the total tells which of them ran: 11 means both
    // did, once each, while 1 or 10 would mean only one.
    a->DefineOperation("Swing", [&] { hits += 1; });
    b->DefineOperation("Swing", [&] { hits += 10; });
    EXPECT_TRUE(o->SendMessage("Swing"));
    EXPECT_EQ(hits, 11);
    // The result tells whether a script on the object defines the name; an unknown name gives
    // false.
    EXPECT_FALSE(o->SendMessage("Nothing"));
}

}  // namespace
}  // namespace sp
