/*
 * Tests the timeline rules of MovieClip by building small timelines in code and checking what the
 * clip holds and shows. shapeAt and timelineOf make the placements and the timeline, and
 * RecordingClip overrides bindInstance to keep every named instance the timeline makes, as a clip
 * with fields would. Tests move the playhead either by MovieClip::advanceTimelines, one tick over
 * a whole tree, or by calling gotoAndStop and gotoAndPlay on a clip directly. depthsOf turns a
 * clip's child list into its depths, so one comparison checks both which placements are present
 * and their stacking order.
 */
#include "platform/display/MovieClip.h"
#include "platform/core/Errors.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A placement of a plain shape; each call of create makes a fresh one.
Placement shapeAt(int32_t depth, int32_t from, int32_t to, std::string name = {}, Matrix matrix = {}) {
    // from and to are inclusive frame numbers counted from 1: the first test shows a placement
    // spanning 2 to 3 present on frames 2 and 3 and gone on 4.
    Placement placement;
    placement.depth = depth;
    placement.from = from;
    placement.to = to;
    placement.instanceName = std::move(name);
    placement.initial.matrix = matrix;
    // A new Shape on each call is what lets a test tell a fresh instance, made on re-entering a
    // span, from one kept across frames.
    placement.create = [] { return Shape::create(); };
    return placement;
}

// Labels pair a name with a frame number, and a go-to past frameCount lands on the last frame.
std::shared_ptr<TimelineDefinition> timelineOf(int32_t frames, std::vector<Placement> placements,
                                               std::vector<FrameLabel> labels = {}) {
    auto timeline = std::make_shared<TimelineDefinition>();
    timeline->frameCount = frames;
    timeline->placements = std::move(placements);
    timeline->labels = std::move(labels);
    return timeline;
}

// A clip that records what its timeline binds, as a subclass with fields would.
class RecordingClip : public MovieClip {
  public:
    using MovieClip::MovieClip;
    // A later bind under the same name overwrites the entry, so it holds the newest instance; it
    // also keeps an instance alive after the timeline removes it.
    std::map<std::string, std::shared_ptr<DisplayObject>> fields;
    std::vector<std::string> bindOrder;

  protected:
    // Called when the timeline makes a named instance; the first test shows a second call for the
    // same name when a span is entered again.
    void bindInstance(const std::string& name, const std::shared_ptr<DisplayObject>& instance) override {
        fields[name] = instance;
        bindOrder.push_back(name);
    }
};

// Children that code added, not the timeline, report depth 0 here.
std::vector<int32_t> depthsOf(const DisplayObjectContainer& container) {
    std::vector<int32_t> depths;
    for (const auto& child : container.children())
        depths.push_back(child->depth());
    return depths;
}

} // namespace

// Spans: stays covers frames 1 to 5, middle 2 to 3, late only 4.
TEST(MovieClipTest, PlacementsKeepTheirInstanceWithinTheirSpanAndAreFreshOnReentry) {
    auto root = Sprite::create();
    auto clip = std::make_shared<RecordingClip>(
        timelineOf(5, {shapeAt(1, 1, 5, "stays"), shapeAt(2, 2, 3, "middle"), shapeAt(3, 4, 4, "late")}));
    root->addChild(clip);
    MovieClip::advanceTimelines(*root); // enters frame 1
    auto stays = clip->fields["stays"];
    ASSERT_TRUE(stays);
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{1}));

    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(clip->currentFrame(), 2);
    auto middle = clip->fields["middle"];
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{1, 2}));

    // Jumping from 2 to 4 passes over frame 3, yet middle still goes because its span ends at 3,
    // and late comes in at depth 3.
    clip->gotoAndStop(4);
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(middle->parent(), nullptr);

    clip->gotoAndStop(3);
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{1, 2}));
    // Compared as pointers, so this fails if the old Shape was put back.
    EXPECT_NE(clip->fields["middle"], middle) << "re-entering a span makes a fresh instance";
    EXPECT_EQ(clip->fields["late"]->parent(), nullptr) << "the field keeps the instance after it leaves";
    EXPECT_EQ(clip->getChildAt(0), stays) << "a span covering both frames keeps its instance";
}

