#pragma once
// Nodes drawn above whatever scene runs, after it, in every frame: notices that must outlive a scene
// switch (the achievement banner). An overlay node is entered by hand when added, so its actions and
// scheduled call-backs run whatever the scene; it is retained until removed. A key observer sees each
// key press before the running scene and may take it.
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace Overlay {

// Adds a node (retained, entered) above the scene; added again, it moves to the top.
void add(Node* node);
// Exits and releases the node; an absent node is ignored.
void remove(Node* node);
bool contains(const Node* node);
size_t count();

// Called by the director after drawing the running scene.
void visitAll(RenderContext& ctx, const Affine& toPixels);

// One observer at a time (null clears it); true from it means the key was taken.
void setKeyObserver(std::function<bool(const KeyEvent&)> observer);
// Called by the director for each key press; true when the observer took it.
bool offerKey(const KeyEvent& event);

// Removes every node and the observer (the director's reset).
void clear();

} // namespace Overlay
