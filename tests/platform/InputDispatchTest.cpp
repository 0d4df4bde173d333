/*
 * Drives a headless host with pointer, key and text input and records which display objects
 * receive which events, and in what order. The box helper builds named filled sprites. EventLog
 * attaches listeners that note each event's type and receiving object, plus the stage and local
 * coordinates of mouse events. Each test builds a small display list on the host's stage and feeds
 * input through the host, sometimes stepping frames. It then compares the log, the focus, the
 * pointer target or the hand cursor state. The fixture names the stage "stage" so that events
 * bubbling to it show up in the log under that name.
 */
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TextInputTarget.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// A named sprite with a filled rectangle, in its parent's coordinates.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto sprite = Sprite::create();
    sprite->setName(name);
    sprite->graphics().beginFill(0x3366CC);
    sprite->graphics().drawRect(0, 0, w, h);
    sprite->graphics().endFill();
    sprite->setX(x);
    sprite->setY(y);
    return sprite;
}

// Records "type name" for every event of the watched types, as each object
// receives it (at target or bubbling), plus the mouse event's coordinates.
struct EventLog {
    std::vector<std::string> entries;
    std::vector<MouseEvent*> mouse;
    std::vector<Point> stagePoints;
    std::vector<Point> localPoints;

    void watch(const std::shared_ptr<DisplayObject>& object, std::initializer_list<const char*> types) {
        for (const char* type : types) {
            // An entry is written each time the listener runs on this object, so one bubbling
            // event gives one entry per watched object on its path. The lambda captures a raw
            // pointer, so the closure does not keep the watched object alive.
            object->addEventListener(type, listener(this, [this, object = object.get()](Event& e) {
                                         entries.push_back(e.type() + " " + object->name());
                                         if (auto* m = dynamic_cast<MouseEvent*>(&e)) {
                                             stagePoints.push_back({m->stageX(), m->stageY()});
                                             localPoints.push_back({m->localX(), m->localY()});
                                         }
                                     }));
        }
    }
    void clear() {
        entries.clear();
        stagePoints.clear();
        localPoints.clear();
    }
};

class InputDispatch : public ::testing::Test {
  protected:
    // Without this name, entries logged for the stage would have no readable receiver name.
    void SetUp() override { host.stage()->setName("stage"); }
    HeadlessHost host;
    EventLog log;
};

using Entries = std::vector<std::string>;

} // namespace

TEST_F(InputDispatch, ClickNeedsPressAndReleaseOnTheSameObject) {
    auto a = box("a", 0, 0, 100, 100);
    auto b = box("b", 200, 0, 100, 100);
    host.stage()->addChild(a);
    host.stage()->addChild(b);
    for (const auto& o : {a, b}) {
        log.watch(o, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});
    }

    host.click(50, 50);
    EXPECT_EQ(log.entries, (Entries{"mouseDown a", "mouseUp a", "click a"}));

    // Pressed on a, released on b: each gets its half, nobody gets a click.
    log.clear();
    // Only down, up and click are watched here, so the move in between adds no entry.
    host.pointerDown(50, 50);
    host.pointerMove(120, 50);
    host.pointerUp(250, 50);
    EXPECT_EQ(log.entries, (Entries{"mouseDown a", "mouseUp b"}));

    // Leaving and coming back before the release is still a click.
    log.clear();
    // The release lands back on a at (60, 60), so the click is still sent even though the pointer
    // left a in between.
    host.pointerDown(50, 50);
    host.pointerMove(250, 50);
    host.pointerUp(60, 60);
    EXPECT_EQ(log.entries, (Entries{"mouseDown a", "mouseUp a", "click a"}));
}

TEST_F(InputDispatch, MouseEventsCarryStageAndLocalCoordinatesAndModifiers) {
    auto parent = box("parent", 100, 50, 200, 200);
    auto child = box("child", 10, 20, 50, 50);
    parent->addChild(child);
    host.stage()->addChild(parent);
    bool shift = false;
    bool ctrl = false;
    bool buttonDown = false;
    child->addEventListener(MouseEvent::MOUSE_DOWN, listener(this, [&](Event& event) {
                                auto& e = static_cast<MouseEvent&>(event);
                                shift = e.shiftKey();
                                ctrl = e.ctrlKey();
                                buttonDown = e.buttonDown();
                            }));
    log.watch(child, {MouseEvent::MOUSE_DOWN});
    host.setModifiers({true, true, false});
    // Child sits at stage origin (110, 70), from parent (100, 50) plus child (10, 20), so the
    // press at (125, 80) is local (15, 10). The first two modifier flags come back as shiftKey and
    // ctrlKey, and buttonDown is true during the press.
    host.pointerDown(125, 80);
    ASSERT_EQ(log.entries, (Entries{"mouseDown child"}));
    EXPECT_EQ(log.stagePoints[0], Point(125, 80));
    EXPECT_EQ(log.localPoints[0], Point(15, 10));
    EXPECT_TRUE(shift);
    EXPECT_TRUE(ctrl);
    EXPECT_TRUE(buttonDown);
}

