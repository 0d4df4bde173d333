/*
 * Tests EventDispatcher directly and on a display tree. The themes are capture, target and bubble
 * phases, propagation stopping, priority and registration order with duplicates ignored, and
 * listeners changed during a dispatch. Further tests cover redispatching a delivered event,
 * listener lifetime, typed listeners, and listener identity by key. Recorder writes one string per
 * call holding its label, the current node's name and the phase number. Tree builds a stage,
 * outer, inner and leaf chain, each node named after its member.
 */
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Records which listener saw which event, in which phase, at which node.
struct Recorder : std::enable_shared_from_this<Recorder> {
    std::vector<std::string> log;
    std::string label;

    // Writes "?" when the current target is a plain dispatcher, not a display object.
    void onEvent(Event& event) {
        auto node = event.currentTarget();
        auto* object = dynamic_cast<DisplayObject*>(node.get());
        log.push_back(label + ":" + (object ? object->name() : std::string("?")) + ":" +
                      std::to_string(event.eventPhase()));
    }
    // Takes the MouseEvent type itself, so it can only accept mouse events.
    void onMouse(const std::shared_ptr<MouseEvent>& event) {
        log.push_back(label + ":mouse:" + event->type());
    }
};

struct Tree {
    std::shared_ptr<Stage> stage = Stage::create();
    std::shared_ptr<Sprite> outer = Sprite::create();
    std::shared_ptr<Sprite> inner = Sprite::create();
    std::shared_ptr<Sprite> leaf = Sprite::create();

    // The members are already created in declaration order. The constructor names them and nests
    // each one in the previous.
    Tree() {
        stage->setName("stage");
        outer->setName("outer");
        inner->setName("inner");
        leaf->setName("leaf");
        stage->addChild(outer);
        outer->addChild(inner);
        inner->addChild(leaf);
    }
};

} // namespace

TEST(EventDispatch, RunsCaptureTargetAndBubblePhasesInOrder) {
    Tree tree;
    auto recorder = std::make_shared<Recorder>();
    recorder->label = "r";
    // The same listener is registered once per phase on each node. Registrations in different
    // phases are not duplicates.
    auto l = listener(recorder.get(), &Recorder::onEvent);
    for (auto node :
         std::vector<std::shared_ptr<DisplayObject>>{tree.stage, tree.outer, tree.inner, tree.leaf}) {
        node->addEventListener("ping", l, true);
        node->addEventListener("ping", l, false);
    }
    // Phases read 1 for capture, 2 at the target and 3 for bubbling. Leaf holds both registrations
    // but is expected to log only one target-phase entry.
    tree.leaf->dispatchEvent(Event::create("ping", true));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"r:stage:1", "r:outer:1", "r:inner:1", "r:leaf:2",
                                                       "r:inner:3", "r:outer:3", "r:stage:3"}));

    recorder->log.clear();
    tree.leaf->dispatchEvent(Event::create("ping", false));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"r:stage:1", "r:outer:1", "r:inner:1", "r:leaf:2"}))
        << "a non-bubbling event still passes the capture phase";
}

TEST(EventDispatch, StopPropagationFinishesTheNodeButStopImmediatelyDoesNot) {
    struct Case {
        bool immediate;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{false, {"first", "second"}}, Case{true, {"first"}}}) {
        Tree tree;
        std::vector<std::string> log;
        // stopPropagation lets the rest of the current node's listeners run but keeps the event
        // from inner. stopImmediatePropagation also skips "second".
        tree.leaf->addEventListener("ping", listener(&log, [&log, &c](Event& e) {
                                        log.push_back("first");
                                        c.immediate ? e.stopImmediatePropagation() : e.stopPropagation();
                                    }));
        // A key of its own. Keyed by &log like the first listener, this registration would be a
        // duplicate and be ignored.
        int key = 0;
        tree.leaf->addEventListener("ping", listener(&key, [&log](Event&) { log.push_back("second"); }));
        tree.inner->addEventListener("ping", listener(&log, [&log](Event&) { log.push_back("parent"); }));
        tree.leaf->dispatchEvent(Event::create("ping", true));
        EXPECT_EQ(log, c.expected) << "immediate=" << c.immediate;
    }
}

