#pragma once

#include "canvas/tools/ITool.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObject;
class KeyboardEvent;
class MouseEvent;
class Stage;
} // namespace platform

namespace canvas {

class CanvasObjectEvent;
class CanvasObjectManager;

// A painting surface: one ARGB bitmap holding everything committed so far, a stroke
// layer on which the active tool draws the stroke in progress, a layer of canvas
// objects, and an optional picture above (overlay) and below (underlay) the bitmap.
// All of them live in one inner container that zoom and panning scale and move;
// the canvas clips its view to canvasWidth x canvasHeight.
//
// A press on the canvas starts a stroke with the active tool; while it lasts, the
// canvas listens on the stage for pointer moves (which feed the tool) and for the
// release (which draws the stroke layer into the bitmap with the tool's mode as
// blend mode). No registration keeps the canvas alive: its owner dropping it frees
// it, also in the middle of a stroke.
class DrawingCanvas : public platform::Sprite {
  public:
    static constexpr uint32_t MAX_WIDTH = 4095;
    static constexpr uint32_t MAX_HEIGHT = 4095;
    static constexpr uint32_t MAX_BITMAP_DIM = 5500;
    static inline const std::string HISTORY_LENGTH_CHANGE = "historyLengthChange";
    // The most memory the undo history's snapshots may take together, each counted
    // as its raster pixels (4 bytes each) but at least 4 KiB: at density 1, 1 GiB
    // holds 16 snapshots of the largest canvas, 2,706 of 310 x 320 and 262,144 of
    // the smallest; at density 2 a quarter as many.
    static constexpr uint64_t MAX_HISTORY_BYTES = uint64_t(1) << 30;

    // Sizes in pixels: below 1 they become 1, above MAX_WIDTH / MAX_HEIGHT they are
    // capped. historyLength 0 keeps the undo history off; any other value bounds
    // the snapshots kept, a bound that memory may lower (maxHistoryLength).
    // overlay and underlay (may be null) stay owned by the caller.
    static std::shared_ptr<DrawingCanvas> create(uint32_t width = 100, uint32_t height = 100,
                                                 uint32_t historyLength = 0,
                                                 std::shared_ptr<platform::DisplayObject> overlay = nullptr,
                                                 std::shared_ptr<platform::DisplayObject> underlay = nullptr);
    ~DrawingCanvas() override;

    // Raster pixels of the bitmap per canvas pixel, 1 by default. The owner gives
    // the screen's device scale here so that committed paint is as sharp as the
    // stroke being drawn; the bitmap is then ceil(canvasWidth * density) x
    // ceil(canvasHeight * density) and shown scaled down by the density.
    // Coordinates, tools and every call stay in canvas pixels, and at density 1
    // the canvas works exactly as without one. Values below 1, NaN and infinities
    // give 1; values above maxDensity() are capped. A change re-samples the
    // picture and the history's snapshots once (what is painted may soften).
    double density() const { return _density; }
    void setDensity(double value);
    // The largest density whose bitmap stays within the platform's bitmap limits
    // at the current size; at least 1.
    double maxDensity() const;

    // Resizing keeps the committed pixels at the top left; a larger canvas gets
    // transparent white in the new area. Zoom, view, history, stroke and objects stay.
    uint32_t canvasWidth() const { return _canvasWidth; }
    void setCanvasWidth(uint32_t value);
    uint32_t canvasHeight() const { return _canvasHeight; }
    void setCanvasHeight(uint32_t value);

    // Accepted only within minZoom..maxZoom (NaN is ignored): scales the content
    // about the centre of the view, keeps it covering the view and dispatches a
    // CanvasEvent "zoom". Setting the current value again does the same.
    double zoom() const { return _zoom; }
    void setZoom(double value);
    double minZoom() const { return _minZoom; }
    // floor(MAX_BITMAP_DIM / the longer side): 17 for 310 x 320, 1 for 4095.
    double maxZoom() const { return _maxZoom; }