TEST_F(InputDispatch, APointerLeavingTheWindowDuringAPressStillGetsMovesAndTheRelease) {
    auto canvas = box("canvas", 0, 0, 320, 480);
    host.stage()->addChild(canvas);
    log.watch(host.stage(), {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP,
                             MouseEvent::ROLL_OUT, MouseEvent::MOUSE_OUT});
    host.pointerDown(300, 400);
    log.clear();
    // While the press is held, leaving the window starts no rollOut or mouseOut of its own.
    host.pointerLeave(); // the host keeps the pointer captured: nothing leaves
    host.pointerMove(350, 500);
    host.pointerMove(-40, 520);
    // Moving to (350, 500) leaves canvas, whose bottom-right corner is (320, 480). Two explicit
    // moves plus the move sent before the release give the three mouseMove entries. Stage
    // coordinates are not clamped to the window, so the release reports (-40, 530).
    host.pointerUp(-40, 530);
    // The release elsewhere is reached with a move first.
    EXPECT_EQ(log.entries, (Entries{"mouseOut stage", "mouseMove stage", "mouseMove stage", "mouseMove stage",
                                    "mouseUp stage"}));
    EXPECT_EQ(log.stagePoints.back(), Point(-40, 530));
    // After the release the input state no longer counts the button as held.
    EXPECT_FALSE(host.loop().input().isPressed());
}

TEST_F(InputDispatch, RollOverAndRollOutFollowTheChainUnderThePointer) {
    // outer holds inner1 and inner2 side by side; other lies apart.
    auto outer = box("outer", 0, 0, 200, 100);
    auto inner1 = box("inner1", 0, 0, 50, 50);
    auto inner2 = box("inner2", 100, 0, 50, 50);
    auto other = box("other", 0, 300, 50, 50);
    outer->addChild(inner1);
    outer->addChild(inner2);
    host.stage()->addChild(outer);
    host.stage()->addChild(other);
    for (const auto& o : std::vector<std::shared_ptr<Sprite>>{outer, inner1, inner2, other}) {
        log.watch(o, {MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT});
    }

    struct Step {
        Point to;
        Entries expected;
    } steps[] = {
        {{10, 10}, {"rollOver outer", "rollOver inner1"}},
        {{20, 20}, {}},                                     // within inner1: nothing
        {{120, 10}, {"rollOut inner1", "rollOver inner2"}}, // outer stays rolled over
        {{180, 80}, {"rollOut inner2"}},                    // outer's own fill
        {{10, 310}, {"rollOut outer", "rollOver other"}},
        {{300, 300}, {"rollOut other"}}, // bare stage
    };
    for (const auto& step : steps) {
        log.clear();
        host.pointerMove(step.to.x, step.to.y);
        // Moving within one object sends nothing, moving between siblings sends rollOut and
        // rollOver only for them, and outer stays rolled over as long as the pointer is on it or
        // any child.
        EXPECT_EQ(log.entries, step.expected) << step.to.x << "," << step.to.y;
    }

    // Leaving the window without a press rolls out of everything.
    host.pointerMove(10, 10);
    log.clear();
    host.pointerLeave();
    // Rolls out of the deepest object first, then its ancestors.
    EXPECT_EQ(log.entries, (Entries{"rollOut inner1", "rollOut outer"}));
}

