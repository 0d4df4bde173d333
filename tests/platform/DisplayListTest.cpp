/*
 * Exercises the display tree built from Sprite, Shape and Stage. The tests check the order of
 * structural events when a branch joins or leaves the stage and when a child is reparented,
 * child-index operations, and the errors raised on misuse. StructureLog turns every structural
 * event it sees into one string, so a test can compare the whole sequence against one expected
 * list. Later tests check that content versions move up the tree when something visible changes,
 * including through masks. They also check focus events, enter-frame broadcasts and a container's
 * report of whether it only gained children since a mark.
 */
#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Logs "event:currentTarget<-target" for the structural events of every node it watches.
struct StructureLog {
    // Entries in arrival order, shared across every node this log watches, so the interleaving
    // between nodes is part of what a test compares.
    std::vector<std::string> entries;

    // Uses this log as the listener key, so watching the same node a second time is a duplicate
    // and adds no further entries.
    void watch(const std::shared_ptr<DisplayObject>& node) {
        for (const char* type :
             {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED, Event::REMOVED_FROM_STAGE})
            node->addEventListener(type, listener(this, &StructureLog::record));
    }
    // currentTarget is the node whose listener runs and target is the node the event was sent to.
    // They differ only when an event bubbles up from a descendant, as in "removed:first<-child".
    void record(Event& event) {
        auto current = event.currentTargetAs<DisplayObject>();
        auto target = event.targetAs<DisplayObject>();
        entries.push_back(event.type() + ":" + current->name() + "<-" + target->name());
    }
};

// Names matter because record and getChildByName both read them back.
std::shared_ptr<Sprite> named(const std::string& name) {
    auto sprite = Sprite::create();
    sprite->setName(name);
    return sprite;
}

} // namespace

// Only the node being attached gets "added". Both nodes get "addedToStage", the parent before its
// descendant.
TEST(DisplayList, AddingABranchToTheStageTellsEveryNodeParentsFirst) {
    auto stage = Stage::create();
    auto branch = named("branch");
    auto child = named("child");
    branch->addChild(child);
    StructureLog log;
    log.watch(branch);
    log.watch(child);

    stage->addChild(branch);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"added:branch<-branch", "addedToStage:branch<-branch",
                                                     "addedToStage:child<-child"}));
    EXPECT_EQ(child->stage(), stage.get());
    // root is the ancestor directly under the stage, here branch, not the stage itself.
    EXPECT_EQ(child->root(), branch.get());
    stage->loaderInfo()->setBytes(10, 10);
    // A node on the stage reports the stage's loaderInfo object, not a copy of its own.
    EXPECT_EQ(child->loaderInfo(), stage->loaderInfo()) << "the movie's loading information";
    EXPECT_TRUE(child->willTrigger(Event::REMOVED)) << "its own listener";
    EXPECT_FALSE(child->willTrigger(Event::COMPLETE));
    // willTrigger also counts listeners on ancestors, while hasEventListener counts only the
    // node's own listeners. The key here is the log, and the lambda does nothing.
    stage->addEventListener(Event::COMPLETE, listener(&log, [](Event&) {}));
    EXPECT_TRUE(child->willTrigger(Event::COMPLETE)) << "an ancestor's listener";
    EXPECT_FALSE(child->hasEventListener(Event::COMPLETE));

    log.entries.clear();
    // Removal mirrors the add: "removed" goes only to branch, and "removedFromStage" goes to
    // branch, then child. Afterwards stage() and root() go back to null for the whole subtree.
    stage->removeChild(branch);
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"removed:branch<-branch", "removedFromStage:branch<-branch",
                                        "removedFromStage:child<-child"}));
    EXPECT_EQ(child->stage(), nullptr);
    EXPECT_EQ(child->root(), nullptr);
    EXPECT_EQ(branch->parent(), nullptr);
}

TEST(DisplayList, ReparentingRemovesFromTheOldParentFirstAndRemovedBubblesThroughIt) {
    auto stage = Stage::create();
    auto first = named("first");
    auto second = named("second");
    auto child = named("child");
    stage->addChild(first);
    stage->addChild(second);
    first->addChild(child);
    StructureLog log;
    log.watch(first);
    log.watch(child);

    // Adding a child that already has another parent removes it from that parent first. "removed"
    // reaches child and bubbles through first, and "removedFromStage" fires even though child is
    // back on the stage right after, under second.
    second->addChild(child);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed:child<-child", "removed:first<-child",
                                                     "removedFromStage:child<-child", "added:child<-child",
                                                     "addedToStage:child<-child"}));
    EXPECT_EQ(first->numChildren(), 0);
    EXPECT_EQ(second->getChildAt(0), child);
}