    // The tool the next press uses; may be null (presses then draw nothing). The
    // caller keeps ownership. Changing it mid-stroke neither ends nor clears the stroke.
    // A tool of the object layer lets the objects take the pointer (a selection tool
    // also ends their edit mode); any other tool, or null, deselects them all.
    std::shared_ptr<ITool> activeTool() const { return _tool; }
    void setActiveTool(std::shared_ptr<ITool> tool);

    // A picture directly below the object layer / at the very bottom; replaces the
    // previous one, null removes it.
    void setOverlay(std::shared_ptr<platform::DisplayObject> value);
    void setUnderlay(std::shared_ptr<platform::DisplayObject> value);

    // Pan mode: while true a press drags the view instead of drawing, and every
    // pointer move of the drag dispatches a CanvasEvent "drag". Turning it on
    // deselects every canvas object.
    bool mouseDrag() const { return _mouseDrag; }
    void setMouseDrag(bool value);

    // The visible part of the canvas, in canvas pixels.
    platform::Rectangle getViewableRect() const;
    // Puts the content's top-left corner at pos (view pixels), then moves it back
    // as far as needed for the content to cover the view. Dispatches nothing.
    void setCanvasPos(const platform::Point& pos);

    // While false the canvas ignores presses and releases (a stroke begun before
    // stays open and its moves still draw) and receives no mouse events. A pan or
    // object drag begun before still ends at its release, as it does when its tool
    // or pan mode is taken away meanwhile.
    bool canvasEnabled() const { return _canvasEnabled; }
    void setCanvasEnabled(bool value);

    uint32_t historyLength() const;
    // The most snapshots the history keeps at the current size and density
    // (snapshots are kept at the bitmap's density): the length given
    // to create() (one above the largest int counts as the largest int), lowered to
    // what fits in MAX_HISTORY_BYTES, never below one; 0 while the history is off.
    // Snapshots of another size count with their own size against the memory bound.
    uint32_t maxHistoryLength() const;
    uint32_t historyPosition() const { return _historyPosition; }
    // Redo and undo: show the next / previous snapshot; nothing at either end or
    // with the history off. Neither dispatches an event.
    void nextHistory();
    void prevHistory();
    // Drops every snapshot (the next commit becomes the first) and dispatches
    // HISTORY_LENGTH_CHANGE, also with the history off.
    void clearHistory();

    // Flood fill at point (canvas pixels) with color 0xAARRGGBB (below 0x1000000
    // taken as opaque). The area is found on the bitmap, or with useEntireCanvas
    // on the composed canvas without its objects; the paint goes into the bitmap.
    // useAdvancedFill softens the edge with a glow of smoothStrength. A point
    // outside the canvas, or a soft fill of strength 0 or less, does nothing; any
    // other fill writes a snapshot.
    void fill(const platform::Point& point, uint32_t color, bool useEntireCanvas = false,
              bool useAdvancedFill = true, int32_t smoothStrength = 8);
    // The 0xAARRGGBB pixel at point of the bitmap, or of the composed canvas over
    // opaque white with useEntireCanvas; 0 outside the canvas. Above density 1 it
    // is the raster pixel under the point.
    uint32_t getColorAtPoint(const platform::Point& point, bool useEntireCanvas = false);

    // Empties the bitmap to transparent white (0x00FFFFFF) and deletes every canvas
    // object not in edit mode. The stroke in progress stays.
    void clearCanvas();
    // A new bitmap of the composed canvas at 1:1 whatever the zoom, view and
    // density (a denser bitmap is averaged down, not picked pixel by pixel):
    // underlay, bitmap, stroke in progress, overlay, objects. Opaque white below
    // unless transparent. Every canvas object is deselected first, so no frame
    // shows. The caller owns it.
    std::shared_ptr<platform::BitmapData> drawing(bool transparent = false);
    // Draws source at its own coordinates into the bitmap. Null or disposed sources
    // are ignored.
    void drawToCanvas(const std::shared_ptr<platform::DisplayObject>& source);
    void drawToCanvas(const std::shared_ptr<platform::BitmapData>& source);

  private:
    // Only create() can make one: it registers the listeners once the canvas is shared-owned.
    struct CreateKey {
        explicit CreateKey() = default;
    };

  public:
    DrawingCanvas(CreateKey, uint32_t width, uint32_t height);

