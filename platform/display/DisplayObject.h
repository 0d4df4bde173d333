#pragma once

#include "platform/bitmap/BitmapFilter.h"
#include "platform/events/EventDispatcher.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayObjectContainer;
class LoaderInfo;
class Stage;
class Transform;

// A node of the display list. It has a 2D transform (position, scale, rotation in
// degrees), alpha, visibility, filters, a mask, a scroll rectangle and a blend
// mode, and belongs to at most one container, its parent, which owns it. The
// parent pointer is a raw back-pointer, cleared when the parent lets go.
//
// Kinds of display objects plug in through three virtuals that the renderer, the
// hit tests and the bounds use: drawContent, contentBounds and hitTestContent,
// which cover the object's own content (not its children), in local coordinates.
// contentVersion changes whenever anything the object or its subtree shows changes,
// so the renderer can keep an image of an unchanged subtree.
//
// Odd input: NaN given to a numeric property is ignored (the value stays).
class DisplayObject : public EventDispatcher {
  public:
    ~DisplayObject() override;

    // Position in the parent's coordinates, in pixels.
    virtual double x() const { return m_matrix.tx; }
    virtual void setX(double value);
    virtual double y() const { return m_matrix.ty; }
    virtual void setY(double value);
    // Scale factors as last set (1 = natural size; negative mirrors).
    double scaleX() const { return m_scaleX; }
    void setScaleX(double value);
    double scaleY() const { return m_scaleY; }
    void setScaleY(double value);
    // Clockwise rotation in degrees, kept in -180..180.
    double rotation() const { return m_rotation; }
    void setRotation(double value);
    // The size of the bounds in the parent's coordinates (strokes included).
    // Setting one changes the scale so that the size matches (for an unrotated
    // object exactly); an object with no content of that extent keeps its scale.
    virtual double width() const;
    virtual void setWidth(double value);
    virtual double height() const;
    virtual void setHeight(double value);

    // 0 (transparent) to 1 (opaque); values outside are kept and clamped when drawn.
    double alpha() const { return m_alpha; }
    void setAlpha(double value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);
    const std::string& name() const { return m_name; }
    void setName(std::string value) { m_name = std::move(value); }

