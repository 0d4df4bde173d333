/*
 * Runs the movie's main timeline: it fills named fields from the instances the movie places, and
 * it steps through the preloader, the title and the menu screens. The constructor attaches the
 * frame scripts, and bindInstance routes each placed instance by name through a table of binders
 * into its typed field. Frame 1 stops and polls every frame until the stage reports the movie
 * fully loaded, then plays. Frame 301 stops, releases the intro's pictures and waits for jugarbt.
 * Frame 351 stops and sends the two menu buttons to the "vao" and "brovela" labels.
 */
#include "app/MainTimeline.h"

#include "app/Movie.h"
#include "app/circulo.h"
#include "app/simbolo1.h"
#include "app/simbolo2.h"
#include "app/simbolo3.h"
#include "app/simbolo4.h"
#include "app/simbolo5.h"
#include "app/simbolo6.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <cmath>
#include <limits>
#include <map>

namespace app {

namespace {

using platform::DisplayObject;
using Binder = void (*)(MainTimeline&, const std::shared_ptr<DisplayObject>&);

// Stores instance in field when it is of the field's class; an instance of
// another class leaves the field as it was.
template <class T> void assign(std::shared_ptr<T>& field, const std::shared_ptr<DisplayObject>& instance) {
    // dynamic_pointer_cast gives null both for a null instance and for one of another class, so in
    // either case the field keeps its earlier value.
    if (auto typed = std::dynamic_pointer_cast<T>(instance))
        field = std::move(typed);
}

// Stringizing the field name makes each table key spelled exactly like the member it fills, so
// renaming a field also renames the instance name it answers to. The lambda captures nothing, so
// it converts to the Binder function pointer.
#define BROVELA_FIELD(name)                                                                                  \
    {                                                                                                        \
#name, [](MainTimeline & timeline,                                                                   \
                  const std::shared_ptr <DisplayObject>& instance) { assign(timeline.name, instance); }      \
    }

// The movie's instance names and the fields that hold them.
const std::map<std::string, Binder>& fieldBinders() {
    // A function-local static, so the table is built once, on the first bindInstance call.
    static const std::map<std::string, Binder> binders = {
        BROVELA_FIELD(reiniciar), BROVELA_FIELD(jugarbt),   BROVELA_FIELD(btpincel4), BROVELA_FIELD(dedo),
        BROVELA_FIELD(btvao),     BROVELA_FIELD(btbrovela), BROVELA_FIELD(btpincel2), BROVELA_FIELD(bt1),
        BROVELA_FIELD(circulo0),  BROVELA_FIELD(menu),      BROVELA_FIELD(bt2),       BROVELA_FIELD(bt3),
        BROVELA_FIELD(bt4),       BROVELA_FIELD(info),      BROVELA_FIELD(window),    BROVELA_FIELD(bt5),
        BROVELA_FIELD(btpincel8), BROVELA_FIELD(bt6),
    };
    return binders;
}

#undef BROVELA_FIELD

} // namespace

// Takes the embedded movie's root timeline, which builds that movie on first use.
MainTimeline::MainTimeline() : MainTimeline(Movie::embedded()->rootTimeline()) {}

MainTimeline::MainTimeline(std::shared_ptr<const platform::TimelineDefinition> timeline)
    : MovieClip(std::move(timeline)), coordenadax(std::numeric_limits<double>::quiet_NaN()),
      coordenaday(std::numeric_limits<double>::quiet_NaN()),
      autorizar(std::numeric_limits<double>::quiet_NaN()), i(std::numeric_limits<double>::quiet_NaN()) {
    // addFrameScript counts frames from zero: index 0 is frame 1, and 300, 350, 351 and 352 are
    // frames 301, 351, 352 and 353.
    addFrameScript(0, [this] { frame1(); });
    addFrameScript(300, [this] { frame301(); });
    addFrameScript(350, [this] { frame351(); });
    addFrameScript(351, [this] { frame352(); });
    addFrameScript(352, [this] { frame353(); });
}

// A name with no entry in the table, or an instance of the wrong class for its field, changes
// nothing. For example, "bt1" with a SimpleButton instance sets bt1.
void MainTimeline::bindInstance(const std::string& name, const std::shared_ptr<DisplayObject>& instance) {
    const auto& binders = fieldBinders();
    auto it = binders.find(name);
    if (it != binders.end())
        it->second(*this, instance);
}

void MainTimeline::frame1() {
    // Stopping first keeps the playhead on the preloader frame while loading polls the stage on
    // each enter-frame.
    stop();
    addEventListener(platform::Event::ENTER_FRAME, platform::listener(this, &MainTimeline::loading));
}

void MainTimeline::loading(platform::Event&) {
    // The movie is built into the executable, so it is complete from the start;
    // off the stage there is nothing to ask yet, and the check waits a frame.
    platform::Stage* owner = stage();
    if (!owner)
        return;
    std::shared_ptr<platform::LoaderInfo> info = owner->loaderInfo();
    // Without loader info, both counts are 0, and 0 >= 0 lets playback start at once.
    uint32_t loaded = info ? info->bytesLoaded() : 0;
    uint32_t total = info ? info->bytesTotal() : 0;
    if (loaded >= total) {
        // The listener is removed by building it the same way from the same object and member, so
        // the poll ends after the first frame that passes.
        removeEventListener(platform::Event::ENTER_FRAME, platform::listener(this, &MainTimeline::loading));
        play();
    }
}

void MainTimeline::frame301() {
    stop();
    // The intro is over and the timeline stays past it from here on: its
    // pictures need not stay decoded.
    Movie::embedded()->letGoOfPicturesShownBefore(currentFrame());
    // If the frame placed no jugarbt, no click handler is added and the timeline stays stopped on
    // this frame.
    if (jugarbt)
        jugarbt->addEventListener(platform::MouseEvent::CLICK,
                                  platform::listener(this, &MainTimeline::jugando));
}

void MainTimeline::jugando(platform::MouseEvent&) {
    // Plays on from the title frame until the stop in frame 351's script.
    play();
}

void MainTimeline::frame351() {
    stop();
    if (btvao)
        btvao->addEventListener(platform::MouseEvent::CLICK,
                                platform::listener(this, &MainTimeline::jugarvao));
    if (btbrovela)
        btbrovela->addEventListener(platform::MouseEvent::CLICK,
                                    platform::listener(this, &MainTimeline::jugarbrovela));
}

void MainTimeline::jugarvao(platform::MouseEvent&) {
    // Labels were clamped into the timeline when it was read, so this go-to always lands on a
    // frame if the label exists.
    gotoAndStop("vao");
}

void MainTimeline::jugarbrovela(platform::MouseEvent&) {
    gotoAndStop("brovela");
}

} // namespace app
