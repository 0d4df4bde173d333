/*
 * Keeps an ordered list of shared child objects and holds several things in step with it: each
 * child's back link to this container, the added and removed events, per-subtree timeline-work
 * counts, snapshots for walks in progress, and the marks read by onlyAddedSince. addChildAt and
 * detachChild send their events while the tree is live, then check the child's parent again,
 * because listeners can move things meanwhile. Every change to the list first calls
 * keepChildrenForWalks, and calls childrenReordered unless it only adds on top, so walks, the
 * timeline-work boundary and the marks stay valid. Bounds are cached per content version, and hit
 * testing maps stage points into each child's space, honouring scroll rectangles, masks, clip
 * runs, mouseEnabled and mouseChildren.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/core/Errors.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace platform {

namespace {

// Whether a rectangle holds something for bounds: a horizontal line has no area
// but still has a place. The empty rectangle at the origin holds nothing.
bool hasExtent(const Rectangle& r) {
    // For example {0,0,0,0} holds nothing, while {5,5,0,0}, a bare point away from the origin,
    // does count.
    return r.width > 0 || r.height > 0 || r.x != 0 || r.y != 0;
}

// When aUsed is false, a is only a starting value and b is returned alone. Otherwise the box spans
// both: a={0,0,10,10} and b={5,-2,10,4} give left 0, top -2, right 15 and bottom 10, so
// {0,-2,15,12}.
Rectangle unite(const Rectangle& a, const Rectangle& b, bool aUsed) {
    if (!aUsed)
        return b;
    double left = std::min(a.x, b.x);
    double top = std::min(a.y, b.y);
    double right = std::max(a.right(), b.right());
    double bottom = std::max(a.bottom(), b.bottom());
    return {left, top, right - left, bottom - top};
}

// Sends an event to every object of a subtree, parents before children. The tree
// is read as it stands when each node's turn comes, and nodes are held while their
// listeners run.
void dispatchToSubtree(const std::shared_ptr<DisplayObject>& node, const char* type,
                       bool stillWanted(DisplayObject&)) {
    // Checked at every node before it dispatches, so a subtree that an earlier listener took off
    // the stage gets no further events.
    if (!stillWanted(*node))
        return;
    node->dispatchEvent(Event::create(type));
    auto* container = dynamic_cast<DisplayObjectContainer*>(node.get());
    if (!container)
        return;
    // A copy, so listeners that add or remove children do not upset this loop.
    const std::vector<std::shared_ptr<DisplayObject>> children = container->children();
    for (const auto& child : children) {
        // A child that a listener moved to another container meanwhile is passed over, along with
        // its subtree.
        if (child->parent() == container)
            dispatchToSubtree(child, type, stillWanted);
    }
}

bool isOnStage(DisplayObject& node) {
    return node.stage() != nullptr;
}

} // namespace

// Children may outlive this container through other shared owners. Clearing their links keeps them
// from pointing at a destroyed parent.
DisplayObjectContainer::~DisplayObjectContainer() {
    for (const auto& child : m_children)
        child->m_parent = nullptr;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    // A child that is already here keeps its single entry, so the top index is numChildren()-1.
    // With 3 children and the child at 0, the call becomes addChildAt(child, 2), which is a plain
    // move.
    if (child && child->m_parent == this)
        return addChildAt(child, numChildren() - 1);
    return addChildAt(child, numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child,
                                                                  int32_t index) {
    if (!child)
        throw ArgumentError("addChildAt: the child is null");
    if (child.get() == this)
        throw ArgumentError("addChildAt: an object cannot be added as a child of itself");
    // contains walks up from this container. If the child is one of its ancestors, adding it would
    // make a cycle.
    if (auto* childContainer = dynamic_cast<DisplayObjectContainer*>(child.get());
        childContainer && childContainer->contains(this))
        throw ArgumentError("addChildAt: an object cannot be added as a child of one of its descendants");
    if (dynamic_cast<Stage*>(child.get()))
        throw ArgumentError("addChildAt: the stage cannot be a child");

    // Moving an existing child allows indices 0..n-1 only and sends no events; a new child may
    // also go at n.
    if (child->m_parent == this) {
        if (index < 0 || index >= numChildren())
            throw RangeError("addChildAt: index " + std::to_string(index) + " is out of range");
        setChildIndex(child, index);
        return child;
    }
    if (index < 0 || index > numChildren())
        throw RangeError("addChildAt: index " + std::to_string(index) + " is out of range");

    // The old parent's removal events can change this container, so the index is clamped
    // afterwards. For example, an index of 5 becomes 4 if a listener removed one of this
    // container's children.
    if (DisplayObjectContainer* oldParent = child->m_parent) {
        oldParent->removeChild(child);
        // A removal listener may have changed this container.
        index = std::min(index, numChildren());
        if (child->m_parent)
            throw ArgumentError("addChildAt: a removal listener put the child back into a container");
    }
    // Walks in progress must get their snapshot before the list changes.
    keepChildrenForWalks();
    // On the top fast path the marks survive. The timeline-work boundary grows by one only when
    // every existing child is already known to have no work and the new child has none: with 3
    // children and a boundary of 3, it becomes 4.
    bool onTop = index == numChildren();
    if (onTop) {
        dropMarksIfChangedUnseen();
        if (m_noTimelineWorkBelow == m_children.size() && child->m_timelineWork == 0)
            ++m_noTimelineWorkBelow;
    } else {
        // An insertion below the top shifts the children from index upward. That limits the
        // boundary to index and clears the marks.
        childrenReordered(size_t(index));
    }
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = this;
    // Passes the child's count on to this container and every ancestor.
    if (child->m_timelineWork)
        addTimelineWork(int32_t(child->m_timelineWork));
    invalidateContent();
    // Taking the new version as accounted means the top addition is already explained, so marks
    // taken earlier still answer onlyAddedSince.
    if (onTop)
        m_accountedVersion = contentVersion();

    child->dispatchEvent(Event::create(Event::ADDED, true));
    // The "added" listeners may already have moved the child, so addedToStage goes out only if it
    // is still here and this container is on a stage.
    if (child->m_parent == this && stage())
        dispatchToSubtree(child, Event::ADDED_TO_STAGE, isOnStage);
    return child;
}

std::shared_ptr<DisplayObject>
DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child) {
    if (!child)
        throw ArgumentError("removeChild: the child is null");
    // Identity is checked through the back link, so this throws for a null pointer or for a child
    // held by some other container.
    if (child->m_parent != this)
        throw ArgumentError("removeChild: the object is not a child of this container");
    detachChild(child);
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int32_t index) {
    if (index < 0 || index >= numChildren())
        throw RangeError("removeChildAt: index " + std::to_string(index) + " is out of range");
    // The shared pointer is copied out first, so the child stays alive after erase and can be
    // returned.
    std::shared_ptr<DisplayObject> child = m_children[size_t(index)];
    detachChild(child);
    return child;
}

void DisplayObjectContainer::detachChild(const std::shared_ptr<DisplayObject>& child) {
    // The events go out while the child is still in place, so that "removed"
    // bubbles through this container and listeners can still reach the stage. A
    // listener that removes the child again detaches it without a second round of
    // events, which would otherwise recurse without end.
    if (!child->m_beingRemoved) {
        // Set for the duration of the events. A nested removal of the same child sees the flag and
        // skips straight to detaching it.
        child->m_beingRemoved = true;
        try {
            child->dispatchEvent(Event::create(Event::REMOVED, true));
            if (child->m_parent == this && stage())
                dispatchToSubtree(child, Event::REMOVED_FROM_STAGE, isOnStage);
        } catch (...) {
            // The flag is reset before rethrowing, so a later removal sends its events again.
            child->m_beingRemoved = false;
            throw;
        }
        child->m_beingRemoved = false;
        // A listener may have moved or removed the child meanwhile.
        if (child->m_parent != this)
            return;
    }
    // The child is looked up by value rather than by index, because listeners may have shifted its
    // position.
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end()) {
        keepChildrenForWalks();
        // Erasing shifts every child after it, so the boundary and the marks are updated from this
        // position.
        childrenReordered(size_t(found - m_children.begin()));
        m_children.erase(found);
    }
    child->m_parent = nullptr;
    if (child->m_timelineWork)
        addTimelineWork(-int32_t(child->m_timelineWork));
    invalidateContent();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int32_t index) const {
    if (index < 0 || index >= numChildren())
        throw RangeError("getChildAt: index " + std::to_string(index) + " is out of range");
    return m_children[size_t(index)];
}

// A linear scan from the back of the list. With duplicate names, the lowest index wins.
std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (const auto& child : m_children) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

int32_t DisplayObjectContainer::getChildIndex(const std::shared_ptr<DisplayObject>& child) const {
    if (!child)
        throw ArgumentError("getChildIndex: the child is null");
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        throw ArgumentError("getChildIndex: the object is not a child of this container");
    return static_cast<int32_t>(found - m_children.begin());
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int32_t index) {
    // Throws first for a null child or one that is not here, and only then checks the index.
    int32_t current = getChildIndex(child);
    if (index < 0 || index >= numChildren())
        throw RangeError("setChildIndex: index " + std::to_string(index) + " is out of range");
    if (current == index)
        return;
    keepChildrenForWalks();
    // Only the span between the two positions moves. Moving from 5 to 2 shifts positions 2..5, so
    // the update starts at 2.
    childrenReordered(size_t(std::min(current, index)));
    m_children.erase(m_children.begin() + current);
    m_children.insert(m_children.begin() + index, child);
    invalidateContent();
}

void DisplayObjectContainer::addTimelineWork(int32_t delta) {
    // The sum is taken in 64 bits and then truncated to 32. For example, a count of 5 with a delta
    // of -2 gives 3.
    m_timelineWork = uint32_t(int64_t(m_timelineWork) + delta);
    for (DisplayObjectContainer* node = m_parent; node; node = node->m_parent) {
        node->m_timelineWork = uint32_t(int64_t(node->m_timelineWork) + delta);
        // Some child, wherever it stands, has work now.
        if (delta > 0)
            node->m_noTimelineWorkBelow = 0;
    }
}

void DisplayObjectContainer::childrenReordered(size_t index) {
    // Children below index keep their place, so what is known about them still holds. The marks
    // cannot describe a reorder, so all of them are cleared.
    m_noTimelineWorkBelow = std::min(m_noTimelineWorkBelow, index);
    m_marks.fill({});
}

DisplayObjectContainer::ChildrenMark DisplayObjectContainer::markChildren() const {
    // A change the marks never saw makes the old marks useless, so they are dropped before the
    // current version is taken as accounted.
    dropMarksIfChangedUnseen();
    m_accountedVersion = contentVersion();
    ChildrenMark now{contentVersion(), m_children.size()};
    // The same version and count are stored only once. A new mark goes into the four-slot ring,
    // replacing the oldest: with m_nextMark at 3 it writes slot 3, and the next write goes to slot
    // 0.
    for (const ChildrenMark& mark : m_marks)
        if (mark.version == now.version && mark.count == now.count)
            return now;
    m_marks[m_nextMark] = now;
    m_nextMark = (m_nextMark + 1) % m_marks.size();
    return now;
}

bool DisplayObjectContainer::onlyAddedSince(const ChildrenMark& mark) const {
    // An unexplained version change or a zeroed mark gives false. Otherwise the answer is whether
    // the mark is still among the kept ones.
    if (contentVersion() != m_accountedVersion || mark.version == 0)
        return false;
    for (const ChildrenMark& kept : m_marks)
        if (kept.version == mark.version && kept.count == mark.count)
            return true;
    return false;
}

void DisplayObjectContainer::dropMarksIfChangedUnseen() const {
    // A change of the container's own (its drawing, its place) comes with a new
    // version that no noted change explains.
    if (contentVersion() != m_accountedVersion)
        m_marks.fill({});
}

// A mark survives only if the changed child sits above the mark's count and within the top 32.
// With mark count 10 and 12 children, indices 11 and 10 are checked, so a change to index 5 drops
// the mark. With 100 children, only 99 down to 68 are checked.
void DisplayObjectContainer::noteChildChanged(const DisplayObject& child, uint64_t version) {
    dropMarksIfChangedUnseen();
    m_accountedVersion = version;
    // The children added last are looked for from the top; a mark survives a
    // change of a child added after it, and is dropped otherwise (or when the
    // child is too far down to find quickly).
    constexpr size_t LOOK_DOWN = 32;
    for (ChildrenMark& mark : m_marks) {
        if (mark.version == 0)
            continue;
        bool addedAfter = false;
        size_t size = m_children.size();
        for (size_t i = size; i > mark.count && size - i < LOOK_DOWN; --i) {
            if (m_children[i - 1].get() == &child) {
                addedAfter = true;
                break;
            }
        }
        if (!addedAfter)
            mark = {};
    }
}

void DisplayObjectContainer::keepChildrenForWalks() {
    // Walks are visited from the innermost outward, stopping at the first one that already has a
    // copy. When a walk got its copy, every outer walk without one got a copy at the same time, so
    // the walks beyond it need nothing.
    for (ChildrenWalk* walk = m_walks; walk && !walk->m_before; walk = walk->m_outer)
        walk->m_before = m_children;
}

// Walks form a stack through m_outer, so they must end in the reverse of the order they began, as
// scoped objects do.
DisplayObjectContainer::ChildrenWalk::ChildrenWalk(DisplayObjectContainer& container)
    : m_container(container), m_outer(container.m_walks) {
    container.m_walks = this;
}

DisplayObjectContainer::ChildrenWalk::~ChildrenWalk() {
    m_container.m_walks = m_outer;
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    // Follows the parent links up from child. A null child gives false, and child == this gives
    // true.
    for (const DisplayObject* node = child; node; node = node->parent()) {
        if (node == this)
            return true;
    }
    return false;
}

Rectangle DisplayObjectContainer::localBounds(bool includeStrokes) const {
    // A scroll rectangle replaces the computed bounds completely.
    if (scrollRect())
        return *scrollRect();
    // Slot 0 holds the bounds without strokes and slot 1 with them. Each is recomputed only when
    // the content version has moved.
    KeptBounds& kept = m_keptBounds[includeStrokes ? 1 : 0];
    if (!kept.valid || kept.version != contentVersion()) {
        kept.bounds = computeLocalBounds(includeStrokes);
        kept.version = contentVersion();
        kept.valid = true;
    }
    return kept.bounds;
}

Rectangle DisplayObjectContainer::computeLocalBounds(bool includeStrokes) const {
    Rectangle own = includeStrokes ? contentBounds() : contentRect();
    // An empty own rectangle at the origin does not drag the result to (0,0). Only children with
    // extent are united, each after mapping into this container's space.
    bool used = hasExtent(own);
    Rectangle result = own;
    for (const auto& child : m_children) {
        Rectangle childBounds = child->localBounds(includeStrokes);
        if (!hasExtent(childBounds))
            continue;
        result = unite(result, child->localToParentMatrix().transformBounds(childBounds), used);
        used = true;
    }
    return used ? result : Rectangle();
}

bool DisplayObjectContainer::hitTestLocal(double x, double y, bool shapeFlag) const {
    if (!shapeFlag)
        return localBounds(true).contains(x, y);
    if (scrollRect() && !scrollRect()->contains(x, y))
        return false;
    if (mask()) {
        // The mask is tested in stage space, so the local point is mapped out through the full
        // matrix.
        Point global = concatenatedMatrix().transformPoint({x, y});
        if (!mask()->hitTestPoint(global.x, global.y, true))
            return false;
    }
    if (hitTestContent(x, y, true))
        return true;
    for (const auto& child : m_children) {
        if (!child->visible() || child->maskedObject())
            continue;
        // Each child is tested in its own space, through the inverse of its placement.
        Point local = child->localToParentMatrix().inverted().transformPoint({x, y});
        if (child->hitTestLocal(local.x, local.y, true))
            return true;
    }
    return false;
}

std::vector<std::shared_ptr<DisplayObject>>
DisplayObjectContainer::getObjectsUnderPoint(const Point& point) const {
    std::vector<std::shared_ptr<DisplayObject>> found;
    collectObjectsUnder(point.x, point.y, found);
    return found;
}

void DisplayObjectContainer::collectObjectsUnder(double stageX, double stageY,
                                                 std::vector<std::shared_ptr<DisplayObject>>& out) const {
    // Each hit child is pushed before its descendants, so the result runs back to front with
    // parents first. A failed scroll rectangle or mask on a child skips its whole subtree.
    for (const auto& child : m_children) {
        if (!child->visible() || child->maskedObject())
            continue;
        Point local = child->globalToLocal({stageX, stageY});
        if (child->scrollRect() && !child->scrollRect()->contains(local.x, local.y))
            continue;
        if (child->mask() && !child->mask()->hitTestPoint(stageX, stageY, true))
            continue;
        if (child->hitTestContent(local.x, local.y, true))
            out.push_back(child);
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get()))
            container->collectObjectsUnder(stageX, stageY, out);
    }
}

std::shared_ptr<InteractiveObject> DisplayObjectContainer::interactiveObjectUnderPoint(double x, double y) {
    bool hit = false;
    auto target = pick(x, y, hit);
    // The stage takes whatever nothing else takes.
    if (!target && dynamic_cast<Stage*>(this))
        return std::static_pointer_cast<InteractiveObject>(sharedFromThis());
    return target;
}

std::shared_ptr<InteractiveObject> DisplayObjectContainer::pick(double stageX, double stageY, bool& hit) {
    hit = false;
    if (!visible())
        return nullptr;
    // This container's own visibility, scroll rectangle and mask are checked here, so a nested
    // container filters itself when recursed into.
    Point local = globalToLocal({stageX, stageY});
    if (scrollRect() && !scrollRect()->contains(local.x, local.y))
        return nullptr;
    if (mask() && !mask()->hitTestPoint(stageX, stageY, true))
        return nullptr;
    auto self = std::static_pointer_cast<InteractiveObject>(sharedFromThis());
    auto selfIfEnabled = [&] { return mouseEnabled() ? self : nullptr; };

    // Topmost child first. A hit on something that cannot take the pointer (a
    // mouse-disabled object) lets the search go on below it, as the runtime does;
    // when nothing below takes it either, it counts for this container.
    // Timeline items masked by a clipping item show, and take the pointer, only
    // inside it: the same runs as the renderer draws (following items placed
    // above the clipper's depth and up to its clip depth).
    std::vector<const DisplayObject*> clipperOf(m_children.size(), nullptr);
    // Each clipper claims the children that follow it while their depth lies in (depth,
    // clipDepth]. Then i jumps to the end of that run. For example, a clipper at depth 3 with
    // clipDepth 6, followed by depths 4, 5 and 7, claims 4 and 5; depth 7 ends the run.
    for (size_t i = 0; i < m_children.size(); ++i) {
        const DisplayObject& clipper = *m_children[i];
        if (clipper.clipDepth() <= 0)
            continue;
        size_t j = i + 1;
        for (; j < m_children.size() && m_children[j]->depth() > clipper.depth() &&
               m_children[j]->depth() <= clipper.clipDepth();
             ++j)
            clipperOf[j] = &clipper;
        i = j - 1;
    }
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const auto& child = *it;
        if (!child->visible() || child->maskedObject() || child->clipDepth() > 0)
            continue;
        // Turns the reverse iterator into a forward index. At rbegin, rend minus it is the size,
        // so the index is size-1.
        const DisplayObject* clipper = clipperOf[size_t(m_children.rend() - it) - 1];
        if (clipper && !clipper->hitTestPoint(stageX, stageY, true))
            continue;
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get())) {
            bool childHit = false;
            // The child container applies its own visibility, scroll rectangle and mask inside
            // pick.
            auto target = container->pick(stageX, stageY, childHit);
            if (!childHit)
                continue;
            hit = true;
            if (!mouseChildren())
                return selfIfEnabled();
            if (target)
                return target;
            // There was a hit, but no target took it, so the search goes on below while hit is
            // kept.
            continue;
        }
        Point childLocal = child->globalToLocal({stageX, stageY});
        if (child->scrollRect() && !child->scrollRect()->contains(childLocal.x, childLocal.y))
            continue;
        if (child->mask() && !child->mask()->hitTestPoint(stageX, stageY, true))
            continue;
        if (!child->hitTestContent(childLocal.x, childLocal.y, true))
            continue;
        hit = true;
        if (!mouseChildren())
            return selfIfEnabled();
        auto interactive = std::dynamic_pointer_cast<InteractiveObject>(child);
        if (interactive && interactive->mouseEnabled())
            return interactive;
        // Plain content (a shape, a bitmap) belongs to its container.
        if (!interactive && mouseEnabled())
            return self;
    }
    // This container takes a passed-over hit from a child, or a hit on its own drawing, but only
    // when mouseEnabled is set; otherwise it returns null while still reporting the hit.
    if (hit || hitTestContent(local.x, local.y, true)) {
        hit = true;
        return selfIfEnabled();
    }
    return nullptr;
}

} // namespace platform