// Spans: depth 5 on frames 1 to 3, depth 9 on 2 to 3, depth 2 only on 3.
TEST(MovieClipTest, TimelineInstancesGoByDepthBelowWhatCodeAdded) {
    auto clip = MovieClip::create(timelineOf(3, {shapeAt(5, 1, 3), shapeAt(9, 2, 3), shapeAt(2, 3, 3)}));
    auto byCode = Shape::create();
    clip->addChild(byCode);
    clip->gotoAndStop(2);
    clip->gotoAndStop(3);
    // Timeline children sort among themselves by depth, while the code-added child, depth 0, stays
    // above them all.
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{2, 5, 9, 0}));
    EXPECT_EQ(clip->getChildAt(3), byCode);

    // Code that moved its child to the bottom keeps it there; the timeline still orders its own.
    clip->setChildIndex(byCode, 0);
    // Frame 1 removes depths 9 and 2; frame 3 puts them back by depth beside 5, above the child
    // code moved to index 0.
    clip->gotoAndStop(1);
    clip->gotoAndStop(3);
    EXPECT_EQ(depthsOf(*clip), (std::vector<int32_t>{0, 2, 5, 9}));
}

TEST(MovieClipTest, FrameScriptsRunOnEveryEntryAfterTheFrameIsBuilt) {
    auto root = Sprite::create();
    auto clip = std::make_shared<RecordingClip>(timelineOf(3, {shapeAt(1, 2, 2, "button")}));
    root->addChild(clip);
    std::vector<int32_t> entered;
    // Script indexes count from 0, so index 0 is frame 1 and index 1 is frame 2.
    clip->addFrameScript(0, [&] { entered.push_back(1); });
    clip->addFrameScript(1, [&] {
        entered.push_back(2);
        ASSERT_TRUE(clip->fields["button"]);
        EXPECT_EQ(clip->fields["button"]->parent(), clip.get()) << "the named instance is in place";
    });
    // Index 7 is frame 8, and the timeline has only 3.
    clip->addFrameScript(7, [&] { entered.push_back(99); }); // beyond the timeline: ignored

    for (int tick = 0; tick < 7; ++tick)
        MovieClip::advanceTimelines(*root);
    // Frame 1 on the first tick, then 2, 3, 1, 2, 3, 1: the playhead loops.
    EXPECT_EQ(entered, (std::vector<int32_t>{1, 2, 1, 2, 1}));

    // From frame 1, this enters frame 2 and runs its script, the sixth entry; the second call
    // finds the clip already there.
    clip->gotoAndStop(2);
    clip->gotoAndStop(2); // the same frame: nothing happens
    EXPECT_EQ(entered.back(), 2);
    EXPECT_EQ(entered.size(), 6u);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(clip->currentFrame(), 2) << "stopped";
}

TEST(MovieClipTest, GoToByLabelAndNumberChecksItsTarget) {
    // inicio is at frame 3 and fin at 8, so frames 1 and 2 have no label.
    auto clip = MovieClip::create(timelineOf(10, {}, {{"inicio", 3}, {"fin", 8}}));
    EXPECT_FALSE(clip->currentLabel().has_value());
    clip->gotoAndStop("fin");
    EXPECT_EQ(clip->currentFrame(), 8);
    EXPECT_EQ(clip->currentLabel(), "fin");
    clip->gotoAndPlay(5);
    EXPECT_EQ(clip->currentLabel(), "inicio") << "the nearest label before the frame";
    EXPECT_TRUE(clip->isPlaying());
    clip->gotoAndStop(400);
    EXPECT_EQ(clip->currentFrame(), 10) << "beyond the end goes to the last frame";
    EXPECT_THROW(clip->gotoAndStop("nowhere"), ArgumentError);
    // Frame 0 is below the first frame, so it is refused rather than clamped like 400.
    EXPECT_THROW(clip->gotoAndPlay(0), ArgumentError);
    // The clip was stopped on frame 10 by the go-to to 400, and both refusals leave it so.
    EXPECT_EQ(clip->currentFrame(), 10);
    EXPECT_FALSE(clip->isPlaying()) << "a refused go-to changes nothing";
}