    // Copies of the filters in the order they apply; setting stores copies too, so a
    // filter changed after setting shows only once set again (as in the runtime).
    std::vector<std::shared_ptr<BitmapFilter>> filters() const;
    void setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& value);
    // The stored filters themselves, for the renderer.
    const std::vector<std::shared_ptr<BitmapFilter>>& filterList() const { return m_filters; }

    // The object whose shape (alpha > 0 anywhere in its rendering) limits where this
    // object shows and can be hit; null for none. An object masks one object at a
    // time: taking it as a mask takes it away from its previous masked object.
    // A mask itself is not drawn as part of the display list.
    std::shared_ptr<DisplayObject> mask() const { return m_mask; }
    void setMask(const std::shared_ptr<DisplayObject>& value);
    // The object this one masks, or null (raw back-pointer).
    DisplayObject* maskedObject() const { return m_maskedObject; }

    // A window onto the local content: only the part inside shows and can be hit,
    // and it appears with its top left at the object's origin; the bounds become the
    // window's size. Empty optional for none.
    const std::optional<Rectangle>& scrollRect() const { return m_scrollRect; }
    void setScrollRect(const std::optional<Rectangle>& value);

    // A BlendMode name; unknown names are kept and drawn as "normal".
    const std::string& blendMode() const { return m_blendMode; }
    void setBlendMode(const std::string& value);

    // Whether the object and its subtree are drawn once into an image on the
    // device pixel grid, kept and composited while nothing in them and nothing of
    // their place on the target changes. Meant for detailed art that stays put:
    // showing it again costs a copy instead of tracing every outline anew. Alpha
    // and colour transforms act on the image as a whole.
    bool cacheAsBitmap() const { return m_cacheAsBitmap; }
    void setCacheAsBitmap(bool value);

    // The transform as one object (see Transform); a view of this object.
    Transform transform();
    // The local matrix: local to parent coordinates (scrollRect not included).
    const Matrix& matrix() const { return m_matrix; }
    void setMatrix(const Matrix& value);
    const ColorTransform& colorTransform() const { return m_colorTransform; }
    void setColorTransform(const ColorTransform& value);
    // Local to stage (or to the top of the branch) coordinates, scroll rectangles included.
    Matrix concatenatedMatrix() const;
    // Local to parent coordinates: the scroll rectangle's offset, then the matrix.
    Matrix localToParentMatrix() const;

    // Bounds of this object and its descendants in targetCoordinateSpace's
    // coordinates (null: this object's own). getRect leaves the strokes out.
    Rectangle getBounds(const DisplayObject* targetCoordinateSpace) const;
    Rectangle getRect(const DisplayObject* targetCoordinateSpace) const;
    Rectangle getBounds(const std::shared_ptr<DisplayObject>& target) const {
        return getBounds(target.get());
    }
    Rectangle getRect(const std::shared_ptr<DisplayObject>& target) const { return getRect(target.get()); }

    // Stage (global) and local coordinates; off the stage, the top of the branch
    // stands at the stage's origin.
    Point localToGlobal(const Point& point) const;
    Point globalToLocal(const Point& point) const;
    // The pointer's position in local coordinates.
    double mouseX() const;
    double mouseY() const;

    // Whether stage point (x, y) lies on this object: within its bounds, or with
    // shapeFlag on its actual content (fills, strokes, bitmaps, text boxes) of it or
    // a visible descendant. Scroll rectangles and masks limit the area.
    bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
    // Whether the two objects' bounds on the stage intersect.
    bool hitTestObject(const DisplayObject& other) const;

    // The container this object is in, or null.
    DisplayObjectContainer* parent() const { return m_parent; }
    std::shared_ptr<DisplayObjectContainer> parentShared() const;
    // The stage when the object is on the display list, else null.
    Stage* stage() const;
    std::shared_ptr<Stage> stageShared() const;
    // The topmost object below the stage on this object's path (the main timeline);
    // the stage itself for the stage; null off the display list.
    DisplayObject* root() const;
    // The loading information of the movie: the object's own if it has one, else
    // the stage's while on the stage; may be null.
    std::shared_ptr<LoaderInfo> loaderInfo() const;
    void setLoaderInfo(const std::shared_ptr<LoaderInfo>& value) { m_loaderInfo = value; }

    // The depth a timeline placed the object at, and the depth up to which it clips
    // its following siblings (0: it is not a clipping layer). A clipping child masks
    // every later sibling whose depth is at most clipDepth, and is not drawn itself.
    int32_t depth() const { return m_depth; }
    void setDepth(int32_t value) { m_depth = value; }
    int32_t clipDepth() const { return m_clipDepth; }
    void setClipDepth(int32_t value);

    // Draws the object's own content (not its children) in local coordinates.
    virtual void drawContent(cairo_t* cr) const;
    // The local bounds of the own content, line widths included; empty for none.
    virtual Rectangle contentBounds() const;
    // The same without line widths (what getRect uses); by default contentBounds.
    virtual Rectangle contentRect() const { return contentBounds(); }
    // Whether local point (localX, localY) lies on the own content: within its
    // bounds, or with shapeFlag on what is drawn.
    virtual bool hitTestContent(double localX, double localY, bool shapeFlag) const;
    // Changes whenever what this object or its subtree shows changes. Versions come
    // from one process-wide counter, so a value is never repeated.
    uint64_t contentVersion() const { return m_contentVersion; }
    // Where (local pixels) the own content may show other pixels than it did at
    // version, an earlier contentVersion of this object; nullopt when the object
    // cannot tell, and then all of it may have changed.
    virtual std::optional<Rectangle> contentChangedSince(uint64_t version) const {
        (void)version;
        return std::nullopt;
    }

    // The object as a shared pointer (it must be shared-owned).
    std::shared_ptr<DisplayObject> sharedFromThis();
    std::shared_ptr<const DisplayObject> sharedFromThis() const;

    // Local bounds of this object and its descendants, as local-space rectangles.
    virtual Rectangle localBounds(bool includeStrokes) const;
    // Whether local point (x, y) lies on this object or a descendant (see hitTestPoint).
    virtual bool hitTestLocal(double x, double y, bool shapeFlag) const;

  protected:
    DisplayObject();

    // Tells the renderer that what this object shows changed: bumps the version of
    // this object and of every ancestor.
    void invalidateContent();

    EventDispatcher* eventParent() const override;

  private:
    friend class DisplayObjectContainer;
    friend class Graphics;

    void updateMatrixFromParts();
    // The bounds in stage coordinates (the top of the branch off the stage).
    Rectangle globalBounds() const;

    DisplayObjectContainer* m_parent = nullptr;
    Matrix m_matrix;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_rotation = 0;
    // The angle between the y axis and the x axis beyond the right angle, in radians;
    // only a matrix set from outside brings one.
    double m_skew = 0;
    ColorTransform m_colorTransform;
    double m_alpha = 1;
    bool m_visible = true;
    bool m_cacheAsBitmap = false;
    std::string m_name;
    std::vector<std::shared_ptr<BitmapFilter>> m_filters;
    std::shared_ptr<DisplayObject> m_mask;
    DisplayObject* m_maskedObject = nullptr;
    std::optional<Rectangle> m_scrollRect;
    std::string m_blendMode = "normal";
    std::shared_ptr<LoaderInfo> m_loaderInfo;
    int32_t m_depth = 0;
    int32_t m_clipDepth = 0;
    uint64_t m_contentVersion = 0;
    // Set while the removal events of this object go out.
    bool m_beingRemoved = false;
    // How many clips of this subtree (this object included) the frame loop must
    // visit; kept by DisplayObjectContainer.
    uint32_t m_timelineWork = 0;
};

} // namespace platform
