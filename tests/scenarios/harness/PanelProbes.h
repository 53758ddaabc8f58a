#pragma once
// Probes for the tests that check what a screen draws stays on the panel that frames it: the window
// sizes the shots use, a node's box in window pixels, the panels' card colour, and the points just
// outside a box where the card must go on (content scale 1: points are window pixels).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Node.h"

namespace PanelProbes {

struct WindowSize {
    int w, h;
};
inline constexpr WindowSize SHOT_SIZES[] = {{960, 640}, {1280, 720}, {2560, 1440}};

inline std::string sizeName(const WindowSize& size) { return std::to_string(size.w) + "x" + std::to_string(size.h); }

// The node's box in window pixels.
inline Rect windowBox(const Node* n) {
    const Point a = n->convertToWorldSpace({0, 0});
    const Point b = n->convertToWorldSpace({n->getContentSize().width, n->getContentSize().height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The panels' cream card (#FFF6E5).
inline bool cream(const Color4B& c) { return c.r > 235 && c.g > 225 && c.b > 205; }

// The middles of the box's sides, each `gap` pixels outside it.
enum Side : unsigned { LEFT = 1, RIGHT = 2, BELOW = 4, ABOVE = 8, ALL_SIDES = 15 };
inline std::vector<Point> justOutside(const Rect& box, float gap, unsigned sides) {
    std::vector<Point> out;
    if (sides & LEFT) out.push_back({box.minX() - gap, box.midY()});
    if (sides & RIGHT) out.push_back({box.maxX() + gap, box.midY()});
    if (sides & BELOW) out.push_back({box.midX(), box.minY() - gap});
    if (sides & ABOVE) out.push_back({box.midX(), box.maxY() + gap});
    return out;
}

// Every label under `n`, `n` included, in drawing order.
inline void labelsOf(Node* n, std::vector<Label*>& out) {
    if (auto* l = dynamic_cast<Label*>(n)) out.push_back(l);
    for (const auto& c : n->getChildren()) labelsOf(c.get(), out);
}

} // namespace PanelProbes
