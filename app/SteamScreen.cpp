// The steam screen, frame 353 ("vao"): the child wipes a fogged window pane
// clear by adding discs to the mask that shows the sharp view.

#include "app/MainTimeline.h"
#include "app/circulo.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

namespace app {

void MainTimeline::frame353() {
    stop();
    coordenadax = 0;
    coordenaday = 0;
    autorizar = 0;
    if (platform::Stage* owner = stage()) {
        owner->addEventListener(platform::MouseEvent::MOUSE_MOVE,
                                platform::listener(this, &MainTimeline::dibujador));
        owner->addEventListener(platform::MouseEvent::MOUSE_DOWN,
                                platform::listener(this, &MainTimeline::iniciador));
        owner->addEventListener(platform::MouseEvent::MOUSE_UP,
                                platform::listener(this, &MainTimeline::parador));
    }
    i = 0;
    if (reiniciar)
        reiniciar->addEventListener(platform::MouseEvent::CLICK,
                                    platform::listener(this, &MainTimeline::reiniciador));
    if (menu)
        menu->addEventListener(platform::MouseEvent::CLICK,
                               platform::listener(this, &MainTimeline::regresomenu2));
}

void MainTimeline::iniciador(platform::MouseEvent&) {
    autorizar = 1;
}

void MainTimeline::parador(platform::MouseEvent&) {
    autorizar = 0;
}

void MainTimeline::dibujador(platform::MouseEvent&) {
    if (autorizar != 1 || currentFrame() != 353)
        return;
    coordenadax = mouseX();
    coordenaday = mouseY();
    creador();
    if (dedo) {
        dedo->setX(coordenadax + 5);
        dedo->setY(coordenaday + 20);
    }
}

void MainTimeline::creador() {
    if (!circulo0)
        return;
    // The coverage describes one mask as we left it; a new mask instance, or one
    // emptied behind our back, starts it afresh.
    if (_coveredMask != circulo0.get() || circulo0->numChildren() == 0) {
        _wipeCoverage.clear();
        _coveredMask = circulo0.get();
    }
    // A disc inside what is already wiped would change nothing on the screen but
    // would stay in the mask for good; leaving it out bounds the mask's size.
    if (!_wipeCoverage.addDisc(coordenadax, coordenaday))
        return;
    auto disc = circulo::create();
    circulo0->addChild(disc);
    disc->setX(coordenadax);
    disc->setY(coordenaday);
    i = i + 1;
}

void MainTimeline::emptyMask() {
    if (circulo0) {
        i = circulo0->numChildren();
        while (i > 0) {
            circulo0->removeChildAt(static_cast<int32_t>(i - 1));
            i = i - 1;
        }
    }
    i = 0;
    _wipeCoverage.clear();
}

void MainTimeline::reiniciador(platform::MouseEvent&) {
    emptyMask();
    gotoAndStop("vao");
}

void MainTimeline::regresomenu2(platform::MouseEvent&) {
    emptyMask();
    autorizar = 2;
    gotoAndPlay("inicio");
}

} // namespace app