TEST(DisplayList, ReaddingToTheSameParentMovesToTheTopSilently) {
    auto parent = named("parent");
    auto a = named("a"), b = named("b"), c = named("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    StructureLog log;
    log.watch(a);
    // Re-adding an existing child moves it to the top without any event. The order goes from a, b,
    // c to b, c, a, so a sits at index 2.
    parent->addChild(a);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(parent->getChildIndex(a), 2);
    // Moving c to index 0 shifts the others up: b, c, a becomes c, b, a, which is why b is now at
    // index 1.
    parent->setChildIndex(c, 0);
    EXPECT_EQ(parent->getChildAt(0), c);
    EXPECT_EQ(parent->getChildAt(1), b);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByName("zz"), nullptr);
}

TEST(DisplayList, MisuseRaisesTheRuntimesErrors) {
    auto parent = named("parent");
    auto child = named("child");
    auto stranger = named("stranger");
    parent->addChild(child);
    auto stage = Stage::create();

    // A null child, the parent itself, an ancestor of the parent, and a stage are each rejected
    // with ArgumentError.
    EXPECT_THROW(parent->addChild(nullptr), ArgumentError);
    EXPECT_THROW(parent->addChild(parent), ArgumentError);
    EXPECT_THROW(child->addChild(parent), ArgumentError) << "an ancestor cannot become a child";
    EXPECT_THROW(parent->addChild(stage), ArgumentError);
    // With one child, addChildAt accepts only 0 or 1, so 2 and -1 are out of range. In the same
    // way, removeChildAt(1), getChildAt(-1) and setChildIndex(child, 1) fail, since index 0 is the
    // only existing slot.
    EXPECT_THROW(parent->addChildAt(stranger, 2), RangeError);
    EXPECT_THROW(parent->addChildAt(stranger, -1), RangeError);
    EXPECT_THROW(parent->removeChild(stranger), ArgumentError);
    EXPECT_THROW(parent->removeChildAt(1), RangeError);
    EXPECT_THROW(parent->getChildAt(-1), RangeError);
    EXPECT_THROW(parent->getChildIndex(stranger), ArgumentError);
    EXPECT_THROW(parent->setChildIndex(child, 1), RangeError);
    // Every failed call must leave both the parent's list and the stranger's parent untouched.
    EXPECT_EQ(parent->numChildren(), 1) << "failed calls change nothing";
    EXPECT_EQ(stranger->parent(), nullptr);
}

TEST(DisplayList, ListenerRemovingTheChildDuringItsRemovalIsSafe) {
    auto stage = Stage::create();
    auto holder = named("holder");
    auto child = named("child");
    stage->addChild(holder);
    holder->addChild(child);
    int calls = 0;
    // removeChild of a non-child throws ArgumentError, as the misuse test shows, so the listener
    // re-enters removal only while child still reports a parent. The test expects one call and no
    // throw.
    child->addEventListener(Event::REMOVED_FROM_STAGE, listener(&calls, [&](Event&) {
                                ++calls;
                                if (child->parent())
                                    holder->removeChild(child);
                            }));
    // The lambda captures the local pointer by reference and owns nothing. Once child is reset,
    // expiry shows that no registration or parent still holds the sprite.
    std::weak_ptr<Sprite> watch = child;
    holder->removeChildAt(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_EQ(child->parent(), nullptr);
    child.reset();
    EXPECT_TRUE(watch.expired()) << "the listener's capture of the child is the only thing left; no cycle";
}

TEST(DisplayList, ContentVersionChangesUpTheTreeWhenWhatShowsChanges) {
    auto root = named("root");
    auto middle = named("middle");
    auto shape = Shape::create();
    root->addChild(middle);
    middle->addChild(shape);

    // Each change must raise root's version through middle. For the changes made on middle itself
    // (a child added, a child removed, scrollRect), shape's own version must stay where it was.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"graphics", [&] { shape->graphics().beginFill(0); }},
        {"x", [&] { shape->setX(4); }},
        {"alpha", [&] { shape->setAlpha(0.5); }},
        {"visible", [&] { shape->setVisible(false); }},
        {"filters", [&] { shape->setFilters({}); }},
        {"child added", [&] { middle->addChild(Shape::create()); }},
        {"child removed", [&] { middle->removeChildAt(1); }},
        {"scrollRect", [&] { middle->setScrollRect(Rectangle(0, 0, 5, 5)); }},
        {"blendMode", [&] { shape->setBlendMode("multiply"); }},
    };
    for (const auto& [what, change] : changes) {
        // Both versions are read fresh before each change, so every row is checked against the
        // state the previous rows left.
        uint64_t before = root->contentVersion();
        uint64_t sibling = shape->contentVersion();
        change();
        EXPECT_NE(root->contentVersion(), before) << what;
        if (std::string(what).starts_with("child") || std::string(what) == "scrollRect") {
            EXPECT_EQ(shape->contentVersion(), sibling) << what << " leaves the unchanged child alone";
        }
    }
    uint64_t settled = root->contentVersion();
    // The "x" row already set x to 4, so setting it to 4 again must leave root's version
    // unchanged.
    shape->setX(4); // no change
    EXPECT_EQ(root->contentVersion(), settled);
}

