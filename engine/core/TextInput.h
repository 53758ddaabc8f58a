#pragma once
// The keyboard as a text source. At most one text field is attached at a time; the host turns its
// text-input mode on while one is (on the desktop: SDL's text input), and feeds typed text,
// Backspace and Enter here.
#include <functional>
#include <string>

class TextField;

class TextInput {
public:
    static TextInput* getInstance();

    // Called with true when a field attaches and false when the last one detaches.
    void setHostHook(std::function<void(bool active)> hook) { hook_ = std::move(hook); }

    bool attach(TextField* field);
    void detach(TextField* field);
    TextField* attached() const { return field_; }

    // Enter arrives as "\n".
    void insertText(const std::string& utf8);
    void deleteBackward();

private:
    TextField* field_ = nullptr;
    std::function<void(bool)> hook_;
};