  private:
    void addToStageHandler(platform::Event& event);
    void checkPropertyLimits();
    void resizeCanvas();
    // A side of side canvas pixels in raster pixels at a density.
    static int32_t rasterSide(uint32_t side, double density);
    // A new transparent bitmap for the picture, its memory written once.
    static std::shared_ptr<platform::BitmapData> blankBitmap(int32_t width, int32_t height);
    // from drawn scaled by factor into a new transparent bitmap of width x height,
    // filtered (an area average where it shrinks).
    static std::shared_ptr<platform::BitmapData> resampled(const platform::BitmapData& from, int32_t width,
                                                           int32_t height, double factor);
    int32_t rasterWidth(double density) const { return rasterSide(_canvasWidth, density); }
    int32_t rasterHeight(double density) const { return rasterSide(_canvasHeight, density); }
    // Canvas pixels to the bitmap's raster pixels.
    platform::Matrix toRaster() const;
    // Makes the Bitmap child show _bmp at canvas size and the stroke layer match it.
    void showBitmap();
    // The composed canvas (underlay, bitmap, stroke, overlay, objects) drawn at
    // scale raster pixels per canvas pixel into a new bitmap.
    std::shared_ptr<platform::BitmapData> composed(bool transparent, double scale);
    // Re-samples every snapshot from one density to another.
    void resampleHistory(double from, double to);
    void initHistory(int32_t length);
    void writeToHistory();
    void restoreFromHistory();
    void dropOldestSnapshot();
    void dropNewestSnapshot();
    void dispatchCanvasEvent(const std::string& type);
    void clampContainer();
    void startPan();
    void snapLine(platform::Point& pt) const;
    void adjustShapeType(bool shiftKey);
    void objectEventHandler(const std::shared_ptr<CanvasObjectEvent>& event);
    void keyboardShortcutHandler(platform::KeyboardEvent& event);
    void objectPress(const platform::MouseEvent& event);
    void mouseHandler(platform::MouseEvent& event);
    void endPress();
    void dragEventUpdater(platform::MouseEvent& event);
    void draw(platform::MouseEvent* event);
    void drawOnMove(platform::MouseEvent& event) { draw(&event); }
    void commitStroke();
    void commitLayer(const std::optional<std::string>& mode);
    void stopListeningForMoves();
    platform::Point pointerPosition() const;

    std::shared_ptr<platform::Sprite> drawing_layer;
    std::shared_ptr<platform::Sprite> object_layer;
    std::shared_ptr<platform::Sprite> container;
    std::shared_ptr<platform::Bitmap> canvas;
    std::shared_ptr<platform::DisplayObject> overlay_do;
    std::shared_ptr<platform::DisplayObject> underlay_do;
    std::shared_ptr<platform::BitmapData> _bmp;
    bool _canvasEnabled = true;
    bool _mouseDrag = false;
    std::shared_ptr<ITool> _tool;
    std::optional<platform::Point> _prevPoint;
    uint32_t _canvasWidth = 0;
    uint32_t _canvasHeight = 0;
    double _zoom = 1.0;
    double _density = 1.0;
    uint32_t _minZoom = 1;
    uint32_t _maxZoom = 0;
    // Oldest first; a deque, since the oldest is dropped as often as the newest.
    std::optional<std::deque<std::shared_ptr<platform::BitmapData>>> _history;
    int32_t _maxHistoryLength = 0;
    // What the snapshots in _history count against MAX_HISTORY_BYTES.
    uint64_t _historyBytes = 0;
    uint32_t _historyPosition = 0;
    bool _shiftKeyWasDown = false;
    // True from the press of a pan or of an object-layer tool on an object until its
    // release, which ends the drag whatever the tool, pan mode or input gate are then.
    bool _dragInProgress = false;
    // The stage the stroke listeners were registered on, so that they are removed
    // from it even if the canvas left the stage during the stroke.
    std::weak_ptr<platform::Stage> _strokeStage;
    std::shared_ptr<CanvasObjectManager> _objectManager;
    // The stage the Delete key listener was registered on.
    std::weak_ptr<platform::Stage> _keyStage;
};

} // namespace canvas
