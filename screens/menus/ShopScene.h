#pragma once
// The pack screen ("Tienda"): three tabs of question packs; a click (or Space on the focused pack)
// flips a pack's switch, stored at once. The coin balance, a help overlay per tab and one continue
// button whose meaning depends on who opened the screen:
//   after the player setup:  continue -> reload the packs and start the game; Back -> a fresh setup;
//   pushed over the main menu: continue and Back pop the screen;
//   after a game's results:   continue and Back -> the main menu without a transition.
// Keys: 1/2/3 or Ctrl+Tab / Ctrl+Shift+Tab switch tabs, ←/→ walk the packs (the row scrolls to keep the
// focus in view), Space toggles, Enter continues, F1 or H opens the help, Esc is Back; the wheel
// scrolls the row.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "foundation/Common.h"
#include "foundation/EventManager.h"
#include "screens/menus/GenericText.h"

class ShopScene : public Scene {
public:
    struct Target {
        Common::SceneId id = Common::SCENE_NONE;
        bool push = false;
    };

    class ShopTabLayer;

    // The row of pack cards of one tab, scrolling sideways inside the list area.
    class PackLayer : public Layer {
    public:
        static RefPtr<PackLayer> create() { return RefPtr<PackLayer>(new PackLayer()); }
        // Builds the cards of the tab's packs (the tab is borrowed; it owns this layer).
        void setContent(ShopTabLayer* tab);
        // Flips the switch of the card's pack, unless the tab's help is open.
        void toggleCb(Node* sender);
        GenericText::ContentLayer* getScroller() const { return scroller_.get(); }
        Menu* getMenu() const { return menu_.get(); }
        const std::vector<RefPtr<MenuItemSprite>>& getItems() const { return items_; }
        int packOf(const Node* item) const;
        // Scrolls so that the item is wholly inside the visible area.
        void scrollIntoView(const MenuItem* item);

    private:
        ShopTabLayer* tab_ = nullptr;
        RefPtr<GenericText::ContentLayer> scroller_;
        RefPtr<Menu> menu_;
        std::vector<RefPtr<MenuItemSprite>> items_;
        std::vector<int> packOfItem_;
    };

    // One tab: its picture, its packs and its help lines.
    class ShopTabLayer : public Layer {
    public:
        static RefPtr<ShopTabLayer> create() { return RefPtr<ShopTabLayer>(new ShopTabLayer()); }
        void setType(Common::ShopTab tab);
        Common::ShopTab getType() const { return tab_; }
        unsigned int getPackCount() const { return static_cast<unsigned int>(packs_.size()); }
        int getPack(unsigned int index) const { return packs_.at(index); }
        static bool isPackHidden(int pack) { return pack == 0; }
        const std::vector<std::string>& getHelpLines() const { return help_; }
        bool isHelpShown() const { return helpShown_; }
        void isHelpShown(bool shown) { helpShown_ = shown; }
        void setVisible(bool visible) override;
        PackLayer* getPackLayer() const { return packLayer_.get(); }

    private:
        Common::ShopTab tab_ = Common::TAB_FEATURED;
        std::vector<int> packs_;
        std::vector<std::string> help_;
        RefPtr<PackLayer> packLayer_;
        bool helpShown_ = false;
    };

    class ShopMenuLayer : public Layer, public EventManager::EventHandlerIF {
    public:
        static RefPtr<ShopMenuLayer> create() { return RefPtr<ShopMenuLayer>(new ShopMenuLayer()); }
        ShopMenuLayer();
        ~ShopMenuLayer() override;

        // The tab layers (owned by the menu layer while off screen); tab 0 goes on screen.
        void setTabs(const std::vector<RefPtr<ShopTabLayer>>& tabs);
        void setCurTab(Common::ShopTab tab);
        Common::ShopTab getCurTab() const { return curTab_; }
        ShopTabLayer* getTab(Common::ShopTab tab) const { return tabs_.at(tab).get(); }
        void onContinue(Common::SceneId id, bool push);
        void onBack(Common::SceneId id, bool push);
        const Target& continueTarget() const { return continue_; }
        const Target& backTarget() const { return back_; }

        void continueCb(Node* sender);
        void helpCb(Node* sender);
        void onKeyBack() override;
        bool onKeyPressed(const KeyEvent& event) override;
        // Notches > 0 scroll back towards the first pack.
        void scrollWheel(float notches);

        bool onTouchBegan(Touch* touch) override;
        void onTouchEnded(Touch* touch) override;
        void handle(Common::Event event, std::map<std::string, const void*>& payload) override;

        Label* getCoinLabel() const { return coins_.get(); }
        MenuItemSprite* getContinueItem() const { return continueItem_.get(); }
        MenuItemSprite* getHelpItem() const { return helpItem_.get(); }
        GenericText* getHelpPanel() const { return helpPanel_.get(); }

        // Empties the question bank and loads the base questions, pack 0 and the packs switched on.
        static void reloadPacks();

    private:
        void placeButtons(const std::string& normal, const std::string& pressed);
        void moveFocus(int step);
        int tabAt(const Point& pixels) const;

        std::vector<RefPtr<ShopTabLayer>> tabs_;
        Common::ShopTab curTab_ = Common::TAB_FEATURED;
        int touchedTab_ = -1;
        RefPtr<Menu> buttons_;
        RefPtr<MenuItemSprite> continueItem_;
        RefPtr<MenuItemSprite> helpItem_;
        RefPtr<Label> coins_;
        RefPtr<GenericText> helpPanel_;
        Target continue_;
        Target back_;
        bool leaving_ = false;
    };

    static RefPtr<ShopScene> create();
    ShopScene() = default;
    ~ShopScene() override;
    // Who opened the screen: the opener sets both right after creating it.
    void onContinue(Common::SceneId id, bool push);
    void onBack(Common::SceneId id, bool push);
    ShopMenuLayer* getMenuLayer() const { return menuLayer_.get(); }
    // The board's picture, or the main menu's when continuing leads there; null until the screen
    // is first shown or its continue target is set.
    Sprite* getBackground() const { return background_.get(); }
    void onEnter() override;

    // The three ways in: in place of the player setup (0.5 s fade), pushed over the main menu, and in
    // place of the game screen after its results (no transition). Main thread.
    static void openAfterSetup();
    static void pushOverMainMenu();
    static void openAfterResults();
    // The pack screen on screen (running or pushed on top), or null.
    static ShopScene* running();

    static const char* const SHEETS[];

    // A pack switch or priority of the wrong type in the settings goes back to the pack table's
    // default (off; the next free priority), with one log line naming them. Runs when the screen is built.
    static void repairPackSettings();

    // Builds the screen (create() runs it).
    bool init();

private:
    void setBackground(const std::string& picture);

    RefPtr<Sprite> background_;
    RefPtr<ShopMenuLayer> menuLayer_;
};
