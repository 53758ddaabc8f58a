#pragma once
// The scene graph's element. Positions and sizes are in points (window pixels divided by the
// content scale factor); y grows upwards. Children are kept ordered by z, then by arrival, and
// children with negative z are drawn before their parent. A node is "running" while it is part of
// the running scene (or was entered by hand); only then do its actions and scheduled call-backs run.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class Action;
class Renderer;
class Touch;

struct RenderContext {
    Renderer* renderer = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

class Node : public Ref {
public:
    static RefPtr<Node> create() { return RefPtr<Node>(new Node()); }
    Node();
    ~Node() override;

    // --- Geometry ---------------------------------------------------------------------------
    void setPosition(const Point& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    const Point& getPosition() const { return position_; }
    void setPositionInPixels(const Point& p);
    Point getPositionInPixels() const;

    // Fractions of the content size; (0.5, 0.5) centres the node on its position.
    void setAnchorPoint(const Point& p) { anchorPoint_ = p; }
    const Point& getAnchorPoint() const { return anchorPoint_; }
    Point getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // Scenes, layers and menus place their origin at their position whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setContentSize(const Size& size) { contentSize_ = size; }
    const Size& getContentSize() const { return contentSize_; }
    Size getContentSizeInPixels() const;
    // The node's rectangle in its parent's space, in points and in pixels.
    Rect boundingBox() const;
    Rect boundingBoxInPixels() const;

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    int getZOrder() const { return zOrder_; }
    // Re-sorts the node among its siblings.
    void setZOrder(int z);
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Colour applies to the node's own drawing; opacity also fades its children.
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }

    // --- Tree -------------------------------------------------------------------------------
    // The parent owns its children from here on.
    void addChild(const RefPtr<Node>& child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : -1); }
    void addChild(const RefPtr<Node>& child, int z) { addChild(child, z, child ? child->tag_ : -1); }
    virtual void addChild(const RefPtr<Node>& child, int z, int tag);

    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;

    // With cleanup the node's actions and call-backs (and its children's) are dropped for good;
    // without, they are only paused and come back when the node is added again.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int z);

    // --- Life cycle -------------------------------------------------------------------------
    // Entering resumes the node's actions and call-backs, exiting pauses them; both recurse.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops every action and call-back of the node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions ----------------------------------------------------------------------------
    // The action manager holds the action until it ends or is stopped; the result is borrowed.
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- Scheduled call-backs ---------------------------------------------------------------
    // update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // A named call-back every `interval` seconds (0 = every frame).
    void schedule(const std::string& key, std::function<void(float)> fn, float interval = 0);
    void scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Member-function forms: node->schedule(&GameScene::onlineUpdate, 0.5f).
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0) {
        T* self = static_cast<T*>(this);
        schedule(memberKey(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unschedule(memberKey(fn));
    }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const {
        return isScheduled(memberKey(fn));
    }
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- Space conversion (points) ----------------------------------------------------------
    Affine nodeToParentTransform() const;
    Affine parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    // Relative to the anchor point instead of the lower left corner.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    // True when this node and every ancestor are visible.
    bool isVisibleOnScreen() const;

    // --- Drawing ----------------------------------------------------------------------------
    // Children are clipped to this window rectangle (pixels, origin lower left) while drawn.
    void setScissorRect(const Rect& windowPixels);
    void clearScissorRect() { hasScissor_ = false; }
    bool hasScissorRect() const { return hasScissor_; }
    const Rect& getScissorRect() const { return scissor_; }

    // toPixels maps the parent's space to window pixels.
    virtual void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity);
    // Draws the node itself; toPixels maps its own space to window pixels.
    virtual void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) {}

    static float contentScale();

protected:
    template <class F>
    static std::string memberKey(F fn) {
        char buf[sizeof(F)];
        std::memcpy(buf, &fn, sizeof(F));
        return std::string("member:") + std::string(buf, sizeof(F));
    }
    void insertChild(const RefPtr<Node>& child, int z);

    Point position_;
    Point anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    int zOrder_ = 0;
    int tag_ = -1;
    uint64_t arrival_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool hasScissor_ = false;
    Rect scissor_;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
};
