#pragma once
// Buttons of a Menu. An item is pressed (its call-back runs, with the item as sender) when a touch
// that began on it ends on it, or by Enter/Space while it has the keyboard focus. It shows its
// pressed look while a finger is on it, while the mouse pointer hovers over it and while it has the
// focus; a focused item without a pressed look of its own gets a black-and-white outline instead,
// which shows on any background.
#include <functional>
#include <string>

#include "engine/core/Label.h"
#include "engine/core/Node.h"

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;

    MenuItem();
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // Runs the call-back if the item is enabled.
    virtual void activate();
    // Pressed by a touch (the menu calls these).
    void selected();
    void unselected();
    bool isSelected() const { return selected_; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // A focus moved by a click is kept but not shown (shown = false) until the keyboard moves it.
    void setFocused(bool focused, bool shown = true);
    bool isFocused() const { return focused_; }
    // Enabled and pressed, hovered or showing the focus: the item shows its pressed look.
    bool isHighlighted() const { return enabled_ && (selected_ || hovered_ || (focused_ && focusShown_)); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Draws the focus outline even over a pressed look (for art whose pressed picture is too close
    // to its normal one to show the focus).
    void setFocusOutlineAlways(bool always) { focusOutlineAlways_ = always; }
    // Brings the content size up to date with what the item shows (a label may have changed).
    virtual void syncContentSize() {}

    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;

    // Outline of a focused item without a pressed look: window pixels of the dark and light bands.
    static constexpr float FOCUS_OUTLINE_DARK_PIXELS = 3;
    static constexpr float FOCUS_OUTLINE_LIGHT_PIXELS = 2;
    // Draws that outline just outside a box given in window pixels (for items that frame a box of
    // their own choosing). Runs while the frame is drawn.
    static void drawFocusOutline(RenderContext& ctx, const Rect& pixels);

protected:
    // Shows or hides the pressed look; called when isHighlighted() changes.
    virtual void showHighlight(bool on) {}
    // True when the item has a pressed look of its own (else focus draws the outline).
    virtual bool hasPressedLook() const { return false; }
    void refreshLook();
    // Focused with the focus shown, enabled and visible: the outline is due.
    bool showsFocus() const { return visible_ && focused_ && focusShown_ && enabled_; }

    Callback callback_;
    bool selected_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool focusShown_ = true;
    bool enabled_ = true;
    bool shownHighlight_ = false;
    bool focusOutlineAlways_ = false;
};

// A picture button: normal, pressed and disabled pictures (any node; missing ones fall back to the
// normal picture). Each can be replaced. Tint and opacity reach all three.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed = nullptr,
                                         const RefPtr<Node>& disabled = nullptr, Callback cb = {});
    MenuItemSprite(const RefPtr<Node>& normal, const RefPtr<Node>& pressed, const RefPtr<Node>& disabled, Callback cb);

    // The item owns its pictures; a picture is taken from its old parent.
    void setNormalImage(const RefPtr<Node>& image);
    void setSelectedImage(const RefPtr<Node>& image);
    void setDisabledImage(const RefPtr<Node>& image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return pressed_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void setEnabled(bool enabled) override;
    void setColor(const Color3B& c) override;

protected:
    void showHighlight(bool on) override { updateImages(); }
    bool hasPressedLook() const override { return pressed_ != nullptr; }
    void replace(RefPtr<Node>& slot, const RefPtr<Node>& image);
    void updateImages();

    RefPtr<Node> normal_, pressed_, disabled_;
};

// A picture button from picture or sheet frame names ("" = none).
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& pressed = "",
                                        const std::string& disabled = "", Callback cb = {});
    MenuItemImage(const RefPtr<Node>& normal, const RefPtr<Node>& pressed, const RefPtr<Node>& disabled, Callback cb)
        : MenuItemSprite(normal, pressed, disabled, std::move(cb)) {}
};

// A text button around a label (or a text field). Disabled, it shows grey (126, 126, 126); its own
// colour comes back when it is enabled again. Pressed, it grows a little.
class MenuItemLabel : public MenuItem {
public:
    // The item owns the label.
    static RefPtr<MenuItemLabel> create(const RefPtr<Label>& label, Callback cb = {});
    MenuItemLabel(const RefPtr<Label>& label, Callback cb);

    Label* getLabel() const { return label_.get(); }
    void setLabel(const RefPtr<Label>& label);
    void setString(const std::string& text);
    void setColor(const Color3B& c) override;
    void setDisabledColor(const Color3B& c);
    void setEnabled(bool enabled) override;
    void syncContentSize() override;
    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;

    static constexpr float PRESSED_ZOOM = 1.1f;

protected:
    void showHighlight(bool on) override;
    bool hasPressedLook() const override { return true; }

    RefPtr<Label> label_;
    Color3B disabledColor_ = Colors::GREY_DISABLED;
    float restScale_ = 1;
};
