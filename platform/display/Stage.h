#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/LoaderInfo.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class InteractiveObject;
class Sprite;

// Values of Stage::align and Stage::scaleMode.
struct StageAlign {
    static constexpr const char* TOP = "T";
    static constexpr const char* TOP_LEFT = "TL";
};
struct StageScaleMode {
    static constexpr const char* EXACT_FIT = "exactFit";
    static constexpr const char* NO_BORDER = "noBorder";
    static constexpr const char* NO_SCALE = "noScale";
    static constexpr const char* SHOW_ALL = "showAll";
};

// The root of the display list: 320 x 480 stage pixels at 25 frames a second.
// The host creates it, feeds it the pointer position and reads its frame rate;
// the most recently created stage is the one the process shows (current()).
class Stage : public DisplayObjectContainer {
  public:
    static constexpr int32_t WIDTH = 320;
    static constexpr int32_t HEIGHT = 480;

    Stage();
    ~Stage() override;
    static std::shared_ptr<Stage> create();
    // The stage the process shows, or null.
    static std::shared_ptr<Stage> current();

    int32_t stageWidth() const { return m_stageWidth; }
    int32_t stageHeight() const { return m_stageHeight; }
    // Set by the host when the stage's size in stage pixels changes.
    void setStageSize(int32_t width, int32_t height);

    // Device pixels per stage pixel where the stage is shown: 1 until the host says
    // otherwise (a window at scale 3 gives 3). The host sets it at start and at every
    // change of the window's size; a change dispatches Event.RESIZE on the stage.
    // Values that are not finite or not above 0 are ignored.
    double contentsScaleFactor() const { return m_contentsScaleFactor; }
    void setContentsScaleFactor(double value);

    // Frames a second, 0.01 to 1000 (values beyond are clamped, NaN ignored).
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double value);

    // The object with the keyboard focus, or null. Changing it dispatches
    // "focusOut" to the old object, then "focusIn" to the new one (both bubble).
    // A focusOut listener that sets the focus again decides where it ends up, with
    // no further events.
    // An object that has left the stage loses the focus silently.
    std::shared_ptr<InteractiveObject> focus() const;
    void setFocus(const std::shared_ptr<InteractiveObject>& value);

    // StageAlign and StageScaleMode values; stored for the host.
    const std::string& align() const { return m_align; }
    void setAlign(const std::string& value) { m_align = value; }
    const std::string& scaleMode() const { return m_scaleMode; }
    void setScaleMode(const std::string& value) { m_scaleMode = value; }
    // "high" by default; the renderer may read it for antialiasing.
    const std::string& quality() const { return m_quality; }
    void setQuality(const std::string& value) { m_quality = value; }

    // The pointer in stage pixels, as the host last reported it. Setting it also
    // moves the object being dragged, before the host dispatches the move.
    double pointerX() const { return m_pointerX; }
    double pointerY() const { return m_pointerY; }
    void setMousePosition(double x, double y);

    // Used by Sprite::startDrag / stopDrag.
    void beginDrag(Sprite& sprite, bool lockCenter, const std::optional<Rectangle>& bounds);
    void endDrag();
    // The sprite being dragged, or null.
    std::shared_ptr<Sprite> dragTarget() const;

  private:
    void updateDrag();

    int32_t m_stageWidth = WIDTH;
    int32_t m_stageHeight = HEIGHT;
    double m_contentsScaleFactor = 1;
    double m_frameRate = 25;
    std::weak_ptr<InteractiveObject> m_focus;
    // Set while focusOut goes out, so a listener that moves the focus does not start
    // a second change inside the first.
    bool m_inFocusOut = false;
    std::string m_align;
    std::string m_scaleMode = StageScaleMode::SHOW_ALL;
    std::string m_quality = "high";
    double m_pointerX = 0;
    double m_pointerY = 0;
    std::weak_ptr<DisplayObject> m_dragTarget;
    Point m_dragOffset;
    std::optional<Rectangle> m_dragBounds;
};

} // namespace platform
