#include "platform/display/MovieClip.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace platform {

namespace {

// Frame scripts may move other playheads, whose scripts may do the same; a movie
// whose scripts send each other round in a circle would recurse without end. Past
// this depth the playheads still move but no further script runs.
constexpr int kMaxScriptNesting = 64;
int g_scriptNesting = 0;

// One number per host frame, so that a clip moved to another place of the display
// list during a traversal still advances only once.
uint64_t g_tick = 0;

std::shared_ptr<const TimelineDefinition> emptyTimeline() {
    static const auto empty = std::make_shared<const TimelineDefinition>();
    return empty;
}

// Alpha and colour transform are separate properties of a display object; a
// timeline's colour transform carries the alpha in its multiplier, so split it.
void applyState(DisplayObject& instance, const PlacementState& state, const Placement& placement) {
    instance.setMatrix(placement.inner.concatenated(state.matrix));
    ColorTransform colors = state.colorTransform;
    instance.setAlpha(colors.alphaMultiplier);
    colors.alphaMultiplier = 1;
    instance.setColorTransform(colors);
    if (placement.applyRatio)
        placement.applyRatio(instance, state.ratio);
}

} // namespace

MovieClip::MovieClip() : MovieClip(nullptr) {}

MovieClip::MovieClip(std::shared_ptr<const TimelineDefinition> timeline)
    : m_timeline(timeline ? std::move(timeline) : emptyTimeline()), m_lastTick(g_tick) {
    m_instances.resize(m_timeline->placements.size());
    // Frame 1 is shown from the start; names and the script follow at entry.
    for (size_t i = 0; i < m_timeline->placements.size(); ++i) {
        if (m_timeline->placements[i].holds(1))
            placeInstance(i);
    }
    updateTimelineWork();
}

MovieClip::~MovieClip() = default;

std::optional<std::string> MovieClip::currentLabel() const {
    const FrameLabel* best = nullptr;
    for (const FrameLabel& label : m_timeline->labels) {
        if (label.frame <= m_currentFrame && (!best || label.frame >= best->frame))
            best = &label;
    }
    if (!best)
        return std::nullopt;
    return best->name;
}

void MovieClip::play() {
    m_playing = true;
    updateTimelineWork();
}

void MovieClip::stop() {
    m_playing = false;
    updateTimelineWork();
}

void MovieClip::updateTimelineWork() {
    bool work = hasTimelineWork();
    if (work == m_countedAsWork)
        return;
    m_countedAsWork = work;
    addTimelineWork(work ? 1 : -1);
}

void MovieClip::gotoAndPlay(int32_t frame) {
    goTo(frame, true);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    goTo(frameOfLabel(label), true);
}

void MovieClip::gotoAndStop(int32_t frame) {
    goTo(frame, false);
}

void MovieClip::gotoAndStop(const std::string& label) {
    goTo(frameOfLabel(label), false);
}

void MovieClip::addFrameScript(int32_t frameIndex, std::function<void()> script) {
    if (frameIndex < 0 || frameIndex >= totalFrames())
        return;
    if (script)
        m_scripts[frameIndex] = std::move(script);
    else
        m_scripts.erase(frameIndex);
}

void MovieClip::bindInstance(const std::string&, const std::shared_ptr<DisplayObject>&) {}

int32_t MovieClip::frameOfLabel(const std::string& label) const {
    for (const FrameLabel& entry : m_timeline->labels) {
        if (entry.name == label)
            return entry.frame;
    }
    throw ArgumentError("Frame label " + label + " not found in scene");
}

void MovieClip::goTo(int32_t frame, bool play) {
    if (frame < 1)
        throw ArgumentError("Frame " + std::to_string(frame) + " is out of range");
    frame = std::min(frame, totalFrames());
    m_playing = play;
    if (!m_entered) {
        // Moved before the frame loop reached it: names bind now, and frame 1's
        // script is passed over unless frame 1 is where the playhead goes.
        m_entered = true;
        m_lastTick = g_tick;
        updateTimelineWork();
        bindPlacedNames();
        if (frame == m_currentFrame) {
            runScript(frame);
            return;
        }
    }
    updateTimelineWork();
    if (frame == m_currentFrame)
        return;
    moveTo(frame, false);
}

void MovieClip::enterIfNeeded() {
    if (m_entered)
        return;
    m_entered = true;
    updateTimelineWork();
    bindPlacedNames();
    runScript(m_currentFrame);
}

void MovieClip::bindPlacedNames() {
    for (size_t i = 0; i < m_instances.size(); ++i) {
        const Placement& placement = m_timeline->placements[i];
        if (m_instances[i] && !placement.instanceName.empty())
            bindInstance(placement.instanceName, m_instances[i]);
    }
}

