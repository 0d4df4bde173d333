#pragma once

#include "platform/display/Sprite.h"
#include "platform/display/TimelineDefinition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A sprite with a timeline: numbered frames (from 1), labels, and per frame the
// instances placed at each depth. The playhead advances one frame per host frame
// while playing, looping from the last frame to the first.
//
// Moving the playhead (playing on or a go-to) acts at once: it takes off the
// instances the new frame does not hold, places a fresh instance (with no
// listeners) for each placement the frame holds that has none, applies tweened
// properties, binds instance names (bindInstance), starts the frame's sounds when
// playing on, and runs the frame's script. Instances added by code are never
// touched by the timeline and stay above everything it places.
//
// A new clip shows frame 1 at once; its frame-1 script runs, and its names are
// bound, when the frame loop first reaches it (or at its first go-to), so that a
// subclass's constructor can register scripts first. It advances from the next
// host frame on.
class MovieClip : public Sprite {
  public:
    // An empty clip of one frame.
    MovieClip();
    // A clip showing timeline (null: an empty clip of one frame).
    explicit MovieClip(std::shared_ptr<const TimelineDefinition> timeline);
    ~MovieClip() override;

    static std::shared_ptr<MovieClip> create(std::shared_ptr<const TimelineDefinition> timeline = nullptr) {
        return std::make_shared<MovieClip>(std::move(timeline));
    }

    // The playhead's frame, 1..totalFrames.
    int32_t currentFrame() const { return m_currentFrame; }
    // The label of the current frame or of the nearest labelled frame before it;
    // nothing when no frame up to here has a label.
    std::optional<std::string> currentLabel() const;
    int32_t totalFrames() const { return m_timeline->frameCount; }
    bool isPlaying() const { return m_playing; }

    void play();
    void stop();
    // frame from 1; frames beyond the last go to the last. A frame below 1 or a
    // label the timeline does not have raises ArgumentError and changes nothing.
    // A go-to to the frame the playhead is on changes nothing but play or stop.
    void gotoAndPlay(int32_t frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(int32_t frame);
    void gotoAndStop(const std::string& label);

    // Runs script every time the playhead enters frame frameIndex + 1 (zero-based,
    // as the movie's scripts number them). An empty script removes the frame's
    // script; an index outside the timeline is ignored.
    void addFrameScript(int32_t frameIndex, std::function<void()> script);

    // One host frame for every clip on the display list under root, parents before
    // their children: a clip not yet entered enters its first frame, a playing one
    // moves on one frame. Called by the frame loop. Whatever escapes one clip's
    // frame script is logged and the others go on.
    //
    // Only clips with such work are visited: a stopped clip, or a playing one of
    // a single frame, once entered, costs nothing however many there are, and
    // neither does a subtree holding only such clips. Children are taken in the
    // order they stood when their container's turn came; one taken off meanwhile
    // is passed over.
    static void advanceTimelines(DisplayObjectContainer& root);

  protected:
    // Called for every instance the timeline places that bears a name, after it is
    // in place and before the frame's script runs, so that a subclass can store it
    // in the field of that name. The default does nothing.
    virtual void bindInstance(const std::string& name, const std::shared_ptr<DisplayObject>& instance);

  private:
    static void visit(DisplayObject& object, uint64_t tick);
    void enterIfNeeded();
    // Binds the names of the instances in place (the frame shown before entry).
    void bindPlacedNames();
    void step(uint64_t tick);
    void goTo(int32_t frame, bool play);
    int32_t frameOfLabel(const std::string& label) const;
    // Moves the playhead to frame and brings the display list in line with it.
    void moveTo(int32_t frame, bool byPlaying);
    void placeInstance(size_t index);
    int32_t insertionIndex(int32_t depth) const;
    void runScript(int32_t frame);
    // Whether the frame loop has anything to do for this clip: enter it, or move
    // its playhead on.
    bool hasTimelineWork() const { return !m_entered || (m_playing && totalFrames() > 1); }
    // Brings the count of clips with work, here and above, in line with hasTimelineWork.
    void updateTimelineWork();

    std::shared_ptr<const TimelineDefinition> m_timeline;
    // The instance of each placement while the playhead is within its span.
    std::vector<std::shared_ptr<DisplayObject>> m_instances;
    std::map<int32_t, std::function<void()>> m_scripts;
    int32_t m_currentFrame = 1;
    bool m_playing = true;
    bool m_entered = false;
    uint64_t m_lastTick = 0;
    // Whether this clip is counted among those with timeline work.
    bool m_countedAsWork = false;
};

} // namespace platform