TEST(EventDispatch, CaptureListenerStopsTheEventBeforeTheTarget) {
    Tree tree;
    std::vector<std::string> log;
    // The third argument registers for the capture phase. Stopping there means the target leaf
    // never sees the event.
    tree.inner->addEventListener("enterEdit",
                                 listener(&log,
                                          [&log](Event& e) {
                                              log.push_back("inner capture");
                                              e.stopPropagation();
                                          }),
                                 true);
    tree.leaf->addEventListener("enterEdit", listener(&log, [&log](Event&) { log.push_back("leaf"); }));
    tree.leaf->dispatchEvent(Event::create("enterEdit"));
    EXPECT_EQ(log, (std::vector<std::string>{"inner capture"}));
}

TEST(EventDispatch, PriorityThenRegistrationOrderAndDuplicatesIgnored) {
    auto dispatcher = EventDispatcher::create();
    std::vector<std::string> log;
    struct Named {
        std::vector<std::string>* log;
        std::string name;
        void on(Event&) { log->push_back(name); }
    };
    Named a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"};
    dispatcher->addEventListener("x", listener(&a, &Named::on));
    dispatcher->addEventListener("x", listener(&b, &Named::on), false, 5);
    dispatcher->addEventListener("x", listener(&c, &Named::on));
    dispatcher->addEventListener("x", listener(&d, &Named::on), false, 5);
    dispatcher->addEventListener("x", listener(&a, &Named::on), false, 10); // same listener: ignored
    dispatcher->addEventListener("x", listener(&a, &Named::on), true);      // other phase: separate
    dispatcher->dispatchEvent(Event::create("x"));
    // Priority 5 runs before 0, and equal priorities run in registration order. a's capture
    // registration adds nothing when the dispatcher is itself the target.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "a", "c"}));

    log.clear();
    dispatcher->removeEventListener("x", listener(&b, &Named::on), true); // wrong phase: nothing
    dispatcher->removeEventListener("x", listener(&c, &Named::on));
    dispatcher->dispatchEvent(Event::create("x"));
    // The previous dispatch left the "b", "d", "a" entries in place.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "a"}));
    dispatcher->removeEventListener("x", listener(&a, &Named::on), true);
    dispatcher->removeEventListener("x", listener(&a, &Named::on));
    dispatcher->removeEventListener("x", listener(&b, &Named::on));
    dispatcher->removeEventListener("x", listener(&d, &Named::on));
    EXPECT_FALSE(dispatcher->hasEventListener("x"));
}

