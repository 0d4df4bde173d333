#pragma once

#include "platform/events/EventListener.h"
#include "widgets/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class BitmapData;
class DisplayObject;
class MouseEvent;
class Stage;
} // namespace platform

namespace widgets {

class InputText;

// Chooses a colour 0xRRGGBB: a hexadecimal entry (45 wide) and, at x 50, a
// 16 x 16 swatch of the current colour; 65 x 15 in all. In pop-up mode a click
// on the swatch opens a palette picture on the stage, below the chooser (or
// above it for popupAlign TOP). Moving over the open palette previews the colour
// under the pointer, leaving it restores the last committed colour, and a click
// on it commits that colour, reports Event::CHANGE and closes it; any other click
// on the stage closes it too. A typed edit commits and reports as well. Setting
// value from code reports nothing and commits nothing. A chooser destroyed with
// its palette open takes the palette off the stage.
class ColorChooser : public Component {
  public:
    static constexpr const char* TOP = "top";
    static constexpr const char* BOTTOM = "bottom";

    ColorChooser(Passkey, uint32_t value);
    ~ColorChooser() override;

    // parent may be null; a non-empty changeHandler is registered for
    // Event::CHANGE on the chooser.
    static std::shared_ptr<ColorChooser> create(platform::DisplayObjectContainer* parent = nullptr,
                                                double x = 0, double y = 0, uint32_t value = 0xFF0000,
                                                platform::EventListener changeHandler = {});

    void draw() override;

    // The current colour. The setter writes it into the entry in upper-case hex,
    // at least six digits (0xABC shows 000ABC; values above 0xFFFFFF keep all
    // their bits), and schedules a repaint of the swatch.
    virtual uint32_t value() const { return _value; }
    virtual void setValue(uint32_t value);
    // The palette picture; null restores the default palette and turns pop-up
    // mode off, a picture turns it on. A picture smaller than 1 x 1 pixel or
    // beyond the bitmap size limits leaves the previous palette raster in use.
    virtual std::shared_ptr<platform::DisplayObject> model() const { return _model; }
    virtual void setModel(std::shared_ptr<platform::DisplayObject> value);
    // TOP opens the palette above the chooser; anything else below it.
    virtual const std::string& popupAlign() const { return _popupAlign; }
    virtual void setPopupAlign(const std::string& value);
    virtual bool usePopup() const { return _usePopup; }
    virtual void setUsePopup(bool value);

  protected:
    void init() override;
    void addChildren() override;

    virtual void onChange(const std::shared_ptr<platform::Event>& event);
    virtual void drawColors(const std::shared_ptr<platform::DisplayObject>& model);
    virtual void onColorsRemovedFromStage(platform::Event& event);
    virtual void onColorsAddedToStage(platform::Event& event);
    virtual void onStageClick(platform::MouseEvent& event);
    virtual void onSwatchClick(platform::MouseEvent& event);
    virtual void backToColorChoice(platform::MouseEvent& event);
    virtual void setColorChoice(platform::MouseEvent& event);
    virtual void browseColorChoice(platform::MouseEvent& event);
    // Opens a closed palette on the chooser's stage, closes an open one. Does
    // nothing to a closed palette while the chooser is off the stage.
    virtual void displayColors();
    virtual void placeColors();
    virtual std::shared_ptr<platform::Sprite> getDefaultModel();
    // A rectangle w x h filled with a horizontal linear gradient through colors
    // (at least two), evenly spaced.
    virtual std::shared_ptr<platform::Sprite> getGradientSprite(double w, double h,
                                                                const std::vector<uint32_t>& colors);

    // The colour under the pointer on the open palette.
    uint32_t colorUnderPointer() const;

    std::shared_ptr<platform::BitmapData> _colors;
    std::shared_ptr<platform::Sprite> _colorsContainer;
    std::vector<uint32_t> _defaultModelColors = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF,
                                                 0xFF00FF, 0xFF0000, 0xFFFFFF, 0x000000};
    std::shared_ptr<InputText> _input;
    std::shared_ptr<platform::DisplayObject> _model;
    uint32_t _oldColorChoice = 0;
    std::string _popupAlign = BOTTOM;
    // Held weakly: the stage owns the palette while it is open, and the chooser
    // must not keep the stage alive.
    std::weak_ptr<platform::Stage> _stage;
    std::shared_ptr<platform::Sprite> _swatch;
    uint32_t _tmpColorChoice = 0;
    bool _usePopup = false;
    uint32_t _value = 0xFF0000;
};

} // namespace widgets
