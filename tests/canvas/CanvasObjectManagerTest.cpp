/*
 * Tests the process-wide manager that registers canvas objects, keeps an ordered selection and
 * dispatches "select", "deselect" and "delete" events for it. The fixture empties the selection
 * before each test and logs each such event as "type:name", so tests check the order of
 * notifications as well as the final state. Every test shares one manager, so what a test leaves
 * registered or selected can reach the next.
 */
#include "canvas/CanvasObjectManager.h"
#include "canvas/CanvasObject.h"
#include "canvas/CanvasObjectEvent.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using canvas::CanvasObject;
using canvas::CanvasObjectEvent;
using canvas::CanvasObjectManager;

namespace {

// The manager is one for the whole process: each test starts from an empty
// selection and records what the manager reports while it runs.
class ManagerTest : public ::testing::Test {
  protected:
    // Emptying the selection before the listeners go on keeps the deselect events this causes out
    // of this test's log.
    void SetUp() override {
        manager->deselectAll();
        // One logging listener per event type, all owned by this fixture; TearDown names the same
        // owner to take them off.
        for (const char* type : {"select", "deselect", "delete"})
            manager->addEventListener(
                type, platform::listener<CanvasObjectEvent>(this, [this](CanvasObjectEvent& e) {
                    // A null object is logged as "null" through nameOf rather than dereferenced.
                    log.push_back(e.type() + ":" + nameOf(e.canvasObject()));
                }));
    }
    // Removal names the same owner, this, as SetUp did, with an empty function in place of the
    // logging one; the logging listeners capture this fixture, which is destroyed after the test.
    void TearDown() override {
        for (const char* type : {"select", "deselect", "delete"})
            manager->removeEventListener(
                type, platform::listener<CanvasObjectEvent>(this, [](CanvasObjectEvent&) {}));
    }

    // Creates a named object without registering it; tests call addObject themselves.
    std::shared_ptr<CanvasObject> object(const std::string& name) {
        auto o = CanvasObject::create();
        o->setName(name);
        return o;
    }
    static std::string nameOf(const std::shared_ptr<CanvasObject>& o) { return o ? o->name() : "null"; }

    std::shared_ptr<CanvasObjectManager> manager = CanvasObjectManager::getInstance();
    std::vector<std::string> log;
};

} // namespace

TEST_F(ManagerTest, IsOneInstanceForTheProcess) {
    // The type cannot be built by default, so getInstance is the way to a manager, and it returns
    // the one the fixture already holds.
    static_assert(!std::is_default_constructible_v<CanvasObjectManager>,
                  "the single instance is the only way to a manager");
    EXPECT_EQ(CanvasObjectManager::getInstance(), manager);
}

TEST_F(ManagerTest, SetSelectionSelectsNewObjectsThenDeselectsTheOthers) {
    auto a = object("a"), b = object("b"), c = object("c");
    for (const auto& o : {a, b, c})
        manager->addObject(o);
    // Both objects are new to the selection, so each gets a select event, in the order given.
    manager->setSelection({a, b});
    b->setEditing(true);
    // Only c is new, so only c is selected; a stays selected without an event, and b, left out, is
    // deselected after that, which also ends its edit mode.
    manager->setSelection({c, a});
    EXPECT_EQ(log, (std::vector<std::string>{"select:a", "select:b", "select:c", "deselect:b"}));
    EXPECT_FALSE(b->editing());
    // The selection keeps the order passed in, {c, a}.
    EXPECT_EQ(manager->selectedObjects(), (std::vector<std::shared_ptr<CanvasObject>>{c, a}));

    log.clear();
    manager->setSelection({});
    // Clearing reports a before c, the reverse of the selection order {c, a}.
    EXPECT_EQ(log, (std::vector<std::string>{"deselect:a", "deselect:c"}));
    EXPECT_FALSE(manager->areObjectsSelected());
}

TEST_F(ManagerTest, AnObjectSelectedOnItsOwnCountsButOnlySetSelectionDeselectsIt) {
    auto a = object("a");
    manager->addObject(a);
    // Selecting the object directly counts for areObjectsSelected but does not put it into
    // selectedObjects.
    a->setSelected(true);
    EXPECT_TRUE(manager->areObjectsSelected());
    EXPECT_TRUE(manager->selectedObjects().empty());
    // deselectAll leaves a selected; only setSelection({}) deselects it, with one deselect event.
    manager->deselectAll();
    EXPECT_TRUE(a->selected());
    manager->setSelection({});
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(log, (std::vector<std::string>{"deselect:a"}));
}

TEST_F(ManagerTest, SelectAllWithNothingRegisteredKeepsThePreviousSelection) {
    auto stray = object("stray"); // selected without being registered
    manager->setSelection({stray});
    // With no object registered, selectAll has nothing to select, and the unregistered object
    // stays the one selected entry.
    manager->selectAll();
    EXPECT_EQ(manager->selectedObjects().size(), 1u);
    manager->deselectAll();
    EXPECT_FALSE(stray->selected());
}

TEST_F(ManagerTest, DeleteSelectedReportsFromTheLastAndSkipsObjectsInEditMode) {
    auto a = object("a"), b = object("b"), c = object("c");
    for (const auto& o : {a, b, c})
        manager->addObject(o);
    manager->setSelection({a, b, c});
    // With a in edit mode, deleteSelected reports c, then b, from the end of the selection, and
    // skips a.
    a->setEditing(true);
    log.clear();
    manager->deleteSelected();
    // No listener removes anything here, so the second call reports the same two objects and all
    // three stay selected.
    manager->deleteSelected();
    EXPECT_EQ(log, (std::vector<std::string>{"delete:c", "delete:b", "delete:c", "delete:b"}));
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(manager->selectedObjects().size(), 3u);
    a->setEditing(false);
    manager->deselectAll();
}

