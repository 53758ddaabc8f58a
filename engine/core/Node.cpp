/*
 * Runs a tree of nodes: ownership and order of children, entering and leaving the running scene,
 * coordinate transforms and drawing. children_ stays sorted by z because additions and z changes
 * pass through insertChild, and visit relies on that order. The running_ flag decides whether a
 * new child is entered at once and whether new actions and call-backs start paused. Actions and
 * schedules live in the director's managers under the node's address, so the destructor and
 * cleanup take them out there.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/platform/Log.h"

namespace {
uint64_t g_arrival = 0;
const char* UPDATE_KEY = "update";
} // namespace

float Node::contentScale() { return Director::getInstance()->getContentScaleFactor(); }

Node::Node() { arrival_ = ++g_arrival; }

Node::~Node() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAll(this);
    // A child held by another RefPtr outlives this node and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

// At a content scale of 2, pixel (100, 40) is stored as point (50, 20).
void Node::setPositionInPixels(const Point& p) { position_ = p / contentScale(); }
Point Node::getPositionInPixels() const { return position_ * contentScale(); }
Size Node::getContentSizeInPixels() const { return contentSize_ * contentScale(); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::boundingBoxInPixels() const {
    Rect r = boundingBox();
    float c = contentScale();
    return {r.origin.x * c, r.origin.y * c, r.size.width * c, r.size.height * c};
}

void Node::setZOrder(int z) {
    if (parent_) {
        // The parent has to move the node within its sorted list; setting zOrder_ alone would
        // break that order.
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

// --- Tree -------------------------------------------------------------------------------------

void Node::insertChild(const RefPtr<Node>& child, int z) {
    child->zOrder_ = z;
    child->arrival_ = ++g_arrival;
    // Finds the first child with a larger z, so a newcomer goes after its equals: z 1 put into 0,
    // 1, 1, 2 lands at index 3.
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const RefPtr<Node>& n) { return zz < n->zOrder_; });
    children_.insert(it, child);
}

void Node::addChild(const RefPtr<Node>& child, int z, int tag) {
    if (!child) {
        Log::print("Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        Log::print("Node::addChild: the child already has a parent; ignored");
        return;
    }
    if (child == this) {
        Log::print("Node::addChild: a node cannot be its own child; ignored");
        return;
    }
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, z);
    // Tag, parent and place in the list are set by now, so onEnter can use them. Under a parent
    // that is not running, the child waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only; among equal tags the first in drawing order wins.
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) return;
    auto it = std::find_if(children_.begin(), children_.end(), [child](const RefPtr<Node>& n) { return n == child; });
    if (it == children_.end()) return;
    // Holds the child until the end, as the list may have the last reference. onExit and cleanup
    // run while the child still has its parent.
    RefPtr<Node> keep = *it;
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    // onExit may have changed the list (a child removing siblings), so look again.
    it = std::find_if(children_.begin(), children_.end(), [child](const RefPtr<Node>& n) { return n == child; });
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    std::vector<RefPtr<Node>> old;
    // Emptied before any onExit runs, so call-backs that change children_ cannot disturb the loop,
    // and a child they add stays. removeChild is not called for these children, so an override of
    // it sees nothing.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (doCleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](const RefPtr<Node>& n) { return n == child; });
    if (it == children_.end()) return;
    // An unchanged z keeps the node's place among its equals; a changed one puts it behind the
    // siblings that already have the new z.
    if (child->zOrder_ == z) return;
    RefPtr<Node> keep = *it;
    children_.erase(it);
    insertChild(child, z);
}

// --- Life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    resumeSchedulerAndActions();
    // A child's onEnter may add or remove siblings, so the loop walks a copy that also keeps them
    // alive. The test skips those removed meanwhile and those addChild has already entered, which
    // it does because running_ is set first.
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // Cleared before the children exit, so a child added by one of their handlers is not entered.
    running_ = false;
    pauseSchedulerAndActions();
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    // Reaches the whole subtree, running or not, whereas removal without cleanup leaves the paused
    // work in place.
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot) c->cleanup();
}

// --- Actions ----------------------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) return nullptr;
    // The last argument starts the action paused on a node that is not running; onEnter resumes
    // it.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action.get();
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::numberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// --- Schedules --------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // Shares the key space of named call-backs: a call-back scheduled as "update" is the one
    // unscheduleUpdate removes.
    schedule(UPDATE_KEY, [this](float dt) { update(dt); }, 0);
}

void Node::unscheduleUpdate() { unschedule(UPDATE_KEY); }

void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval) {
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(fn), interval, !running_);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay) {
    // An interval of 0 means every frame, so a zero or negative delay becomes a millionth of a
    // second. The final true asks for a single run.
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(fn), delay > 0 ? delay : 1e-6f, !running_,
                                                      true);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}
void Node::unscheduleAllSelectors() { Director::getInstance()->getScheduler()->unscheduleAll(this); }

void Node::pauseSchedulerAndActions() {
    Director::getInstance()->getScheduler()->pauseTarget(this);
    Director::getInstance()->getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director::getInstance()->getScheduler()->resumeTarget(this);
    Director::getInstance()->getActionManager()->resumeTarget(this);
}

// --- Transforms -------------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // The rightmost factor applies first: shift by the anchor, scale, then move. For size 40 x 20,
    // anchor (0.5, 0.5), scale 2 and position (100, 50), the middle (20, 10) goes to (0, 0) and
    // ends at (100, 50), while the corner (0, 0) ends at (60, 30).
    Affine t = Affine::translation(position_.x, position_.y) * Affine::scaling(scaleX_, scaleY_);
    if (!ignoreAnchor_) {
        Point ap = getAnchorPointInPoints();
        t = t * Affine::translation(-ap.x, -ap.y);
    }
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so its transform acts after those of the nodes
    // below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Point Node::convertToNodeSpace(const Point& worldPoint) const { return worldToNodeTransform().apply(worldPoint); }
Point Node::convertToWorldSpace(const Point& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }
Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    // In a 40 x 20 node anchored at its middle, node point (25, 10) becomes (5, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Point{};
}

bool Node::isVisibleOnScreen() const {
    // Checks flags only: a node outside the scene also gives true if its own chain is visible.
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- Drawing ----------------------------------------------------------------------------------

void Node::setScissorRect(const Rect& windowPixels) {
    // Kept in window pixels, so the clip does not follow the node when it moves or scales.
    scissor_ = windowPixels;
    hasScissor_ = true;
}

void Node::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) {
    // Skips the children too, whatever their own flags say.
    if (!visible_) return;
    Affine toPixels = parentToPixels * nodeToParentTransform();
    // Adding 127 rounds to the nearest step: 127 under a parent at 128 is 63.75 and gives 64.
    // Under a parent at 255 the node's own opacity comes out unchanged.
    uint8_t shown = static_cast<uint8_t>((parentOpacity * opacity_ + 127) / 255);
    if (hasScissor_) {
        // Rounds outwards so that partly covered pixels stay in: edges 10.4 and 20.2 become 10 and
        // 21, a width of 11. The clip covers the node's own drawing as well as its children.
        int x0 = static_cast<int>(std::floor(scissor_.minX())), y0 = static_cast<int>(std::floor(scissor_.minY()));
        int x1 = static_cast<int>(std::ceil(scissor_.maxX())), y1 = static_cast<int>(std::ceil(scissor_.maxY()));
        ctx.renderer->pushScissor({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    }
    size_t i = 0;
    // Stops at the first child with z 0 or more; the second loop goes on from the same index, so
    // the node's own drawing falls between the two groups.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(ctx, toPixels, shown);
    draw(ctx, toPixels, shown);
    for (; i < children_.size(); ++i) children_[i]->visit(ctx, toPixels, shown);
    // Ends the clip pushed above, so that siblings drawn next are not cut by it.
    if (hasScissor_) ctx.renderer->popScissor();
}