TEST(EventDispatch, ListenersChangedDuringDispatchWaitForTheNextOne) {
    auto dispatcher = EventDispatcher::create();
    std::vector<std::string> log;
    int lateKey = 0, victimKey = 0;
    auto late = listener(&lateKey, [&log](Event&) { log.push_back("late"); });
    auto victim = listener(&victimKey, [&log](Event&) { log.push_back("victim"); });
    // The changes take effect only from the next dispatch. The dispatch in progress still runs
    // victim and skips late. On the second dispatch, adding late again is a duplicate, so late
    // runs once.
    dispatcher->addEventListener("x", listener(&log, [&](Event&) {
                                     log.push_back("first");
                                     dispatcher->addEventListener("x", late);
                                     dispatcher->removeEventListener("x", victim);
                                 }));
    dispatcher->addEventListener("x", victim);
    dispatcher->dispatchEvent(Event::create("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "victim"}));
    log.clear();
    dispatcher->dispatchEvent(Event::create("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(EventDispatch, RedispatchingADeliveredEventDeliversACopyWithTheNewTarget) {
    Tree tree;
    std::shared_ptr<Event> received;
    std::shared_ptr<Event> forwarded;
    // The listener stops the event at inner and sends the very same object on from outer.
    tree.inner->addEventListener(Event::CHANGE, listener(&received, [&](Event& e) {
                                     e.stopImmediatePropagation();
                                     received = e.shared_from_this();
                                     tree.outer->dispatchEvent(received);
                                 }));
    tree.outer->addEventListener(Event::CHANGE,
                                 listener(&forwarded, [&](Event& e) { forwarded = e.shared_from_this(); }));
    auto original = Event::create(Event::CHANGE, true, false);
    tree.inner->dispatchEvent(original);
    ASSERT_TRUE(forwarded);
    // The forwarded event is a different object with the same type and bubbling and the new
    // target. The original keeps inner as its target.
    EXPECT_NE(forwarded, original);
    EXPECT_EQ(forwarded->type(), Event::CHANGE);
    EXPECT_TRUE(forwarded->bubbles());
    EXPECT_EQ(forwarded->target(), tree.outer);
    EXPECT_EQ(original->target(), tree.inner) << "the first delivery keeps its own state";
}

TEST(EventDispatch, RegistrationDoesNotKeepItsObjectAliveAndDeadOnesAreSkipped) {
    auto dispatcher = EventDispatcher::create();
    auto recorder = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> watch = recorder;
    // Both registrations hold recorder.get(), a raw pointer. After the reset, neither "x",
    // registered with the trailing true, nor "y" is reported, and dispatching "x" must not throw.
    dispatcher->addEventListener("x", listener(recorder.get(), &Recorder::onEvent), false, 0, true);
    dispatcher->addEventListener("y", listener(recorder.get(), &Recorder::onEvent));
    EXPECT_TRUE(dispatcher->hasEventListener("x"));
    recorder.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(dispatcher->hasEventListener("x"));
    EXPECT_FALSE(dispatcher->hasEventListener("y"));
    EXPECT_NO_THROW(dispatcher->dispatchEvent(Event::create("x")));
}

TEST(EventDispatch, TypedListenerGetsItsClassAndRejectsAnotherOne) {
    auto dispatcher = EventDispatcher::create();
    auto recorder = std::make_shared<Recorder>();
    recorder->label = "r";
    dispatcher->addEventListener(MouseEvent::CLICK, listener(recorder.get(), &Recorder::onMouse));
    dispatcher->dispatchEvent(MouseEvent::create(MouseEvent::CLICK));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"r:mouse:click"}));
    // A plain Event carrying the click type cannot be handed to a MouseEvent listener, and
    // dispatch raises ArgumentError.
    EXPECT_THROW(dispatcher->dispatchEvent(Event::create(MouseEvent::CLICK)), ArgumentError);

    double shiftSeen = 0;
    // Registered twice with the same key. The second registration is a duplicate, so the lambda
    // runs once.
    auto typedLambda = listener<MouseEvent>(&shiftSeen, [&](MouseEvent& e) { shiftSeen = e.shiftKey(); });
    dispatcher->addEventListener(MouseEvent::MOUSE_UP, typedLambda);
    dispatcher->addEventListener(MouseEvent::MOUSE_UP, typedLambda);
    dispatcher->dispatchEvent(
        MouseEvent::create(MouseEvent::MOUSE_UP, true, false, 0, 0, nullptr, false, false, true));
    EXPECT_EQ(shiftSeen, 1);
    // A different lambda with the same key &shiftSeen removes the registration, because only the
    // key identifies a listener.
    dispatcher->removeEventListener(MouseEvent::MOUSE_UP,
                                    listener<MouseEvent>(&shiftSeen, [](MouseEvent&) {}));
    EXPECT_FALSE(dispatcher->hasEventListener(MouseEvent::MOUSE_UP)) << "the key is the identity";
    EXPECT_THROW(dispatcher->dispatchEvent(nullptr), ArgumentError);
}

TEST(EventDispatch, ListenerIdentityDoesNotDependOnWhenItWasMade) {
    // An object that registers before it is shared-owned and removes itself in its
    // destructor, when it no longer is: the three listeners are one and the same.
    struct SelfWiring : std::enable_shared_from_this<SelfWiring> {
        std::shared_ptr<EventDispatcher> source;
        int calls = 0;
        // Registers while make_shared is still constructing the object, before any shared owner
        // exists.
        explicit SelfWiring(std::shared_ptr<EventDispatcher> s) : source(std::move(s)) {
            source->addEventListener("x", listener(this, &SelfWiring::on));
        }
        // Runs after the last shared owner is gone, and must still match the earlier
        // registrations.
        ~SelfWiring() { source->removeEventListener("x", listener(this, &SelfWiring::on)); }
        void on(Event&) { ++calls; }
    };
    auto source = EventDispatcher::create();
    auto wired = std::make_shared<SelfWiring>(source);
    // Same object and method as the constructor's registration, so nothing is added, and one
    // dispatch counts one call.
    source->addEventListener("x", listener(wired.get(), &SelfWiring::on)); // a duplicate
    source->dispatchEvent(Event::create("x"));
    EXPECT_EQ(wired->calls, 1);
    wired.reset();
    EXPECT_FALSE(source->hasEventListener("x"));
    EXPECT_NO_THROW(source->dispatchEvent(Event::create("x")));
}
