#pragma once
// Buttons of a Menu. An item is pressed (its call-back runs, with the item as sender) when a touch
// that began on it ends on it; while the finger is on it the item shows its pressed look.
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
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Brings the content size up to date with what the item shows (a label may have changed).
    virtual void syncContentSize() {}

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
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

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setColor(const Color3B& c) override;

protected:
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
    void selected() override;
    void unselected() override;
    void syncContentSize() override;
    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;

    static constexpr float PRESSED_ZOOM = 1.1f;

protected:
    RefPtr<Label> label_;
    Color3B disabledColor_ = Colors::GREY_DISABLED;
    float restScale_ = 1;
};
