#pragma once
// A modal panel. While it is in the running scene nothing below it gets touches or keys: it claims
// every touch ahead of all other handlers and hands it first to the touch-enabled layers inside it
// (its button rows, by their own priority), so its buttons always work; a touch none of them
// claims is the panel's own (a tap on the veil, see setTapHandler). Open panels form a stack in the
// order they entered; the topmost gets the Back key first, and the keyboard focus and key bindings
// work on the topmost panel only (see KeyboardFocus).
//
// Opening: scene->addChild(panel) (the scene or a layer owns it); closing: panel->close().
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Layer.h"

class ModalLayer : public Layer {
public:
    // Below every other handler (button rows claim at -128); each open panel sits one lower.
    static constexpr int TOUCH_PRIORITY = -1024;
    static constexpr int VEIL_Z = -1000;

    static RefPtr<ModalLayer> create() { return RefPtr<ModalLayer>(new ModalLayer()); }
    // A panel over a window-sized veil of that colour (drawn below the panel's other children).
    static RefPtr<ModalLayer> create(const Color4B& veil);
    ModalLayer();

    // The open panels of the running scene, bottom to top (borrowed), and the topmost one or null.
    static const std::vector<ModalLayer*>& openPanels();
    static ModalLayer* topmost();
    bool isTopmost() const { return topmost() == this; }
    // 1 + the stack index of the nearest open panel at or above the node, 0 outside every panel.
    static int panelDepthOf(const Node* node);

    // Back while this panel is topmost: the handler returns true when it took the key; false lets
    // the key go on to the panels and layers below. Without a handler the panel takes Back and does
    // nothing, so Back never acts on a screen behind an open panel.
    void setBackHandler(std::function<bool()> handler) { backHandler_ = std::move(handler); }
    // Runs when a touch that no layer inside the panel claimed ends (for "tap anywhere to go on").
    void setTapHandler(std::function<void(Touch*)> handler) { tapHandler_ = std::move(handler); }
    // Takes the panel off the screen (its parent lets go of it).
    void close() { removeFromParent(); }

    bool handleKeyBack() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onEnter() override;
    void onExit() override;

private:
    enum class Phase { Moved, Ended, Cancelled };
    void forward(Touch* touch, Phase phase);
    std::vector<Layer*> innerTouchLayers() const;

    std::function<bool()> backHandler_;
    std::function<void(Touch*)> tapHandler_;
    std::map<int, std::vector<RefPtr<Layer>>> claims_; // touch id -> the inner layers that claimed it
};
