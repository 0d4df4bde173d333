#pragma once

#include "platform/events/EventDispatcher.h"

#include <memory>
#include <vector>

namespace platform {
class Event;
}

namespace canvas {

class CanvasObject;
class TextSettings;

// The one registry of canvas objects for the whole process, shared by every
// canvas: the registered objects, in order of registration (an object added twice
// stands twice), and the current selection. It sets the objects' flags and
// reports "select", "deselect" and "delete" as CanvasObjectEvents dispatched from
// itself; it never adds or removes display objects. An object is unregistered when
// it leaves the stage.
//
// The registry holds its objects weakly: an object that its canvas dropped (or
// that never reached the stage) is forgotten once nothing else holds it, so the
// process-wide manager keeps no dead canvas's objects alive.
class CanvasObjectManager : public platform::EventDispatcher {
  public:
    static std::shared_ptr<CanvasObjectManager> getInstance();

    // Whether any registered object has its selected / editing flag set (the flags
    // count, not the selection list).
    bool areObjectsSelected() const;
    bool areObjectsBeingEdited() const;
    // Gives the settings to every selected text box; null changes nothing.
    void changeSettingsForSelectedObjects(const std::shared_ptr<TextSettings>& settings);
    // Registers object (not null) and unregisters it when it leaves the stage.
    void addObject(const std::shared_ptr<CanvasObject>& object);
    // Makes a copy of list the selection: selects the new objects ("select" for
    // each that was not selected), then deselects every other registered selected
    // object (edit mode ended, then "deselect").
    void setSelection(const std::vector<std::shared_ptr<CanvasObject>>& list);
    // Deselects the objects of the selection (ending edit mode), "deselect" for
    // each, and empties it.
    void deselectAll();
    // Selects every registered object; with none registered, nothing happens.
    void selectAll();
    // Ends edit mode of every registered object, last registered first.
    void exitEditAll();
    // Reports "delete" for every selected object not in edit mode, last first.
    // Removing them is up to the listeners.
    void deleteSelected();
    // Takes the first occurrence out of the registry and of the selection; null
    // or an unknown object does nothing.
    void removeObject(const std::shared_ptr<CanvasObject>& object);

    // The live registered objects and the selection, for inspection.
    std::vector<std::shared_ptr<CanvasObject>> objects() const;
    std::vector<std::shared_ptr<CanvasObject>> selectedObjects() const;

  private:
    // getInstance() makes the one manager; nothing else can.
    CanvasObjectManager() = default;

    using ObjectList = std::vector<std::weak_ptr<CanvasObject>>;

    void cleanUp(platform::Event& event);
    void selectObject(const std::shared_ptr<CanvasObject>& object);
    void deselectObject(const std::shared_ptr<CanvasObject>& object);
    void syncListWithSelection(const std::shared_ptr<CanvasObject>& object);
    void changeSettings(const std::shared_ptr<CanvasObject>& object);
    void notify(const std::shared_ptr<CanvasObject>& object, const std::string& type);
    // Drops the entries of dead objects, so neither list grows without bound.
    void prune();
    static std::vector<std::shared_ptr<CanvasObject>> live(const ObjectList& list);

    ObjectList _objects;
    ObjectList _selectedObjects;
    std::shared_ptr<TextSettings> _pendingSettings;
};

} // namespace canvas
