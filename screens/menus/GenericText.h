#pragma once
// The modal text panel (rules, credits): a framed picture, a title and a block of paragraphs that
// scroll inside a clipped area. While it is open nothing below it gets touches or keys. A finger or the mouse drags the text and a flick glides on, slowing
// down, until it stops by itself or at either end. On the desktop the mouse wheel, the arrow keys
// (a line), PageUp/PageDown (a page) and Home/End scroll too, and Enter or Esc close the panel, as a
// click outside the text area does. Closing removes the panel from its parent and then calls the
// owner's back call-back once, with the panel.
//
// Usage (the in-game menu's rules):
//     auto panel = GenericText::create();
//     panel->setTitle("REGLAMENTO");
//     panel->setContent(GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
//     panel->setBack([this](GenericText*) { removeText(); });
//     pausePanel->addChild(panel.get(), 2);
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ModalLayer.h"

class GenericText : public ModalLayer {
public:
    // The text area claims touches before any button row inside the panel.
    static constexpr int CONTENT_TOUCH_PRIORITY = -130;

    // The 15 rule paragraphs, in the desktop's words (a click or a key rolls the die).
    static const char* const RULE_LINES[];
    static const unsigned int RULE_LINE_COUNT;
    // The 13 credit paragraphs.
    static const char* const CREDIT_LINES[];
    static const unsigned int CREDIT_LINE_COUNT;

    // The keys the panel understands, whatever delivers them.
    enum class PanelKey { Up, Down, PageUp, PageDown, Home, End, Enter, Escape };
    // The first name of PanelKey, kept for callers written against it. Inside this class the engine's
    // key codes are spelled ::Key::UP.
    using Key = PanelKey;

    // The scrolling part: one node of paragraphs moved inside a clipped area. Also the horizontal row
    // of the pack screen (setVertical(false)).
    class ContentLayer : public Layer {
    public:
        static RefPtr<ContentLayer> create() { return RefPtr<ContentLayer>(new ContentLayer()); }
        ContentLayer();

        // The visible area in pixels: its top left corner and size; wrap is the paragraphs' box.
        void setSize(float width, float height, const Size& wrap, const Point& topLeft);
        // The scrolled node (owned by this layer) and the far end of its content in pixels when laid
        // out (the bottom of the last paragraph, or the right edge of the last item).
        void setContent(Node* content, float contentEnd);
        Node* getContent() const { return content_.get(); }
        void setVertical(bool vertical) { vertical_ = vertical; }
        bool isVertical() const { return vertical_; }

        // Moves the content by a distance in pixels along the axis (positive: the text rises, showing
        // what comes after), clamped at both ends; stops a glide. Returns the distance moved.
        float scrollBy(float pixels);
        void scrollToStart();
        void scrollToEnd();
        // How far the content has moved from its start, 0 .. maxScroll(), in pixels.
        float scrollOffset() const;
        float maxScroll() const;
        bool isGliding() const { return scrollSpeed_ > 0; }

        bool onTouchBegan(Touch* touch) override;
        void onTouchMoved(Touch* touch) override;
        void onTouchEnded(Touch* touch) override;
        void onTouchCancelled(Touch* touch) override;

        // Tuning, in pixels at SPRITE_SCALE 1.
        static constexpr float DRAG_THRESHOLD = 4;   // from the press point, before a touch is a drag
        static constexpr float FRICTION = 0.7f;      // speed lost per frame, times the glide's time

    private:
        void frame(float dt);
        void startGlide(float speed, int direction);
        void stopGlide();
        void setOffset(float offset);
        bool inArea(const Point& pixels) const;
        // Along the axis, towards what comes after: up for text, left for a row.
        float forwardOf(const Point& d) const { return vertical_ ? d.y : -d.x; }

        RefPtr<Node> content_;
        Point lastTouch_;
        Point pressPoint_;
        int touchId_ = -1;
        float contentEnd_ = 0;
        float width_ = 0, height_ = 0;
        Size wrap_;
        Point topLeft_;
        Point startPos_;          // the content's position (pixels) when laid out
        float offset_ = 0;        // how far it has moved forward since
        float scrollSpeed_ = -1;  // pixels per frame while gliding; -1 when idle
        float scrollTime_ = 0;    // seconds the glide has run
        int scrollDirection_ = 1; // +1 forward, -1 back
        float frameMove_ = 0;     // forward movement of the finger since the last frame
        float flickSpeed_ = 0;    // the finger's latest speed, pixels per frame
        int framesSinceMove_ = 0;
        bool vertical_ = true;
        bool dragged_ = false;
        bool menuClaimed_ = false;
    };

    static RefPtr<GenericText> create() { return RefPtr<GenericText>(new GenericText()); }
    GenericText();

    // The title, in "DINBlack.ttf" at the layout's title place.
    void setTitle(const std::string& text);
    // One fixed block of text in the text area (it does not scroll).
    void setContent(const std::string& text);
    // Paragraphs that scroll, one after another.
    void setContent(const char* const* lines, unsigned int count);
    void setContent(const std::vector<std::string>& lines);
    // Called once when the panel closes, after it has left its parent (which may release it).
    void setBack(std::function<void(GenericText*)> back) { back_ = std::move(back); }

    ContentLayer* getContentLayer() const { return contentLayer_.get(); }
    Label* getTitleLabel() const { return title_.get(); }

    // Keyboard: arrows a line, PageUp/PageDown a page, Home/End, Enter/Escape close. True when used.
    // The panel binds these keys itself while it is the topmost panel; this is for other callers.
    bool handleKey(PanelKey key);
    // Mouse wheel: notches > 0 scroll back towards the start (the wheel turned away from the user).
    void scrollWheel(float notches);
    // Removes the panel and calls the back call-back; a second call does nothing.
    void close();
    bool isClosed() const { return closed_; }

    // One line of text, and one wheel notch (three lines), in pixels.
    float lineStep() const;
    float pageStep() const;

    // The text panel that the mouse wheel goes to: the topmost open panel when it is a text panel,
    // else null. Borrowed.
    static GenericText* topmost();

private:
    RefPtr<ContentLayer> contentLayer_;
    RefPtr<Label> title_;
    RefPtr<Label> fixedText_;
    std::function<void(GenericText*)> back_;
    float areaHeight_, areaWidth_;
    Size wrap_;
    Point topLeft_;
    bool closed_ = false;
};
