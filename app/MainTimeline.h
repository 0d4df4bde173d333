#pragma once

#include "app/WipeCoverage.h"
#include "platform/display/MovieClip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class BitmapData;
class ByteArray;
class DisplayObject;
class Event;
class IOErrorEvent;
class MouseEvent;
class SimpleButton;
class TextField;
} // namespace platform

namespace canvas {
class BrushTool;
class DrawingCanvas;
} // namespace canvas

namespace widgets {
class ColorChooser;
class PushButton;
} // namespace widgets

namespace app {

class circulo;
class simbolo1;
class simbolo2;
class simbolo3;
class simbolo4;
class simbolo5;
class simbolo6;

// The movie's main timeline and the application's logic: every screen is one of
// its frames, every frame script and handler one of its members, and all screen
// state lives in its fields.
//
// Frames: 1 preloader, 2-300 logo intro and cross-fade, 301 "inicio" title,
// 302-350 reveal, 351 menu, 352 "brovela" paint screen, 353 "vao" steam screen.
class MainTimeline : public platform::MovieClip {
  public:
    // Over the embedded movie's main timeline.
    MainTimeline();
    // Over another definition of the same screens (null: an empty clip of one
    // frame). The frame scripts stay on frames 1, 301, 351, 352 and 353: whoever
    // moves the screens moves their scripts too (addFrameScript).
    explicit MainTimeline(std::shared_ptr<const platform::TimelineDefinition> timeline);
    static std::shared_ptr<MainTimeline> create() { return std::make_shared<MainTimeline>(); }
    static std::shared_ptr<MainTimeline>
    create(std::shared_ptr<const platform::TimelineDefinition> timeline) {
        return std::make_shared<MainTimeline>(std::move(timeline));
    }

    // Fields the movie fills: each holds the instance of the latest placement of
    // that name (it keeps it after the instance leaves the display list).
    std::shared_ptr<platform::SimpleButton> reiniciar;
    std::shared_ptr<platform::SimpleButton> jugarbt;
    std::shared_ptr<platform::SimpleButton> btpincel4;
    std::shared_ptr<platform::MovieClip> dedo;
    std::shared_ptr<platform::SimpleButton> btvao;
    std::shared_ptr<platform::SimpleButton> btbrovela;
    std::shared_ptr<platform::SimpleButton> btpincel2;
    std::shared_ptr<platform::SimpleButton> bt1;
    std::shared_ptr<circulo> circulo0;
    std::shared_ptr<platform::SimpleButton> menu;
    std::shared_ptr<platform::SimpleButton> bt2;
    std::shared_ptr<platform::SimpleButton> bt3;
    std::shared_ptr<platform::SimpleButton> bt4;
    std::shared_ptr<platform::TextField> info;
    std::shared_ptr<platform::MovieClip> window;
    std::shared_ptr<platform::SimpleButton> bt5;
    std::shared_ptr<platform::SimpleButton> btpincel8;
    std::shared_ptr<platform::SimpleButton> bt6;

    // Fields the code sets.
    std::shared_ptr<canvas::DrawingCanvas> canvas;
    std::shared_ptr<canvas::BrushTool> diamondBrush;
    std::shared_ptr<simbolo1> dibujobt1;
    std::shared_ptr<simbolo2> dibujobt2;
    std::shared_ptr<simbolo3> dibujobt3;
    std::shared_ptr<simbolo4> dibujobt4;
    std::shared_ptr<simbolo5> dibujobt5;
    std::shared_ptr<simbolo6> dibujobt6;
    std::shared_ptr<simbolo1> dibujo1;
    std::shared_ptr<simbolo2> dibujo2;
    std::shared_ptr<simbolo3> dibujo3;
    std::shared_ptr<simbolo4> dibujo4;
    std::shared_ptr<simbolo5> dibujo5;
    std::shared_ptr<simbolo6> dibujo6;
    // The page shown on the paint screen (1 to 6); no value until it first opens,
    // and no value compares unequal to every page number.
    std::optional<int32_t> fotofondo;
    std::shared_ptr<widgets::ColorChooser> color_chooser;
    std::shared_ptr<widgets::PushButton> bt_snapshot;
    // Stage pixels of the last wipe point.
    double coordenadax;
    double coordenaday;
    // Wipe gate of the steam screen: 1 while a finger is down, 0 after release and
    // on entry, 2 after leaving by "MENU".
    double autorizar;
    // Wipe discs added since the mask was last emptied.
    double i;

