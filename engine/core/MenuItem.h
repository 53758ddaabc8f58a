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
    MenuItemSprite(Node* normal, Node* pressed, Node* disabled, Callback cb);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    template <class T>
    void setNormalImage(const RefPtr<T>& i) { setNormalImage(static_cast<Node*>(i.get())); }
    template <class T>
    void setSelectedImage(const RefPtr<T>& i) { setSelectedImage(static_cast<Node*>(i.get())); }
    template <class T>
    void setDisabledImage(const RefPtr<T>& i) { setDisabledImage(static_cast<Node*>(i.get())); }
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return pressed_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setColor(const Color3B& c) override;

protected:
    void replace(RefPtr<Node>& slot, Node* image);
    void updateImages();

    RefPtr<Node> normal_, pressed_, disabled_;
};

// A picture button from picture or sheet frame names ("" = none).
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& pressed = "",
                                        const std::string& disabled = "", Callback cb = {});
    MenuItemImage(Node* normal, Node* pressed, Node* disabled, Callback cb) : MenuItemSprite(normal, pressed, disabled, std::move(cb)) {}
};

// A text button around a label (or a text field). Disabled, it shows grey (126, 126, 126); its own
// colour comes back when it is enabled again. Pressed, it grows a little.
class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(Label* label, Callback cb = {});
    template <class T>
    static RefPtr<MenuItemLabel> create(const RefPtr<T>& label, Callback cb = {}) {
        return create(static_cast<Label*>(label.get()), std::move(cb));
    }
    MenuItemLabel(Label* label, Callback cb);

    Label* getLabel() const { return label_.get(); }
    void setLabel(Label* label);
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
