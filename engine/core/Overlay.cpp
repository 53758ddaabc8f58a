/*
 * Keeps one global list of retained nodes and draws them in the order added, so the latest ends up
 * on top. Adding enters a node and removing exits it, while one shared slot holds the key
 * observer.
 */
#include "engine/core/Overlay.h"

#include <algorithm>
#include <vector>

namespace Overlay {
namespace {
// Never destroyed: nodes must not be released during static destruction, after the caches they use.
std::vector<RefPtr<Node>>& nodes() {
    static auto* list = new std::vector<RefPtr<Node>>();
    return *list;
}
std::function<bool(const KeyEvent&)>& observer() {
    static std::function<bool(const KeyEvent&)> fn;
    return fn;
}
} // namespace

void add(Node* node) {
    if (!node) return;
    // Retained before the erase, which may drop the last other reference when the node is added
    // again.
    RefPtr<Node> keep(node);
    auto& list = nodes();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    list.push_back(keep);
    if (!node->isRunning()) node->onEnter();
}

void remove(Node* node) {
    auto& list = nodes();
    auto it = std::find_if(list.begin(), list.end(), [node](const RefPtr<Node>& n) { return n.get() == node; });
    if (it == list.end()) return;
    // Holds the node past the erase so that onExit runs on a live object.
    RefPtr<Node> keep = *it;
    list.erase(it);
    if (keep->isRunning()) keep->onExit();
}

bool contains(const Node* node) {
    for (const auto& n : nodes())
        if (n.get() == node) return true;
    return false;
}

size_t count() { return nodes().size(); }

void visitAll(RenderContext& ctx, const Affine& toPixels) {
    // A copy: a node may remove itself while drawn.
    std::vector<RefPtr<Node>> list = nodes();
    for (const auto& n : list) n->visit(ctx, toPixels, 255);
}

void setKeyObserver(std::function<bool(const KeyEvent&)> fn) { observer() = std::move(fn); }

bool offerKey(const KeyEvent& event) {
    // A copy, so an observer that replaces or clears itself does not destroy the function being
    // run.
    std::function<bool(const KeyEvent&)> fn = observer();
    return fn && fn(event);
}

void clear() {
    std::vector<RefPtr<Node>> list;
    // Swapped out first, so an onExit that calls add or remove does not change the list being
    // walked.
    list.swap(nodes());
    for (const auto& n : list)
        if (n->isRunning()) n->onExit();
    observer() = nullptr;
}

} // namespace Overlay