TEST(DisplayList, ChangingAMaskChangesWhatItMasksWhereverTheMaskSits) {
    // Beside its object, inside it, or around it (an object masked by its own
    // parent): a change reaches the masked object and the marking ends.
    struct Case {
        const char* where;
        std::function<void(const std::shared_ptr<Sprite>&, const std::shared_ptr<Sprite>&,
                           const std::shared_ptr<Sprite>&)>
            place; // (holder, masked, mask)
    };
    // In "around", mask is masked's parent, so masked ends up masked by its own parent.
    const Case cases[] = {
        {"beside",
         [](auto& holder, auto& masked, auto& mask) {
             holder->addChild(masked);
             holder->addChild(mask);
         }},
        {"inside",
         [](auto& holder, auto& masked, auto& mask) {
             holder->addChild(masked);
             masked->addChild(mask);
         }},
        {"around",
         [](auto& holder, auto& masked, auto& mask) {
             holder->addChild(mask);
             mask->addChild(masked);
         }},
    };
    for (const Case& c : cases) {
        auto holder = named("holder");
        auto masked = named("masked");
        auto mask = named("mask");
        c.place(holder, masked, mask);
        masked->setMask(mask);
        uint64_t before = masked->contentVersion();
        // Drawing into the mask must change the masked object's version in all three placements,
        // not only when they are siblings.
        mask->graphics().beginFill(0xFF0000);
        mask->graphics().drawRect(0, 0, 4, 4);
        EXPECT_NE(masked->contentVersion(), before) << c.where;
        auto target = platform::BitmapData::create(8, 8);
        // Drawing holder into an 8 by 8 bitmap must return for every placement, including the one
        // where the mask contains the object it masks.
        target->draw(*holder);
        masked->setMask(nullptr); // "around" holds its own parent: let it go
    }
}

TEST(DisplayList, FocusChangeSendsFocusOutThenFocusIn) {
    auto stage = Stage::create();
    auto a = named("a"), b = named("b");
    stage->addChild(a);
    stage->addChild(b);
    std::vector<std::string> log;
    // The static_cast relies on this lambda being registered only for FOCUS_IN and FOCUS_OUT.
    // "null" stands for a change with no other object involved.
    auto record = [&log](Event& e) {
        auto& focus = static_cast<FocusEvent&>(e);
        auto related = std::dynamic_pointer_cast<DisplayObject>(focus.relatedObject());
        log.push_back(e.type() + ":" + e.targetAs<DisplayObject>()->name() + ":" +
                      (related ? related->name() : "null"));
    };
    for (auto node : {a, b}) {
        node->addEventListener(FocusEvent::FOCUS_IN, listener(&log, record));
        node->addEventListener(FocusEvent::FOCUS_OUT, listener(&log, record));
    }
    // relatedObject is the other side of each change: for focusOut the object gaining focus, and
    // for focusIn the object losing it.
    stage->setFocus(a);
    stage->setFocus(b);
    stage->setFocus(nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"focusIn:a:null", "focusOut:a:b", "focusIn:b:a", "focusOut:b:null"}));

    // A field that ends its editing on focusOut takes the focus away from everyone.
    log.clear();
    stage->setFocus(a);
    // This listener clears the focus while the change from a to b is in progress. The expected log
    // shows that b then never gets focusIn and that focus ends up null.
    a->addEventListener(FocusEvent::FOCUS_OUT,
                        listener(stage.get(), [&stage](Event&) { stage->setFocus(nullptr); }));
    stage->setFocus(b);
    EXPECT_EQ(log, (std::vector<std::string>{"focusIn:a:null", "focusOut:a:b"}));
    EXPECT_EQ(stage->focus(), nullptr);

    stage->setFocus(a);
    // Removing the focused object from the stage must also clear the stage's focus.
    stage->removeChild(a);
    EXPECT_EQ(stage->focus(), nullptr) << "an object that left the stage has no focus";
}

