#pragma once
// The top layer of the game screen: the home button, and the pause menu it opens (leave after a
// confirmation, continue, sounds, rules). While the menu is open every registered pause node is out
// of the running scene: its actions (the quiz clock, the computer's staged moves) and touches stop.
// The pause menu, the leave confirmation and the sound panel are modal panels with their own keys
// (the rules panel is one too): the keys and Back reach the topmost only.
#include <functional>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"

class TextField;

class MenuLayer : public Layer {
public:
    static RefPtr<MenuLayer> create();
    MenuLayer();
    ~MenuLayer() override;

    void setIsTouchEnabled(bool enabled);
    // The node is retained while registered; a node already registered is not added twice.
    void addPauseNode(Node* node);
    void removePauseNode(Node* node);
    size_t pauseNodeCount() const { return pauseNodes.size(); }
    // A text field whose keyboard closes when the game pauses (not owned).
    void setIMEDelegate(TextField* delegate) { keyboardDelegate = delegate; }

    void homeButtonCb(Node* = nullptr);
    void homeButton2Cb(Node* = nullptr);
    void homeButtonCancelCb(Node* = nullptr);
    void homeButtonConfirmCb(Node* = nullptr);
    void rulesButtonCb(Node* = nullptr);
    void soundsButtonCb(Node* = nullptr);
    void removeText(Node*);
    void showMenu(Node*);

    // "Ir al menú principal" leaves at once, without the confirmation that the game stays saved (a
    // screen before any game exists, such as the player setup).
    void setLeaveAtOnce(bool atOnce) { leaveAtOnce = atOnce; }
    // What the Back key does on this screen while no panel of it is open (the open panels take
    // Back first); without a handler it is backKey().
    void setBackHandler(std::function<void()> fn) { backHandler = std::move(fn); }
    void onKeyBack() override;
    // The Back key for the pause menu itself: pause first if needed, then the leave confirmation;
    // on the confirmation it means stay; in the sound panel or the rules it closes them.
    void backKey();

    enum class Panel { None, Pause, Leave, Rules, Sounds };
    Panel openPanel() const { return panel; }
    bool isPaused() const { return panel != Panel::None; }
    ModalLayer* getPausePanel() const { return pausePanel.get(); }
    Menu* getPauseMenu() const { return pauseMenu.get(); }

private:
    void setPaused(bool paused);

    RefPtr<MenuItemSprite> homeItem;
    RefPtr<Menu> homeMenu;
    RefPtr<ModalLayer> pausePanel;
    RefPtr<Menu> pauseMenu;
    RefPtr<Layer> rulesPanel;
    RefPtr<Layer> soundPanel;
    std::vector<RefPtr<Node>> pauseNodes;
    TextField* keyboardDelegate = nullptr;
    std::function<void()> backHandler;
    Panel panel = Panel::None;
    bool leaving = false;
    bool leaveAtOnce = false;
};