TEST_F(InputDispatch, OverAndOutBubbleAndAnObjectAppearingUnderARestingPointerGetsOver) {
    auto a = box("a", 0, 0, 100, 100);
    host.stage()->addChild(a);
    log.watch(host.stage(), {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER});
    host.pointerMove(50, 50);
    // a's mouseOver bubbles to the stage, but a's rollOver does not, so the stage logs only the
    // bubbled event.
    EXPECT_EQ(log.entries, (Entries{"mouseOver stage"})); // bubbled from a; rolls do not bubble

    log.clear();
    auto cover = box("cover", 0, 0, 100, 100);
    host.stage()->addChild(cover);
    log.watch(cover, {MouseEvent::MOUSE_OVER, MouseEvent::ROLL_OVER});
    // Nothing moved, yet the frame step checks the resting pointer again. The new cover is now on
    // top, so a's mouseOut bubbles to the stage, then cover gets rollOver and a bubbling
    // mouseOver.
    host.step();
    EXPECT_EQ(log.entries,
              (Entries{"mouseOut stage", "rollOver cover", "mouseOver cover", "mouseOver stage"}));
}

TEST_F(InputDispatch, DoubleClickOnlyOnObjectsThatEnableItAndOnlyWhenQuick) {
    auto plain = box("plain", 0, 0, 100, 100);
    auto enabled = box("enabled", 200, 0, 100, 100);
    enabled->setDoubleClickEnabled(true);
    host.stage()->addChild(plain);
    host.stage()->addChild(enabled);
    for (const auto& o : {plain, enabled}) {
        log.watch(o, {MouseEvent::CLICK, MouseEvent::DOUBLE_CLICK});
    }

    host.click(50, 50);
    host.click(50, 50);
    // plain has double click disabled, so two quick clicks are just two clicks.
    EXPECT_EQ(log.entries, (Entries{"click plain", "click plain"}));

    log.clear();
    host.click(250, 50);
    host.click(250, 50);
    host.click(250, 50); // a third click starts a new pair
    // The double click uses up the pair, so the third click must wait for a fourth to make another
    // double click.
    EXPECT_EQ(log.entries, (Entries{"click enabled", "doubleClick enabled", "click enabled"}));

    // Too slow: 13 frames at 25 fps are 520 ms.
    host.step(13);
    // The step before this clear lets time pass after the third click, so it cannot pair with the
    // next one.
    log.clear();
    host.click(250, 50);
    host.step(13);
    host.click(250, 50);
    EXPECT_EQ(log.entries, (Entries{"click enabled", "click enabled"}));

    // Two clicks on different objects are no double click.
    plain->setDoubleClickEnabled(true);
    log.clear();
    // Time passes again so the earlier clicks cannot pair with these; the two clicks hit different
    // objects, so neither is a double click.
    host.step(13);
    host.click(50, 50);
    host.click(250, 50);
    EXPECT_EQ(log.entries, (Entries{"click plain", "click enabled"}));
}