TEST(DisplayList, EnterFrameReachesEveryListenerOnceEvenThoseOffTheStage) {
    auto onStage = named("on");
    auto offStage = named("off");
    auto stage = Stage::create();
    stage->addChild(onStage);
    std::vector<std::string> log;
    // Declared before tick so that tick can call it, and assigned after tick so that it can name
    // tick.
    std::function<void(Event&)> rearm;
    auto tick = listener(&log, [&](Event& e) {
        log.push_back(e.targetAs<DisplayObject>()->name());
        rearm(e);
    });
    // Like a widget's repaint: the tick removes itself and the repaint registers again.
    rearm = [&](Event& e) {
        auto target = e.targetAs<DisplayObject>();
        target->removeEventListener(Event::ENTER_FRAME, tick);
        target->addEventListener(Event::ENTER_FRAME, tick);
    };
    offStage->addEventListener(Event::ENTER_FRAME, tick);
    onStage->addEventListener(Event::ENTER_FRAME, tick);
    // broadcastEnterFrame is static and reaches offStage, which was never added to any stage.
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"off", "on"}));
    // Once its last owner is gone, offStage must drop out of the next broadcast.
    offStage.reset();
    log.clear();
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"on"}));
    onStage->removeEventListener(Event::ENTER_FRAME, tick);
}

TEST(DisplayList, AContainerTellsWhenItOnlyGainedChildrenSinceAMark) {
    // Each call makes a new 4 by 4 filled shape.
    auto shape = [] {
        auto s = Shape::create();
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawRect(0, 0, 4, 4);
        return s;
    };
    // change receives the marked container and nested, a sprite inside its first child. onlyAdded
    // is the expected result of onlyAddedSince.
    struct Case {
        const char* name;
        std::function<void(Sprite& mask, Sprite& nested)> change;
        bool onlyAdded;
    };
    // Before the mark, the container holds indices 0 and 1, so index 5 in "one far down moved" is
    // a newly added child. Moving it still gives false, while moving the last of the 100 new
    // children gives true.
    const Case cases[] = {
        {"nothing", [](Sprite&, Sprite&) {}, true},
        {"a child added on top", [&](Sprite& m, Sprite&) { m.addChild(shape()); }, true},
        {"added, then moved and drawn on",
         [&](Sprite& m, Sprite&) {
             auto s = shape();
             m.addChild(s);
             s->setX(3);
             s->graphics().drawRect(1, 1, 2, 2);
         },
         true},
        {"many added, the last moved",
         [&](Sprite& m, Sprite&) {
             for (int i = 0; i < 100; ++i)
                 m.addChild(shape());
             m.getChildAt(m.numChildren() - 1)->setY(2);
         },
         true},
        {"many added, one far down moved",
         [&](Sprite& m, Sprite&) {
             for (int i = 0; i < 100; ++i)
                 m.addChild(shape());
             m.getChildAt(5)->setY(2);
         },
         false},
        {"an old child moved", [](Sprite& m, Sprite&) { m.getChildAt(0)->setX(1); }, false},
        {"deep inside an old child", [](Sprite&, Sprite& n) { n.graphics().beginFill(0); }, false},
        {"a child taken off", [](Sprite& m, Sprite&) { m.removeChildAt(0); }, false},
        {"a child put below", [&](Sprite& m, Sprite&) { m.addChildAt(shape(), 0); }, false},
        {"children swapped", [](Sprite& m, Sprite&) { m.setChildIndex(m.getChildAt(0), 1); }, false},
        {"its own drawing", [](Sprite& m, Sprite&) { m.graphics().beginFill(0); }, false},
        {"its own drawing, then a child added",
         [&](Sprite& m, Sprite&) {
             m.graphics().beginFill(0);
             m.addChild(shape());
         },
         false},
    };
    for (const Case& c : cases) {
        auto mask = Sprite::create();
        auto nested = Sprite::create();
        auto holder = Sprite::create();
        holder->addChild(nested);
        mask->addChild(holder);
        mask->addChild(shape());
        // The mark is taken after the setup, so only what change does counts.
        auto mark = mask->markChildren();
        c.change(*mask, *nested);
        EXPECT_EQ(mask->onlyAddedSince(mark), c.onlyAdded) << c.name;
    }
}
