#pragma once

#include "platform/display/InteractiveObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A display object with children, drawn in index order (0 at the back). It owns
// its children.
//
// Adding a child that is in another container removes it from there first (with
// that container's removal events). Adding dispatches "added" (bubbling) to the
// child, then, when the container is on the stage, "addedToStage" to the child and
// each of its descendants, parents before children. Removing dispatches "removed"
// (bubbling) to the child and "removedFromStage" to the subtree before the child
// goes, so listeners still see it in place. Moving a child within its container
// dispatches nothing.
//
// Misuse raises: ArgumentError for a null child, a child that is not here, or
// adding a container to itself or to one of its descendants; RangeError for an
// index out of range.
class DisplayObjectContainer : public InteractiveObject {
  public:
    ~DisplayObjectContainer() override;

    // Adds child on top; returns it.
    std::shared_ptr<DisplayObject> addChild(const std::shared_ptr<DisplayObject>& child);
    // Adds child at index 0..numChildren (the end means on top); returns it.
    std::shared_ptr<DisplayObject> addChildAt(const std::shared_ptr<DisplayObject>& child, int32_t index);
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> removeChildAt(int32_t index);

    std::shared_ptr<DisplayObject> getChildAt(int32_t index) const;
    // The first child of that name, or null.
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    int32_t getChildIndex(const std::shared_ptr<DisplayObject>& child) const;
    // Moves child to index 0..numChildren-1, the others keeping their order.
    void setChildIndex(const std::shared_ptr<DisplayObject>& child, int32_t index);
    int32_t numChildren() const { return static_cast<int32_t>(m_children.size()); }
    // Whether child is this container or one of its descendants.
    bool contains(const DisplayObject* child) const;
    bool contains(const std::shared_ptr<DisplayObject>& child) const { return contains(child.get()); }

    // Whether the pointer can pick the children; when false, a hit on a child makes
    // this container the target.
    bool mouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool value) {
        m_mouseChildren = value;
        pointerRulesChanged();
    }

    // The visible descendants whose own content lies under stage point `point`,
    // back to front. Scroll rectangles and masks of the path limit the area.
    std::vector<std::shared_ptr<DisplayObject>> getObjectsUnderPoint(const Point& point) const;

    // The object that receives pointer events at stage point (x, y): the topmost
    // visible descendant (or this container) hit on its content, made interactive:
    // a non-interactive object passes the hit to its container, a container with
    // mouseChildren false takes the hits of its descendants, and objects with
    // mouseEnabled false are passed over: what lies below them gets the hit, and
    // when nothing there takes it, their nearest container that takes the mouse
    // does (a button whose face does not take the mouse still gets the press).
    // Timeline items under a clipping layer are hit only inside it. Null when
    // nothing takes it.
    std::shared_ptr<InteractiveObject> interactiveObjectUnderPoint(double x, double y);

    // The children, for the renderer (index order).
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return m_children; }

    // How many clips of object's subtree, object included, have timeline work
    // that the frame loop must do (MovieClip tells its own). A subtree without
    // any is passed over whole, however many clips it holds.
    static uint32_t timelineWorkIn(const DisplayObject& object) { return object.m_timelineWork; }

    // The children as they stand now: their number at the current content version.
    struct ChildrenMark {
        uint64_t version = 0;
        size_t count = 0;
    };
    // Notes the children as they stand, for onlyAddedSince.
    ChildrenMark markChildren() const;
    // Whether, since mark, the container changed only by children added on top
    // (and changes to those), at little cost however many children it holds.
    // False when it cannot tell (the few most recent marks are remembered).
    bool onlyAddedSince(const ChildrenMark& mark) const;

    // The children as they stood when the walk began, for as long as it lasts,
    // whatever the code it runs does to the list meanwhile. The list is copied
    // only when it does change, so a walk that changes nothing costs no copy.
    // The container must outlive the walk.
    class ChildrenWalk {
      public:
        explicit ChildrenWalk(DisplayObjectContainer& container);
        ~ChildrenWalk();
        ChildrenWalk(const ChildrenWalk&) = delete;
        ChildrenWalk& operator=(const ChildrenWalk&) = delete;

        const std::vector<std::shared_ptr<DisplayObject>>& children() const {
            return m_before ? *m_before : m_container.m_children;
        }
        // Where to start looking for children with timeline work: those before
        // it have none.
        size_t firstWithTimelineWork() const { return m_before ? 0 : m_container.m_noTimelineWorkBelow; }
        // Notes that the child at index has no timeline work.
        void noteNoTimelineWork(size_t index) {
            if (!m_before && m_container.m_noTimelineWorkBelow == index)
                m_container.m_noTimelineWorkBelow = index + 1;
        }

      private:
        friend class DisplayObjectContainer;
        DisplayObjectContainer& m_container;
        std::optional<std::vector<std::shared_ptr<DisplayObject>>> m_before;
        ChildrenWalk* m_outer;
    };

    Rectangle localBounds(bool includeStrokes) const override;
    bool hitTestLocal(double x, double y, bool shapeFlag) const override;

  protected:
    DisplayObjectContainer() = default;

    // Counts delta more clips with timeline work in this subtree (and in every
    // ancestor's).
    void addTimelineWork(int32_t delta);

  private:
    friend class DisplayObject;

    // Hands the list as it stands to every walk in progress that has no copy yet;
    // called before any change to it.
    void keepChildrenForWalks();
    // Called before the list changes other than by a child added on top at
    // index, or the first of them at index moves.
    void childrenReordered(size_t index);
    // Called by DisplayObject::invalidateContent when child's content changes to
    // version, before this container takes the version too.
    void noteChildChanged(const DisplayObject& child, uint64_t version);
    // Forgets the marks when the container changed since it last accounted for a change.
    void dropMarksIfChangedUnseen() const;

    Rectangle computeLocalBounds(bool includeStrokes) const;
    void detachChild(const std::shared_ptr<DisplayObject>& child);
    void collectObjectsUnder(double stageX, double stageY,
                             std::vector<std::shared_ptr<DisplayObject>>& out) const;
    std::shared_ptr<InteractiveObject> pick(double stageX, double stageY, bool& hit);

    bool m_mouseChildren = true;
    std::vector<std::shared_ptr<DisplayObject>> m_children;
    // localBounds(false) and localBounds(true) as of a content version. Every
    // change that moves a bound (a child added, removed or moved, a drawing, a
    // scroll rectangle) gives the container a new version, so a mask of thousands
    // of discs is not walked again while it stays the same.
    struct KeptBounds {
        uint64_t version = 0;
        bool valid = false;
        Rectangle bounds;
    };
    mutable KeptBounds m_keptBounds[2];
    // The innermost walk in progress over the children, if any.
    ChildrenWalk* m_walks = nullptr;
    // The children before this index have no timeline work.
    size_t m_noTimelineWorkBelow = 0;
    // The last marks taken (count 0 and version 0: none), and the content
    // version as of the last change the marks account for.
    mutable std::array<ChildrenMark, 4> m_marks{};
    mutable size_t m_nextMark = 0;
    mutable uint64_t m_accountedVersion = 0;
};

} // namespace platform
