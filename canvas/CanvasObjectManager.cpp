/*
 * Keeps one process-wide list of canvas objects and the current selection, both as weak pointers,
 * and turns selection changes into flag updates plus CanvasObjectEvents dispatched from the
 * manager. addObject and setSelection prune dead entries first. Walks go over live(), a snapshot
 * of strong pointers that skips dead entries and keeps each object alive for the walk. addObject
 * hooks leaving the stage to cleanUp, which unhooks and calls removeObject. Text settings reach
 * each text box through _pendingSettings, which is set only for the length of one
 * changeSettingsForSelectedObjects call.
 */
#include "canvas/CanvasObjectManager.h"

#include "canvas/CanvasObject.h"
#include "canvas/CanvasObjectEvent.h"
#include "canvas/Text.h"
#include "canvas/tools/TextSettings.h"

#include <algorithm>

namespace canvas {

namespace {

// Position of the first entry pointing at object, or end.
template <class List> typename List::iterator findFirst(List& list, const CanvasObject* object) {
    // Entries match by the address they lock to; only the first match is returned, so an object
    // registered twice keeps its other entry.
    return std::find_if(list.begin(), list.end(), [object](const std::weak_ptr<CanvasObject>& entry) {
        return !entry.expired() && entry.lock().get() == object;
    });
}

} // namespace

std::shared_ptr<CanvasObjectManager> CanvasObjectManager::getInstance() {
    // Built once on the first call; the constructor is private, so make_shared cannot reach it and
    // plain new is used.
    static const std::shared_ptr<CanvasObjectManager> instance =
        std::shared_ptr<CanvasObjectManager>(new CanvasObjectManager());
    return instance;
}

std::vector<std::shared_ptr<CanvasObject>> CanvasObjectManager::live(const ObjectList& list) {
    std::vector<std::shared_ptr<CanvasObject>> result;
    result.reserve(list.size());
    // Each locked pointer keeps its object alive until the returned vector is dropped, even if a
    // listener releases it during a walk.
    for (const auto& entry : list)
        if (auto object = entry.lock())
            result.push_back(std::move(object));
    return result;
}

std::vector<std::shared_ptr<CanvasObject>> CanvasObjectManager::objects() const {
    return live(_objects);
}

std::vector<std::shared_ptr<CanvasObject>> CanvasObjectManager::selectedObjects() const {
    return live(_selectedObjects);
}

void CanvasObjectManager::prune() {
    auto dead = [](const std::weak_ptr<CanvasObject>& entry) { return entry.expired(); };
    std::erase_if(_objects, dead);
    std::erase_if(_selectedObjects, dead);
}

void CanvasObjectManager::notify(const std::shared_ptr<CanvasObject>& object, const std::string& type) {
    dispatchEvent(CanvasObjectEvent::create(object, type));
}

bool CanvasObjectManager::areObjectsSelected() const {
    // Reads the flags of all registered objects, not the selection list, so an object flagged
    // selected outside the manager still counts.
    for (const auto& object : live(_objects))
        if (object->selected())
            return true;
    return false;
}

bool CanvasObjectManager::areObjectsBeingEdited() const {
    for (const auto& object : live(_objects))
        if (object->editing())
            return true;
    return false;
}

void CanvasObjectManager::changeSettingsForSelectedObjects(const std::shared_ptr<TextSettings>& settings) {
    // Set only for this call: changeSettings reads it, so a call at any other time, or with null
    // settings, changes nothing.
    _pendingSettings = settings;
    for (const auto& object : live(_selectedObjects))
        changeSettings(object);
    _pendingSettings = nullptr;
}

void CanvasObjectManager::changeSettings(const std::shared_ptr<CanvasObject>& object) {
    // Only Text objects take settings; other selected objects are passed over.
    if (auto text = std::dynamic_pointer_cast<Text>(object); text && _pendingSettings)
        text->setTextSetting(_pendingSettings);
}

void CanvasObjectManager::addObject(const std::shared_ptr<CanvasObject>& object) {
    if (!object)
        return;
    prune();
    // An object added twice gets two entries in _objects.
    object->addEventListener(platform::Event::REMOVED_FROM_STAGE,
                             platform::listener(this, &CanvasObjectManager::cleanUp));
    _objects.push_back(object);
}

void CanvasObjectManager::cleanUp(platform::Event& event) {
    auto object = event.currentTargetAs<CanvasObject>();
    // A target that is not a CanvasObject is ignored.
    if (!object)
        return;
    object->removeEventListener(platform::Event::REMOVED_FROM_STAGE,
                                platform::listener(this, &CanvasObjectManager::cleanUp));
    // Only the first entry goes; a second entry of the same object stays until the object dies and
    // prune drops it.
    removeObject(object);
}

void CanvasObjectManager::removeObject(const std::shared_ptr<CanvasObject>& object) {
    if (!object)
        return;
    if (auto at = findFirst(_objects, object.get()); at != _objects.end())
        _objects.erase(at);
    if (auto at = findFirst(_selectedObjects, object.get()); at != _selectedObjects.end())
        _selectedObjects.erase(at);
}

// The walks below go over a copy of their list taken when they start: a listener
// that unregisters objects (the canvas removes an empty text box on "deselect")
// shrinks the real list, and the walk must neither skip nor overrun it.

void CanvasObjectManager::setSelection(const std::vector<std::shared_ptr<CanvasObject>>& list) {
    prune();
    // The list is stored before any "select" is sent, so select listeners already see the new
    // selection; null entries become expired entries.
    _selectedObjects.assign(list.begin(), list.end());
    for (const auto& object : list)
        if (object)
            selectObject(object);
    // Second pass: every registered object flagged selected but missing from the new list is
    // deselected.
    for (const auto& object : live(_objects))
        syncListWithSelection(object);
}

void CanvasObjectManager::selectObject(const std::shared_ptr<CanvasObject>& object) {
    if (object->selected())
        return;
    object->setSelected(true);
    notify(object, CanvasObjectEvent::SELECT);
}

void CanvasObjectManager::syncListWithSelection(const std::shared_ptr<CanvasObject>& object) {
    const bool inSelection = findFirst(_selectedObjects, object.get()) != _selectedObjects.end();
    // Objects in the new selection, or not flagged selected, are left alone.
    if (inSelection || !object->selected())
        return;
    object->setSelected(false);
    // Fires "exitEdit" only when the object was editing, and always before "deselect".
    object->setEditing(false);
    notify(object, CanvasObjectEvent::DESELECT);
}

void CanvasObjectManager::deselectAll() {
    for (const auto& object : live(_selectedObjects))
        deselectObject(object);
    // Emptied after the walk, so deselect listeners still see the old selection.
    _selectedObjects = ObjectList();
}

void CanvasObjectManager::deselectObject(const std::shared_ptr<CanvasObject>& object) {
    if (!object->selected())
        return;
    object->setSelected(false);
    if (object->editing())
        object->setEditing(false);
    notify(object, CanvasObjectEvent::DESELECT);
}

void CanvasObjectManager::selectAll() {
    auto registered = live(_objects);
    // With no registered objects, setSelection is not called, so the current selection stays as it
    // is.
    if (!registered.empty())
        setSelection(registered);
}

void CanvasObjectManager::exitEditAll() {
    auto registered = live(_objects);
    for (auto it = registered.rbegin(); it != registered.rend(); ++it)
        if ((*it)->editing())
            (*it)->setEditing(false);
}

void CanvasObjectManager::deleteSelected() {
    auto selection = live(_selectedObjects);
    // Selected objects in edit mode get no "delete" event.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (!(*it)->editing())
            notify(*it, CanvasObjectEvent::DELETE);
}

} // namespace canvas
