#pragma once
// One finger (or the mouse) on the screen, in points with y upwards.
#include "engine/core/Geometry.h"

class Touch {
public:
    Touch(int id, const Point& location) : id_(id), location_(location), previous_(location), start_(location) {}

    int getId() const { return id_; }
    const Point& getLocation() const { return location_; }
    const Point& getPreviousLocation() const { return previous_; }
    const Point& getStartLocation() const { return start_; }
    Point getDelta() const { return location_ - previous_; }
    // The location times the content scale factor: window pixels, origin lower left.
    Point getLocationInPixels() const;

    void moveTo(const Point& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Point location_;
    Point previous_;
    Point start_;
};