TEST_F(InputDispatch, TargetsRespectMouseEnabledMouseChildrenVisibilityAndMasks) {
    // A button made like the widgets' push button: its face does not take the
    // mouse, so the button itself gets the press.
    auto button = Sprite::create();
    button->setName("button");
    auto face = box("face", 0, 0, 100, 40);
    face->setMouseEnabled(false);
    button->addChild(face);
    host.stage()->addChild(button);

    // A group whose children do not take the mouse on their own.
    auto group = Sprite::create();
    group->setName("group");
    group->setY(100);
    group->addChild(box("member", 0, 0, 100, 40));
    group->setMouseChildren(false);
    host.stage()->addChild(group);

    // A hidden sprite over a visible one.
    auto under = box("under", 0, 200, 100, 40);
    auto hidden = box("hidden", 0, 200, 100, 40);
    hidden->setVisible(false);
    host.stage()->addChild(under);
    host.stage()->addChild(hidden);

    // A masked sprite: only its left half shows and takes the mouse.
    auto masked = box("masked", 0, 300, 100, 40);
    auto maskShape = Shape::create();
    maskShape->graphics().beginFill(0);
    // The mask shape is drawn in stage coordinates over x 0..50, y 300..340, which covers the left
    // half of masked.
    maskShape->graphics().drawRect(0, 300, 50, 40);
    host.stage()->addChild(maskShape);
    host.stage()->addChild(masked);
    masked->setMask(maskShape);

    // A sprite whose scrollRect shows only 30 x 30 of its content.
    auto scrolled = box("scrolled", 200, 0, 100, 100);
    scrolled->setScrollRect(Rectangle(0, 0, 30, 30));
    host.stage()->addChild(scrolled);

    struct Case {
        Point at;
        const char* expected;
    } cases[] = {
        {{10, 10}, "button"}, {{10, 110}, "group"},    {{10, 210}, "under"}, {{10, 310}, "masked"},
        {{80, 310}, "stage"}, {{210, 10}, "scrolled"}, {{250, 50}, "stage"}, {{10, 460}, "stage"},
    };
    // Each point expects the deepest object that takes the pointer there. Points outside a mask,
    // outside a scrollRect or over nothing resolve to the stage itself.
    for (const auto& c : cases) {
        EXPECT_EQ(host.loop().input().targetAt(c.at)->name(), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(InputDispatch, TimelineItemsUnderAClippingLayerTakeThePointerOnlyInsideIt) {
    // As a timeline places them: a clipping layer at depth 1 masking depths 2..3,
    // its items, then an item at depth 5 and one added by code, both unmasked.
    auto clip = Sprite::create();
    host.stage()->addChild(clip);
    auto clipper = box("clipper", 0, 0, 50, 100);
    // A clip depth of 3 makes clipper mask the children at depths 2 and 3. Its 50-point width is
    // why (80, 10) misses masked.
    clipper->setDepth(1);
    clipper->setClipDepth(3);
    auto masked = box("masked", 0, 0, 100, 100);
    masked->setDepth(2);
    auto unmasked = box("unmasked", 0, 200, 100, 100);
    unmasked->setDepth(5);
    // added has no depth set, and it is still hit at (80, 310) outside the clipper's width, so it
    // is not clipped.
    auto added = box("added", 0, 300, 100, 100);
    for (const auto& child : {clipper, masked, unmasked, added}) {
        clip->addChild(child);
    }
    struct Case {
        Point at;
        const char* expected;
    } cases[] = {
        {{10, 10}, "masked"},
        {{80, 10}, "stage"},
        {{80, 210}, "unmasked"},
        {{80, 310}, "added"},
    };
    // The clipping layer itself never becomes the target; it only limits the items it masks.
    for (const auto& c : cases) {
        EXPECT_EQ(host.loop().input().targetAt(c.at)->name(), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(InputDispatch, KeysGoToTheFocusAndBubbleToTheStage) {
    auto field = box("field", 0, 0, 100, 100);
    host.stage()->addChild(field);
    std::vector<uint32_t> codes;
    host.stage()->addEventListener(KeyboardEvent::KEY_UP, listener(this, [&](Event& event) {
                                       auto& e = static_cast<KeyboardEvent&>(event);
                                       codes.push_back(e.keyCode());
                                   }));
    log.watch(field, {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP});
    log.watch(host.stage(), {KeyboardEvent::KEY_DOWN});

    // No focus: the stage alone.
    host.keyDown(65, 'a');
    // With nothing focused, the key goes straight to the stage.
    EXPECT_EQ(log.entries, (Entries{"keyDown stage"}));

    log.clear();
    host.stage()->setFocus(field);
    host.keyDown(46, 127);
    host.keyUp(46, 127);
    // The keyDown bubbles from field to the stage. keyUp is logged only for field because the
    // stage log watches keyDown alone.
    EXPECT_EQ(log.entries, (Entries{"keyDown field", "keyDown stage", "keyUp field"}));
    // The stage's own keyUp listener still receives the bubbled keyUp, so bubbling applies to both
    // key events.
    EXPECT_EQ(codes, (std::vector<uint32_t>{46}));

    // A focus that left the stage no longer gets keys.
    log.clear();
    host.stage()->removeChild(field);
    host.keyDown(8, 8);
    // Removing field from the stage makes key events skip it, even though it was the focus.
    EXPECT_EQ(log.entries, (Entries{"keyDown stage"}));
}

TEST_F(InputDispatch, APressMovesTheFocusBeforeItsMouseDown) {
    auto a = box("a", 0, 0, 100, 100);
    auto b = box("b", 200, 0, 100, 100);
    host.stage()->addChild(a);
    host.stage()->addChild(b);
    log.watch(a, {FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT, MouseEvent::MOUSE_DOWN});
    log.watch(b, {FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT, MouseEvent::MOUSE_DOWN});

    host.click(50, 50);
    host.click(250, 50);
    host.click(150, 300); // bare stage: nobody keeps the focus
    // Each press moves the focus to the pressed object before its mouseDown is sent. A press on
    // the bare stage takes the focus away, which ends at nullptr.
    EXPECT_EQ(log.entries,
              (Entries{"focusIn a", "mouseDown a", "focusOut a", "focusIn b", "mouseDown b", "focusOut b"}));
    EXPECT_EQ(host.stage()->focus(), nullptr);

    // A handler may give the focus elsewhere during the press.
    a->addEventListener(MouseEvent::MOUSE_DOWN, listener(this, [&](Event&) { host.stage()->setFocus(b); }));
    host.click(50, 50);
    // The focus change made by the handler during mouseDown is kept, so the press does not reset
    // the focus to a after its mouseDown.
    EXPECT_EQ(host.stage()->focus(), b);
}

namespace {

// An editor that records what the host hands it.
class RecordingEditor : public Sprite, public TextInputTarget {
  public:
    std::string typed;
    std::vector<uint32_t> editingKeys;
    // typeText input arrives as UTF-8 and is appended to typed.
    void textInput(const std::string& utf8) override { typed += utf8; }
    // keyInput receives key events, which this editor stores by key code.
    void keyInput(const KeyboardEvent& e) override { editingKeys.push_back(e.keyCode()); }
};

} // namespace

TEST_F(InputDispatch, TypedTextAndEditingKeysReachOnlyAFocusedEditor) {
    auto editor = std::make_shared<RecordingEditor>();
    host.stage()->addChild(editor);
    host.typeText("ñu");
    host.keyDown(8, 8);
    // Without focus, the editor receives neither the typed text nor the backspace.
    EXPECT_EQ(editor->typed, "");

    host.stage()->setFocus(editor);
    host.typeText("ñu");
    // Empty text adds nothing. Only the key downs reach keyInput, so the backspace's keyUp is not
    // recorded.
    host.typeText("");
    host.keyDown(8, 8);
    host.keyUp(8, 8);
    host.keyDown(37);
    EXPECT_EQ(editor->typed, "ñu");
    EXPECT_EQ(editor->editingKeys, (std::vector<uint32_t>{8, 37}));
}

TEST_F(InputDispatch, TheHandShowsOverButtonsAndWhatTheyHold) {
    auto button = box("button", 0, 0, 100, 100);
    button->addChild(box("icon", 10, 10, 20, 20));
    button->setButtonMode(true);
    auto noHand = box("noHand", 200, 0, 100, 100);
    noHand->setButtonMode(true);
    noHand->setUseHandCursor(false);
    host.stage()->addChild(button);
    host.stage()->addChild(noHand);

    struct Case {
        Point at;
        bool hand;
    } cases[] = {{{50, 50}, true}, {{15, 15}, true}, {{250, 50}, false}, {{150, 300}, false}};
    for (const auto& c : cases) {
        // The hand shows over a button and over any child it holds. It does not show when
        // useHandCursor is off, or over the bare stage.
        host.pointerMove(c.at.x, c.at.y);
        EXPECT_EQ(host.loop().input().overButton(), c.hand) << c.at.x << "," << c.at.y;
    }
    host.pointerMove(50, 50);
    host.pointerLeave();
    // Leaving the window without a press clears the hand even though the pointer last rested on
    // the button.
    EXPECT_FALSE(host.loop().input().overButton());
}

TEST_F(InputDispatch, ARestingPointerIsCheckedAgainOnlyWhenTheStageOrThePointerRulesChange) {
    auto under = box("under", 0, 0, 100, 100);
    auto top = box("top", 0, 0, 100, 100);
    host.stage()->addChild(under);
    host.stage()->addChild(top);
    log.watch(under, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT});
    log.watch(top, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT});
    host.pointerMove(50, 50);
    // Stepping frames with nothing changed adds no repeat over events.
    host.step(3);
    EXPECT_EQ(log.entries, (Entries{"mouseOver top"}));

    // Rules that change where the pointer goes without changing what is shown.
    log.clear();
    // Turning off mouseEnabled changes nothing on screen, yet the next step hands the resting
    // pointer to under.
    top->setMouseEnabled(false);
    host.step();
    EXPECT_EQ(log.entries, (Entries{"mouseOut top", "mouseOver under"}));
    log.clear();
    top->setMouseEnabled(true);
    host.step();
    EXPECT_EQ(log.entries, (Entries{"mouseOut under", "mouseOver top"}));

    log.clear();
    // Moving top away also moves the pointer to under on the next step.
    top->setX(200);
    host.step();
    EXPECT_EQ(log.entries, (Entries{"mouseOut top", "mouseOver under"}));
    EXPECT_FALSE(host.loop().input().overButton());
    // Turning on buttonMode under a resting pointer also takes effect only at the next step.
    under->setButtonMode(true);
    host.step();
    EXPECT_TRUE(host.loop().input().overButton());
}
