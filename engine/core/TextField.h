#pragma once
// An editable label. While attached to the keyboard it takes typed text; a delegate is told when it
// attaches and detaches and is asked before every insertion and deletion (and may refuse). Enter
// closes the keyboard. Empty and detached, the field shows its placeholder.
#include <string>

#include "engine/core/Label.h"

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void onTextFieldAttached(TextField* field) {}
    virtual void onTextFieldDetached(TextField* field) {}
    // Return false to refuse. Enter arrives as "\n"; accepting it closes the keyboard.
    virtual bool onTextFieldInsert(TextField* field, const std::string& text) { return true; }
    virtual bool onTextFieldDelete(TextField* field, const std::string& removed) { return true; }
};

class TextField : public Label {
public:
    static RefPtr<TextField> create(const std::string& placeholder, const std::string& font, float fontSize);
    static RefPtr<TextField> create(const std::string& placeholder, const Size& box, TextAlignment h,
                                    const std::string& font, float fontSize);
    TextField(const std::string& placeholder, const Size& box, TextAlignment h, const std::string& font, float fontSize);
    ~TextField() override;

    // Text set while the keyboard is up (a delegate masking a password) keeps the caret after it.
    void setString(const std::string& text) override;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color3B& c) { placeholderColor_ = c; }
    void setDelegate(TextFieldDelegate* d) { delegate_ = d; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

    // Opens the keyboard on this field (closing it on any other). False if already attached elsewhere failed.
    bool attachWithIME();
    void detachWithIME();
    bool isAttached() const { return attached_; }

    // Keyboard input, from TextInput.
    void insertText(const std::string& utf8);
    void deleteBackward();

    void onExit() override;

protected:
    const std::string& shownText() const override;
    Color3B shownColor() const override;
    void placeCaret();
    bool showingPlaceholder() const { return text_.empty() && !attached_; }

    std::string placeholder_;
    Color3B placeholderColor_{127, 127, 127};
    TextFieldDelegate* delegate_ = nullptr;
    bool attached_ = false;
    RefPtr<Node> caret_;
};