TEST_F(ManagerTest, ListenersThatRemoveObjectsDuringAWalkDoNotDerailIt) {
    // The layer goes on a host's stage, so the objects added to it are on the stage too.
    platform::HeadlessHost host;
    auto layer = platform::Sprite::create();
    host.stage()->addChild(layer);
    std::vector<std::shared_ptr<CanvasObject>> all;
    for (const char* name : {"a", "b", "c", "d"}) {
        all.push_back(object(name));
        layer->addChild(all.back());
        manager->addObject(all.back());
    }
    // Like the canvas: removing an object from its layer on "deselect" and
    // "delete" unregisters it while the manager walks its lists.
    auto remover = [&](CanvasObjectEvent& e) {
        // Only an object still on the layer is removed, so removeChild is called on current
        // children only.
        if (layer->contains(e.canvasObject().get()))
            layer->removeChild(e.canvasObject());
    };
    // The lambda's own address is the owner, which lets removeEventListener below name the same
    // listener.
    manager->addEventListener("delete", platform::listener<CanvasObjectEvent>(&remover, remover));
    manager->selectAll();
    // Each delete event unregisters its object while deleteSelected walks the lists; all four are
    // still reached and both lists end empty.
    manager->deleteSelected();
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_TRUE(manager->selectedObjects().empty());
    EXPECT_TRUE(manager->objects().empty());
    manager->removeEventListener("delete", platform::listener<CanvasObjectEvent>(&remover, remover));

    for (const auto& o : all) {
        layer->addChild(o);
        manager->addObject(o);
    }
    // The same holds for deselectAll when each deselect event unregisters its object.
    manager->addEventListener("deselect", platform::listener<CanvasObjectEvent>(&remover, remover));
    manager->selectAll();
    manager->deselectAll();
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_TRUE(manager->objects().empty());
    manager->removeEventListener("deselect", platform::listener<CanvasObjectEvent>(&remover, remover));
}

TEST_F(ManagerTest, LeavingTheStageUnregistersOneEntryOfAnObjectAddedTwice) {
    platform::HeadlessHost host;
    auto a = object("a");
    host.stage()->addChild(a);
    manager->addObject(a);
    // Registering the same object twice keeps two entries.
    manager->addObject(a);
    EXPECT_EQ(manager->objects().size(), 2u);
    // Leaving the stage drops one entry; removeObject drops the other, and a null argument changes
    // nothing.
    host.stage()->removeChild(a);
    EXPECT_EQ(manager->objects().size(), 1u);
    manager->removeObject(a);
    manager->removeObject(nullptr);
    EXPECT_TRUE(manager->objects().empty());
}

TEST_F(ManagerTest, KeepsNoDroppedObjectAlive) {
    std::weak_ptr<CanvasObject> watch;
    {
        auto a = object("a");
        watch = a;
        manager->addObject(a);
        manager->setSelection({a});
    }
    // The object is destroyed once the test's own pointer goes, so the manager did not keep it
    // alive, and it is gone from both the registrations and the selection.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(manager->areObjectsSelected());
    EXPECT_TRUE(manager->objects().empty());
    EXPECT_TRUE(manager->selectedObjects().empty());
}

TEST_F(ManagerTest, ExitEditAllEndsEditModeOfEveryRegisteredObjectLastFirst) {
    auto a = object("a"), b = object("b");
    std::vector<std::string> exits;
    for (const auto& o : {a, b}) {
        manager->addObject(o);
        // Edit mode is entered before the listener goes on, so only exits reach it.
        o->setEditing(true);
        o->addEventListener("exitEdit",
                            platform::listener<CanvasObjectEvent>(&exits, [&](CanvasObjectEvent& e) {
                                exits.push_back(e.canvasObject()->name());
                            }));
    }
    EXPECT_TRUE(manager->areObjectsBeingEdited());
    // Edit mode ends for b before a, the reverse of registration, and no select, deselect or
    // delete event is dispatched.
    manager->exitEditAll();
    EXPECT_EQ(exits, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(manager->areObjectsBeingEdited());
    EXPECT_TRUE(log.empty());
}

TEST_F(ManagerTest, DeselectAllEndsEditModeOfTheSelection) {
    auto a = object("a"), b = object("b");
    for (const auto& o : {a, b})
        manager->addObject(o);
    manager->selectAll();
    // Only a is in edit mode; deselectAll ends that as well as deselecting both objects.
    a->setEditing(true);
    manager->deselectAll();
    EXPECT_FALSE(a->editing());
    EXPECT_FALSE(a->selected());
    EXPECT_FALSE(b->selected());
    EXPECT_FALSE(manager->areObjectsBeingEdited());
}

TEST(CanvasObject, EditEventsRunBeforeTheFlagChangesAndOnlyOnAChange) {
    auto o = CanvasObject::create();
    std::vector<std::string> seen;
    for (const char* type : {"enterEdit", "exitEdit"})
        o->addEventListener(type, platform::listener<CanvasObjectEvent>(&seen, [&](CanvasObjectEvent& e) {
                                seen.push_back(e.type() + (o->editing() ? "/on" : "/off"));
                                EXPECT_EQ(e.canvasObject(), o);
                                EXPECT_FALSE(e.bubbles());
                            }));
    // The first call matches the current state and the third repeats it, so neither dispatches;
    // the listener reads editing() during dispatch, so "enterEdit/off" and "exitEdit/on" show the
    // flag changes only after each event.
    o->setEditing(false);
    o->setEditing(true);
    o->setEditing(true);
    o->setEditing(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"enterEdit/off", "exitEdit/on"}));
}
