// The paint screen, frame 352 ("brovela"): a canvas under a colouring page,
// one diamond brush in three sizes and any colour, six page buttons, "GUARDAR"
// and "MENU".

#include "app/MainTimeline.h"
#include "app/simbolo1.h"
#include "app/simbolo2.h"
#include "app/simbolo3.h"
#include "app/simbolo4.h"
#include "app/simbolo5.h"
#include "app/simbolo6.h"
#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "platform/core/FreedMemory.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"
#include "widgets/ColorChooser.h"
#include "widgets/PushButton.h"

namespace app {

namespace {

// The canvas bitmap is made at this size in stage pixels, 310 by 320, cast to whole numbers in
// newCanvas.
constexpr double CANVAS_WIDTH = 310;
constexpr double CANVAS_HEIGHT = 320;
// Every page that is shown is placed at this x, both the default sixth page and any chosen one.
constexpr double PAGE_X = 4;
// Thumbnails are drawn at 12% of a page's size, spaced 36 apart.
constexpr double THUMBNAIL_SCALE = 0.12;
// Where the chooser and "GUARDAR" go when the screen is left: below the stage,
// which ends at 480.
constexpr double OFF_STAGE_Y = 600;

// Removes child from the stage when it is one of its children.
void removeFromStage(platform::Stage* owner, const std::shared_ptr<platform::DisplayObject>& child) {
    // Because the parent is checked first, nothing is removed when the child is null, there is no
    // stage, or the child is not on the stage.
    if (owner && child && child->parent() == owner)
        owner->removeChild(child);
}

} // namespace

// Maps page numbers 1 to 6 to the full-size page fields; any other number gives null, which
// callers treat as no page.
std::shared_ptr<platform::DisplayObject> MainTimeline::page(int32_t number) const {
    switch (number) {
    case 1:
        return dibujo1;
    case 2:
        return dibujo2;
    case 3:
        return dibujo3;
    case 4:
        return dibujo4;
    case 5:
        return dibujo5;
    case 6:
        return dibujo6;
    default:
        return nullptr;
    }
}

// The same mapping as page, for the small copies that sit in the row of page buttons.
std::shared_ptr<platform::DisplayObject> MainTimeline::thumbnail(int32_t number) const {
    switch (number) {
    case 1:
        return dibujobt1;
    case 2:
        return dibujobt2;
    case 3:
        return dibujobt3;
    case 4:
        return dibujobt4;
    case 5:
        return dibujobt5;
    case 6:
        return dibujobt6;
    default:
        return nullptr;
    }
}

// The y just under the drawing window, with a 25-pixel gap: a window at y 10 that is 330 high
// gives 365. With no window it is 0.
double MainTimeline::belowWindowY() const {
    return window ? window->y() + window->height() + 25 : 0;
}

// Callers must make diamondBrush first, because the fresh canvas takes it as its active tool. Its
// density follows the stage's scale factor, so the bitmap matches device pixels.
std::shared_ptr<canvas::DrawingCanvas> MainTimeline::newCanvas() {
    auto fresh = canvas::DrawingCanvas::create(static_cast<uint32_t>(CANVAS_WIDTH),
                                               static_cast<uint32_t>(CANVAS_HEIGHT), 0, nullptr, nullptr);
    fresh->setActiveTool(diamondBrush);
    if (platform::Stage* owner = stage())
        fresh->setDensity(owner->contentsScaleFactor());
    return fresh;
}

// Runs on each stage resize so the current canvas keeps the stage's current scale factor; nothing
// happens when there is no canvas or no stage.
void MainTimeline::matchCanvasToScreen(platform::Event&) {
    platform::Stage* owner = stage();
    if (canvas && owner)
        canvas->setDensity(owner->contentsScaleFactor());
}

void MainTimeline::frame352() {
    stop();
    // The brush is made before the canvas because newCanvas hands it to the canvas. It starts at
    // size 8 in black, the same size the largest size button sets.
    diamondBrush = canvas::BrushTool::create(8, 0x000000, 1, 0, std::string("diamond"), std::nullopt);
    canvas = newCanvas();
    if (window)
        window->addChild(canvas);

    platform::Stage* owner = stage();
    // A second visit registers nothing new: the same listener is kept once.
    if (owner)
        owner->addEventListener(platform::Event::RESIZE,
                                platform::listener(this, &MainTimeline::matchCanvasToScreen));
    dibujobt1 = simbolo1::create();
    dibujobt2 = simbolo2::create();
    dibujobt3 = simbolo3::create();
    dibujobt4 = simbolo4::create();
    dibujobt5 = simbolo5::create();
    dibujobt6 = simbolo6::create();
    // The thumbnails sit in a row at y 410, with x at 100, 136 and so on up to 280 for k = 1 to 6.
    // Without a stage they are placed but not shown.
    for (int32_t k = 1; k <= 6; ++k) {
        auto small = thumbnail(k);
        if (owner)
            owner->addChild(small);
        small->setX(100 + 36 * (k - 1));
        small->setY(410);
        small->setScaleX(THUMBNAIL_SCALE);
        small->setScaleY(THUMBNAIL_SCALE);
    }
    // Buttons and handlers are paired by index, bt1 with traerescenario1 and so on; a missing
    // button is skipped.
    const std::shared_ptr<platform::SimpleButton> pageButtons[] = {bt1, bt2, bt3, bt4, bt5, bt6};
    using Handler = void (MainTimeline::*)(platform::MouseEvent&);
    const Handler pageHandlers[] = {&MainTimeline::traerescenario1, &MainTimeline::traerescenario2,
                                    &MainTimeline::traerescenario3, &MainTimeline::traerescenario4,
                                    &MainTimeline::traerescenario5, &MainTimeline::traerescenario6};
    for (int32_t k = 0; k < 6; ++k) {
        if (pageButtons[k])
            pageButtons[k]->addEventListener(platform::MouseEvent::CLICK,
                                             platform::listener(this, pageHandlers[k]));
    }

    // The full-size pages are separate instances from the thumbnails, so taking a page off the
    // stage leaves its thumbnail in place.
    dibujo1 = simbolo1::create();
    dibujo2 = simbolo2::create();
    dibujo3 = simbolo3::create();
    dibujo4 = simbolo4::create();
    dibujo5 = simbolo5::create();
    dibujo6 = simbolo6::create();
    if (owner)
        owner->addChild(dibujo6);
    // fotofondo records which page is on the stage; choosePage and regresomenu remove the page it
    // names.
    fotofondo = 6;
    dibujo6->setX(PAGE_X);

    // The chooser and "GUARDAR" of an earlier visit sit below the stage, never to
    // be used again; dropping them keeps repeated visits from piling them up.
    for (const std::shared_ptr<platform::DisplayObject>& old :
         {std::static_pointer_cast<platform::DisplayObject>(color_chooser),
          std::static_pointer_cast<platform::DisplayObject>(bt_snapshot)}) {
        if (old && old->parent() == this)
            removeChild(old);
    }
    // Both the chooser's change callback and its mouse-up copy its value into the brush colour.
    color_chooser = widgets::ColorChooser::create(
        this, 5, belowWindowY(), 0x000000, platform::listener(this, &MainTimeline::colorChanged_handler));
    color_chooser->setUsePopup(true);
    color_chooser->addEventListener(platform::MouseEvent::MOUSE_UP,
                                    platform::listener(this, &MainTimeline::colorChanged_handler));
    if (btpincel2)
        btpincel2->addEventListener(platform::MouseEvent::MOUSE_UP,
                                    platform::listener(this, &MainTimeline::tamanopincel2));
    if (btpincel4)
        btpincel4->addEventListener(platform::MouseEvent::MOUSE_UP,
                                    platform::listener(this, &MainTimeline::tamanopincel4));
    if (btpincel8)
        btpincel8->addEventListener(platform::MouseEvent::MOUSE_UP,
                                    platform::listener(this, &MainTimeline::tamanopincel8));
    // For a window 320 wide the button goes at x 220, on the same row as the chooser below the
    // window.
    bt_snapshot = widgets::PushButton::create(this, (window ? window->width() : 0) / 2 + 60, belowWindowY(),
                                              std::string("GUARDAR"),
                                              platform::listener(this, &MainTimeline::saveSnapshot_handler));
    if (info)
        info->setText("");
    if (menu)
        menu->addEventListener(platform::MouseEvent::CLICK,
                               platform::listener(this, &MainTimeline::regresomenu));
}

// Everything in the window is removed, not just the canvas, and a fresh canvas with the current
// brush takes its place, so choosing a page also clears the drawing.
void MainTimeline::choosePage(int32_t number) {
    if (window) {
        // Removing from the last index down keeps the remaining indices valid as children go.
        for (int32_t k = window->numChildren(); k >= 1; --k)
            window->removeChildAt(k - 1);
    }
    // The dropped canvas is referenced by nothing else now and goes with its
    // bitmap, so choosing pages over and over does not grow memory. It goes
    // before the new one is made, so two bitmaps at the screen's density never
    // take memory at once, and what it held goes back to the system.
    canvas.reset();
    platform::returnFreedMemory();
    canvas = newCanvas();
    if (window)
        window->addChild(canvas);

    platform::Stage* owner = stage();
    // Only the page that fotofondo names can be on the stage, and choosing the page already shown
    // leaves it there. A number outside 1 to 6 still clears the canvas and removes the old page,
    // then shows nothing.
    for (int32_t other = 1; other <= 6; ++other) {
        if (other != number && fotofondo == other)
            removeFromStage(owner, page(other));
    }
    fotofondo = number;
    auto shown = page(number);
    if (!shown)
        return;
    if (owner)
        owner->addChild(shown);
    shown->setX(PAGE_X);
}

void MainTimeline::traerescenario1(platform::MouseEvent&) {
    choosePage(1);
}
void MainTimeline::traerescenario2(platform::MouseEvent&) {
    choosePage(2);
}
void MainTimeline::traerescenario3(platform::MouseEvent&) {
    choosePage(3);
}
void MainTimeline::traerescenario4(platform::MouseEvent&) {
    choosePage(4);
}
void MainTimeline::traerescenario5(platform::MouseEvent&) {
    choosePage(5);
}
void MainTimeline::traerescenario6(platform::MouseEvent&) {
    choosePage(6);
}

void MainTimeline::tamanopincel2(platform::Event&) {
    if (diamondBrush)
        diamondBrush->setSize(2);
}
void MainTimeline::tamanopincel4(platform::Event&) {
    if (diamondBrush)
        diamondBrush->setSize(4);
}
void MainTimeline::tamanopincel8(platform::Event&) {
    if (diamondBrush)
        diamondBrush->setSize(8);
}

void MainTimeline::colorChanged_handler(platform::Event&) {
    if (diamondBrush && color_chooser)
        diamondBrush->setColor(color_chooser->value());
}

// Leaves for the menu. The page, the thumbnails and the canvas's children are taken away, while
// the chooser and GUARDAR are only moved off stage, for the next run of frame352 to drop them.
void MainTimeline::regresomenu(platform::MouseEvent&) {
    gotoAndPlay("inicio");
    platform::Stage* owner = stage();
    for (int32_t number = 1; number <= 6; ++number) {
        if (fotofondo == number)
            removeFromStage(owner, page(number));
    }
    for (int32_t k = 1; k <= 6; ++k)
        removeFromStage(owner, thumbnail(k));
    // The canvas itself stays in the window; only its children are removed, last first.
    if (canvas) {
        for (int32_t k = canvas->numChildren(); k >= 1; --k)
            canvas->removeChildAt(k - 1);
    }
    if (color_chooser)
        color_chooser->setY(OFF_STAGE_Y);
    if (bt_snapshot)
        bt_snapshot->setY(OFF_STAGE_Y);
}

} // namespace app