TEST(MovieClipTest, NewClipsShowFrameOneForAFrameAndNestedClipsPlayOnTheirOwn) {
    auto inner = std::make_shared<TimelineDefinition>();
    inner->frameCount = 4;
    // The span is frames 2 to 3 of the outer clip; inner has 4 frames and no placements.
    Placement nested = shapeAt(1, 2, 3);
    // Replacing create makes the placed instance a clip with its own timeline.
    nested.create = [inner] { return MovieClip::create(inner); };
    auto outerTimeline = timelineOf(3, {nested});

    auto root = Sprite::create();
    auto outer = MovieClip::create(outerTimeline);
    root->addChild(outer);
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    ASSERT_EQ(outer->currentFrame(), 2);
    auto child = std::dynamic_pointer_cast<MovieClip>(outer->getChildAt(0));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->currentFrame(), 1) << "placed this frame: shows its first frame";
    // From here on only the nested clip moves: two ticks take it from frame 1 to 3.
    outer->stop();
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(child->currentFrame(), 3) << "plays on while its parent is stopped";
}

TEST(MovieClipTest, TweensFollowTheirKeysAndLeaveUntweenedInstancesToCode) {
    // fading starts at x 0 with alpha 0; its key at frame 5 sets x 40 and alpha 1, and the key's
    // third value is the ratio, as the morph test shows.
    Placement fading = shapeAt(1, 1, 5, "fading", Matrix(1, 0, 0, 1, 0, 0));
    fading.initial.colorTransform.alphaMultiplier = 0;
    fading.keys.push_back({5, {Matrix(1, 0, 0, 1, 40, 0), ColorTransform(1, 1, 1, 1), 0}});
    Placement still = shapeAt(2, 1, 5, "still", Matrix(1, 0, 0, 1, 7, 7));
    auto clip = std::make_shared<RecordingClip>(timelineOf(5, {fading, still}));
    clip->gotoAndStop(1);
    // still has no keys, so after code moves it the timeline does not set its position back.
    clip->fields["still"]->setX(100);
    clip->gotoAndStop(3);
    // Frame 3 is (3 - 1) / (5 - 1) = 0.5 of the way from the start to the key, so x is 0.5 x 40 =
    // 20 and alpha is 0.5.
    EXPECT_DOUBLE_EQ(clip->fields["fading"]->x(), 20);
    EXPECT_DOUBLE_EQ(clip->fields["fading"]->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(clip->fields["still"]->x(), 100) << "the timeline leaves a moved untweened instance";
    clip->gotoAndStop(5);
    EXPECT_DOUBLE_EQ(clip->fields["fading"]->x(), 40);
    EXPECT_DOUBLE_EQ(clip->fields["fading"]->alpha(), 1);
}

TEST(MovieClipTest, MorphRatiosReachTheInstance) {
    Placement morph = shapeAt(1, 1, 3);
    // The ratio runs from 0 at frame 1 to 65535 at frame 3.
    morph.keys.push_back({3, {Matrix(), ColorTransform(), 65535}});
    std::vector<double> ratios;
    morph.applyRatio = [&](DisplayObject&, double ratio) { ratios.push_back(ratio); };
    auto clip = MovieClip::create(timelineOf(3, {morph}));
    clip->gotoAndStop(2);
    clip->gotoAndStop(3);
    // Frame 2 is halfway, so its ratio is 65535 / 2 = 32767.5; the leading 0 is frame 1's ratio.
    EXPECT_EQ(ratios, (std::vector<double>{0, 32767.5, 65535}));
}

TEST(MovieClipTest, SoundsStartWhenPlayingOnButNotOnAGoTo) {
    auto timeline = timelineOf(3, {});
    int started = 0;
    // The sound belongs to frame 2; the two ticks below reach it by playing.
    timeline->sounds.push_back({2, [&] { ++started; }});
    auto root = Sprite::create();
    auto clip = MovieClip::create(timeline);
    root->addChild(clip);
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(started, 1);
    clip->gotoAndStop(1);
    clip->gotoAndStop(2);
    EXPECT_EQ(started, 1);
}

// Frame 2's script goes to 3 and frame 3's goes back to 2, so without a cut-off the calls would
// never end; the test bounds the number of runs but does not fix it.
TEST(MovieClipTest, ScriptsThatSendEachOtherRoundInACircleEnd) {
    auto clip = MovieClip::create(timelineOf(3, {}));
    int runs = 0;
    clip->addFrameScript(1, [&] {
        ++runs;
        clip->gotoAndStop(3);
    });
    clip->addFrameScript(2, [&] {
        ++runs;
        clip->gotoAndStop(2);
    });
    clip->gotoAndStop(2);
    EXPECT_GT(runs, 2);
    EXPECT_LT(runs, 1000);
}

TEST(MovieClipTest, AFailingScriptDoesNotStopTheOtherClips) {
    auto root = Sprite::create();
    auto failing = MovieClip::create(timelineOf(2, {}));
    auto healthy = MovieClip::create(timelineOf(2, {}));
    // Throws on frame 1 of failing, during the first tick.
    failing->addFrameScript(0, [] { throw std::runtime_error("broken script"); });
    root->addChild(failing);
    root->addChild(healthy);
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    // Both clips reach frame 2: the exception neither halts the tick for the clip after it nor
    // keeps failing on frame 1.
    EXPECT_EQ(healthy->currentFrame(), 2);
    EXPECT_EQ(failing->currentFrame(), 2);
}

TEST(MovieClipTest, ClipDepthsNamesAndCachingReachTheInstances) {
    // clipDepth, the instance name and cacheAsBitmap are copied from the placement onto the
    // instance it makes.
    Placement mask = shapeAt(2, 1, 1, "circulo0");
    mask.clipDepth = 5;
    Placement art = shapeAt(3, 1, 1);
    art.cacheAsBitmap = true;
    auto clip = MovieClip::create(timelineOf(1, {mask, art}));
    ASSERT_EQ(clip->numChildren(), 2);
    EXPECT_EQ(clip->getChildAt(0)->clipDepth(), 5);
    EXPECT_EQ(clip->getChildAt(0)->depth(), 2);
    EXPECT_EQ(clip->getChildAt(0)->name(), "circulo0");
    EXPECT_FALSE(clip->getChildAt(0)->cacheAsBitmap());
    EXPECT_TRUE(clip->getChildAt(1)->cacheAsBitmap());
}

// timelineWorkIn counts the clips that a tick still has work for in a subtree.
TEST(MovieClipTest, OnlyClipsThatCanChangeCountAsTimelineWork) {
    auto root = Sprite::create();
    auto holder = Sprite::create();
    root->addChild(holder);
    for (int i = 0; i < 1000; ++i)
        holder->addChild(MovieClip::create(timelineOf(1, {shapeAt(1, 1, 1)})));
    // New clips wait to be entered; once entered, single-frame ones are done.
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 1000u);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 0u);

    auto player = MovieClip::create(timelineOf(3, {}));
    holder->addChild(player);
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(player->currentFrame(), 2);
    // Playing with frames ahead counts as 1; stop takes it straight back to 0, before any tick.
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 1u);
    player->stop();
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 0u);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(player->currentFrame(), 2);

    // The count travels with the subtree: taken off, the stage has no work;
    // put elsewhere, it plays on from there.
    player->play();
    // Taking holder off the tree takes its count with it, so the root reports none and a tick
    // leaves player on frame 2.
    root->removeChild(holder);
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 0u);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(player->currentFrame(), 2);
    auto other = Sprite::create();
    other->addChild(holder);
    root->addChild(other);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(player->currentFrame(), 3);
    // Going to a frame and stopping there leaves nothing for a tick to do.
    player->gotoAndStop(1);
    EXPECT_EQ(DisplayObjectContainer::timelineWorkIn(*root), 0u);

    // Among many idle clips, one put below them, or one of them started again,
    // still has its frames.
    auto below = MovieClip::create(timelineOf(2, {}));
    // A playing clip at index 0, below the 1000 idle ones, must still advance.
    holder->addChildAt(below, 0);
    auto idle = std::dynamic_pointer_cast<MovieClip>(holder->getChildAt(500));
    ASSERT_TRUE(idle);
    MovieClip::advanceTimelines(*root);
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(below->currentFrame(), 2);
    auto twoFrames = MovieClip::create(timelineOf(2, {}));
    // Put in the middle of the idle clips and stopped, then started: play must count it again so
    // the next tick moves it to frame 2.
    holder->addChildAt(twoFrames, 700);
    twoFrames->stop();
    MovieClip::advanceTimelines(*root);
    twoFrames->play();
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(twoFrames->currentFrame(), 2);
}