void MovieClip::step(uint64_t tick) {
    if (!m_entered) {
        m_lastTick = tick;
        enterIfNeeded();
        return;
    }
    if (m_lastTick == tick)
        return;
    m_lastTick = tick;
    if (!m_playing || totalFrames() <= 1)
        return;
    int32_t next = m_currentFrame >= totalFrames() ? 1 : m_currentFrame + 1;
    moveTo(next, true);
}

void MovieClip::moveTo(int32_t frame, bool byPlaying) {
    int32_t previous = m_currentFrame;
    m_currentFrame = frame;
    const auto& placements = m_timeline->placements;

    // Take off first, so that a placement replacing another at its depth finds
    // the depth free.
    for (size_t i = 0; i < placements.size(); ++i) {
        auto& instance = m_instances[i];
        if (instance && !placements[i].holds(frame)) {
            std::shared_ptr<DisplayObject> leaving = std::move(instance);
            instance = nullptr;
            if (leaving->parent() == this)
                removeChild(leaving);
        }
    }
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        if (!placement.holds(frame))
            continue;
        if (!m_instances[i]) {
            placeInstance(i);
            if (m_instances[i] && !placement.instanceName.empty())
                bindInstance(placement.instanceName, m_instances[i]);
        } else if (!placement.keys.empty()) {
            // Untweened placements are never touched again, so code that moves
            // them keeps its changes; tweened ones follow their keys.
            PlacementState state = placement.stateAt(frame);
            if (!(state == placement.stateAt(previous)))
                applyState(*m_instances[i], state, placement);
        }
    }
    if (byPlaying) {
        for (const FrameSound& sound : m_timeline->sounds) {
            if (sound.frame == frame && sound.start)
                sound.start();
        }
    }
    runScript(frame);
}

void MovieClip::placeInstance(size_t index) {
    const Placement& placement = m_timeline->placements[index];
    if (!placement.create)
        return;
    std::shared_ptr<DisplayObject> instance = placement.create();
    if (!instance)
        return;
    instance->setDepth(placement.depth);
    instance->setClipDepth(placement.clipDepth);
    instance->setCacheAsBitmap(placement.cacheAsBitmap);
    if (!placement.instanceName.empty())
        instance->setName(placement.instanceName);
    applyState(*instance, placement.stateAt(m_currentFrame), placement);
    addChildAt(instance, insertionIndex(placement.depth));
    m_instances[index] = std::move(instance);
}

int32_t MovieClip::insertionIndex(int32_t depth) const {
    // Below the first placed child of a greater depth; else just above the placed
    // children of lesser depths, which keeps code-added children on top.
    const auto& list = children();
    int32_t above = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        int32_t childDepth = list[i]->depth();
        if (childDepth <= 0)
            continue;
        if (childDepth > depth)
            return i;
        above = i + 1;
    }
    return above;
}

void MovieClip::runScript(int32_t frame) {
    auto it = m_scripts.find(frame - 1);
    if (it == m_scripts.end())
        return;
    if (g_scriptNesting >= kMaxScriptNesting) {
        std::fprintf(stderr, "brovela: frame scripts nested too deeply; frame %d script skipped\n", frame);
        return;
    }
    // The script may replace itself through addFrameScript; run a copy.
    std::function<void()> script = it->second;
    ++g_scriptNesting;
    try {
        script();
    } catch (...) {
        --g_scriptNesting;
        throw;
    }
    --g_scriptNesting;
}

void MovieClip::visit(DisplayObject& object, uint64_t tick) {
    if (auto* clip = dynamic_cast<MovieClip*>(&object); clip && clip->m_countedAsWork) {
        try {
            clip->step(tick);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "brovela: frame script failed: %s\n", error.what());
        }
    }
    auto* container = dynamic_cast<DisplayObjectContainer*>(&object);
    if (!container || timelineWorkIn(*container) == 0)
        return;
    // Scripts may change the list while it is walked: walk it as it stands now,
    // and only the children still in place.
    DisplayObjectContainer::ChildrenWalk walk(*container);
    for (size_t i = walk.firstWithTimelineWork(); i < walk.children().size(); ++i) {
        const DisplayObject& child = *walk.children()[i];
        if (timelineWorkIn(child) == 0) {
            walk.noteNoTimelineWork(i);
            continue;
        }
        if (child.parent() != container)
            continue;
        // Held while its scripts run, which may take it off.
        std::shared_ptr<DisplayObject> held = walk.children()[i];
        visit(*held, tick);
    }
}

void MovieClip::advanceTimelines(DisplayObjectContainer& root) {
    ++g_tick;
    if (timelineWorkIn(root) > 0)
        visit(root, g_tick);
}

} // namespace platform