    // Frame scripts.
    void frame1();
    void frame301();
    void frame351();
    void frame352();
    void frame353();

    // Handlers; each ignores its event.
    void loading(platform::Event& event);
    void jugando(platform::MouseEvent& event);
    void jugarvao(platform::MouseEvent& event);
    void jugarbrovela(platform::MouseEvent& event);

    // Paint screen: the page buttons, the brush sizes (on the mouse-up over their
    // button), the colour chooser's change and mouse-up, and "MENU".
    void traerescenario1(platform::MouseEvent& event);
    void traerescenario2(platform::MouseEvent& event);
    void traerescenario3(platform::MouseEvent& event);
    void traerescenario4(platform::MouseEvent& event);
    void traerescenario5(platform::MouseEvent& event);
    void traerescenario6(platform::MouseEvent& event);
    void tamanopincel2(platform::Event& event);
    void tamanopincel4(platform::Event& event);
    void tamanopincel8(platform::Event& event);
    void colorChanged_handler(platform::Event& event);
    void regresomenu(platform::MouseEvent& event);

    // Snapshot upload, started by "GUARDAR".
    void saveSnapshot_handler(platform::Event& event);
    // The top 320 x 330 pixels of the stage as shown now, over opaque white, as a
    // JPEG file at quality 100.
    std::shared_ptr<platform::ByteArray> createBytes();
    // The picture createBytes encodes: the top of the stage drawn at 1:1, the
    // canvas's denser bitmap averaged down to it.
    std::shared_ptr<platform::BitmapData> snapshotPicture();
    // The answer: opens its page, then restores the screen. A page that cannot be
    // opened, and a failed upload, are reported in one line on stderr with the
    // reason; the child sees only the button come back.
    void onComplete(platform::Event& event);
    void sendIOError(platform::IOErrorEvent& event);

    // Steam screen. The three stage listeners stay registered after the screen is
    // left, deliberately: dibujador then does nothing because the playhead is
    // elsewhere, and registering them again on a later visit changes nothing.
    void dibujador(platform::MouseEvent& event);
    void iniciador(platform::MouseEvent& event);
    void parador(platform::MouseEvent& event);
    // Adds one wipe disc at (coordenadax, coordenaday) of the mask.
    void creador();
    void reiniciador(platform::MouseEvent& event);
    void regresomenu2(platform::MouseEvent& event);

  protected:
    void bindInstance(const std::string& name,
                      const std::shared_ptr<platform::DisplayObject>& instance) override;

  private:
    // dibujo1..6 and dibujobt1..6 by number (1 to 6); null for another number.
    std::shared_ptr<platform::DisplayObject> page(int32_t number) const;
    std::shared_ptr<platform::DisplayObject> thumbnail(int32_t number) const;
    // window.y + window.height + 25: where the chooser and "GUARDAR" stand.
    double belowWindowY() const;
    // A new 310 x 320 canvas with history off, painting with diamondBrush, its
    // bitmap at the screen's device density.
    std::shared_ptr<canvas::DrawingCanvas> newCanvas();
    // Keeps the canvas's bitmap at the screen's device density when the window's
    // scale changes (the stage's resize).
    void matchCanvasToScreen(platform::Event& event);
    // The body shared by traerescenario1..6.
    void choosePage(int32_t number);
    // Brings "GUARDAR" back and clears the status text after an upload, while
    // the paint screen shows; on any other screen it leaves everything alone.
    void restoreAfterUpload();

    // Removes every child of the mask, last first, and sets i to 0.
    void emptyMask();

    // What the discs in the mask already uncover, and the mask it describes.
    WipeCoverage _wipeCoverage;
    const platform::DisplayObject* _coveredMask = nullptr;
};

} // namespace app
