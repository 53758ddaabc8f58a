#pragma once
// The root of what is on screen: a node the size of the window whose origin is the window's
// lower left corner.
#include "engine/core/Node.h"

class Scene : public Node {
public:
    static RefPtr<Scene> create() { return RefPtr<Scene>(new Scene()); }
    Scene();
    // True for a transition, which the director treats specially.
    virtual bool isTransition() const { return false; }
};
