/*
 * Keeps a stack of the open modal panels and routes touches through them. A panel joins the stack
 * in onEnter and leaves it in onExit, and the static queries read that stack. onTouchBegan offers
 * a touch to the layers inside the panel and notes the takers in claims_ under the touch id;
 * forward hands later events of that touch to the same layers. An ended touch without a taker goes
 * to the tap handler.
 */
#include "engine/core/ModalLayer.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace {
std::vector<ModalLayer*>& openStack() {
    static auto* stack = new std::vector<ModalLayer*>(); // lives for the process, like the director
    return *stack;
}

// Touch-enabled running layers under `node`, in tree order, not entering nested panels.
void collectLayers(const Node* node, std::vector<Layer*>& out) {
    for (const auto& c : node->getChildren()) {
        // A nested panel claims touches for its own layers, so its whole subtree is left out here.
        if (dynamic_cast<ModalLayer*>(c.get())) continue;
        if (auto* l = dynamic_cast<Layer*>(c.get()); l && l->acceptsTouches()) out.push_back(l);
        collectLayers(c.get(), out);
    }
}
} // namespace

ModalLayer::ModalLayer() {
    touchEnabled_ = true;
    swallows_ = true;
    keypadEnabled_ = true;
    touchPriority_ = TOUCH_PRIORITY;
}

RefPtr<ModalLayer> ModalLayer::create(const Color4B& veil) {
    RefPtr<ModalLayer> panel = create();
    panel->addChild(LayerColor::create(veil), VEIL_Z);
    return panel;
}

const std::vector<ModalLayer*>& ModalLayer::openPanels() { return openStack(); }

ModalLayer* ModalLayer::topmost() { return openStack().empty() ? nullptr : openStack().back(); }

int ModalLayer::panelDepthOf(const Node* node) {
    const auto& stack = openStack();
    for (; node; node = node->getParent()) {
        // With two panels open, a button inside the second one finds index 1 and gives 2.
        auto it = std::find(stack.begin(), stack.end(), node);
        if (it != stack.end()) return static_cast<int>(it - stack.begin()) + 1;
    }
    return 0;
}

void ModalLayer::onEnter() {
    openStack().push_back(this);
    // Counted after the push, so the first panel gets -1025 and a second one above it -1026.
    touchPriority_ = TOUCH_PRIORITY - static_cast<int>(openStack().size());
    Director::getInstance()->getKeyboardFocus()->clearHover(); // what was under the pointer is covered now
    Layer::onEnter();
}

void ModalLayer::onExit() {
    auto& stack = openStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    claims_.clear();
    Layer::onExit();
}

bool ModalLayer::handleKeyBack() { return backHandler_ ? backHandler_() : true; }

std::vector<Layer*> ModalLayer::innerTouchLayers() const {
    std::vector<Layer*> layers;
    collectLayers(this, layers);
    // Lower numbers come first; the stable sort leaves layers of equal priority in tree order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer* a, const Layer* b) { return a->getTouchPriority() < b->getTouchPriority(); });
    return layers;
}

bool ModalLayer::onTouchBegan(Touch* touch) {
    KeepAlive keep(this);
    auto& claimed = claims_[touch->getId()];
    claimed.clear();
    for (Layer* l : innerTouchLayers()) {
        // Asked again because a layer called earlier in this loop may have switched this one off.
        if (!l->acceptsTouches() || !l->onTouchBegan(touch)) continue;
        claimed.emplace_back(l);
        if (l->isSwallowsTouches()) break;
    }
    return true; // nothing below the panel gets the touch
}

void ModalLayer::forward(Touch* touch, Phase phase) {
    KeepAlive keep(this);
    auto it = claims_.find(touch->getId());
    std::vector<RefPtr<Layer>> claimed;
    if (it != claims_.end()) {
        // Works on a copy, since a handler that closes the panel empties claims_ through onExit.
        // The entry stays for further moves but goes before an end or cancel is delivered.
        claimed = it->second;
        if (phase != Phase::Moved) claims_.erase(it);
    }
    for (auto& l : claimed) {
        switch (phase) {
        case Phase::Moved: l->onTouchMoved(touch); break;
        case Phase::Ended: l->onTouchEnded(touch); break;
        case Phase::Cancelled: l->onTouchCancelled(touch); break;
        }
    }
    if (phase == Phase::Ended && claimed.empty() && tapHandler_) {
        auto handler = tapHandler_; // the handler may close the panel
        handler(touch);
    }
}

void ModalLayer::onTouchMoved(Touch* touch) { forward(touch, Phase::Moved); }
void ModalLayer::onTouchEnded(Touch* touch) { forward(touch, Phase::Ended); }
void ModalLayer::onTouchCancelled(Touch* touch) { forward(touch, Phase::Cancelled); }