TEST(MovieClipTest, ScriptsThatChangeTheListDuringTheWalkSeeItAsBefore) {
    // first's script takes second off, adds a new clip before itself and one at
    // the end: the walk goes on over the list as it stood, so second is passed
    // over, and neither new clip is entered before the next frame.
    auto root = Sprite::create();
    auto first = MovieClip::create(timelineOf(2, {}));
    auto second = MovieClip::create(timelineOf(2, {}));
    auto third = MovieClip::create(timelineOf(2, {}));
    for (const auto& clip : {first, second, third})
        root->addChild(clip);
    std::vector<std::string> entered;
    auto before = MovieClip::create(timelineOf(1, {}));
    auto after = MovieClip::create(timelineOf(1, {}));
    before->addFrameScript(0, [&] { entered.push_back("before"); });
    after->addFrameScript(0, [&] { entered.push_back("after"); });
    second->addFrameScript(0, [&] { entered.push_back("second"); });
    third->addFrameScript(0, [&] { entered.push_back("third"); });
    first->addFrameScript(0, [&] {
        entered.push_back("first");
        root->removeChild(second);
        root->addChildAt(before, 0);
        root->addChild(after);
    });
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(entered, (std::vector<std::string>{"first", "third"}));
    MovieClip::advanceTimelines(*root);
    EXPECT_EQ(entered, (std::vector<std::string>{"first", "third", "before", "after"}));
    EXPECT_EQ(first->currentFrame(), 2);
    EXPECT_EQ(third->currentFrame(), 2);
    EXPECT_EQ(second->currentFrame(), 1);

    // A clip started by an earlier script, later in the walk, moves on in the
    // same frame, as it would had it been playing all along.
    auto stopped = MovieClip::create(timelineOf(3, {}));
    // Stopped and then one tick, so it stays where it is until something plays it.
    stopped->stop();
    root->addChild(stopped);
    MovieClip::advanceTimelines(*root);
    first->addFrameScript(0, [&] { stopped->play(); });
    first->gotoAndStop(2);
    first->play();
    // first passes its last frame back to frame 1, whose script plays stopped; stopped comes later
    // in the walk, so it moves to frame 2 in this same tick.
    MovieClip::advanceTimelines(*root); // first loops to frame 1 and starts stopped
    EXPECT_EQ(stopped->currentFrame(), 2);
}
