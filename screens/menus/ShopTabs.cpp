// The pack screen's tabs and their rows of pack cards.
#include <algorithm>

#include "account/Pack.h"
#include "engine/platform/Log.h"
#include "foundation/Layout.h"
#include "screens/menus/MenuArt.h"
#include "screens/menus/ShopScene.h"

namespace {

// Indexed directly by the ShopTab value, so the order must match the enum and a new tab needs its
// picture here.
const char* const TAB_PICTURES[] = {"tab_tienda.png", "tab_dificultad.png", "tab_temas.png"};

// The first entry is the question and the second its answer, made of adjacent literals that join
// into one paragraph. The featured tab gets an empty list, which makes helpCb return without
// opening a panel.
std::vector<std::string> helpOf(Common::ShopTab tab) {
    switch (tab) {
    case Common::TAB_DIFFICULTY:
        return {"¿Qué es esta pestaña de \"Dificultad\"?",
                "Esta sección muestra los distintos paquetes de preguntas, de dificultad creciente, que están "
                "disponibles para el juego."};
    case Common::TAB_THEMES:
        return {"¿Qué es esta pestaña de \"Temas\"?",
                "Esta sección muestra los distintos paquetes Temáticos que están disponibles para el juego."};
    default: return {};
    }
}

} // namespace

// Expects a fresh tab: the picture and the card row are added without taking off earlier ones.
void ShopScene::ShopTabLayer::setType(Common::ShopTab tab) {
    tab_ = tab;
    addChild(MenuArt::centred(TAB_PICTURES[tab]), 0);
    packs_.clear();
    for (unsigned int i = 0; i < Common::getPackCount(tab); ++i) {
        int pack = Common::getPackFromTab(tab, i);
        if (!isPackHidden(pack)) packs_.push_back(pack);
    }
    help_ = helpOf(tab);
    // The row is built last because setContent reads the tab's pack list, which by now leaves out
    // the hidden pack 0.
    packLayer_ = PackLayer::create();
    packLayer_->setContent(this);
    addChild(packLayer_, 1);
}

// The row gets the same flag as its tab; before setType there is no row yet, hence the test.
void ShopScene::ShopTabLayer::setVisible(bool visible) {
    Layer::setVisible(visible);
    if (packLayer_) packLayer_->setVisible(visible);
}

void ShopScene::PackLayer::setContent(ShopTabLayer* tab) {
    tab_ = tab;
    const Point area = Common::SHOP_PACK_CONTENT_COORD;
    menu_ = Menu::create();
    menu_->setAnchorPoint({0, 1});
    menu_->setPositionInPixels({Common::ORIGIN_COORD_X, 0});
    menu_->setFocusWrap(false);
    // offset is where the next card starts and end is the right edge of the last one. With the
    // area at x 100, a scale of 1 and cards 200 wide, the first card spans 100 to 300 and the
    // second starts at 280 and ends at 480, a 20-pixel overlap. With no cards, end stays at the
    // area's left edge.
    float offset = 0, end = area.x;
    for (unsigned int i = 0; i < tab->getPackCount(); ++i) {
        Common::Pack pack(tab->getPack(i));
        RefPtr<Sprite> face = pack.isSelected() ? pack.getSSprite() : pack.getNSprite();
        // A pack without a picture gets no card, so a card's position may differ from its pack's
        // position in the tab.
        if (!face) continue;
        RefPtr<MenuItemSprite> item = MenuItemSprite::create(face);
        item->setCallback([this](Node* sender) { toggleCb(sender); });
        item->setScale(Common::SPRITE_SCALE);
        item->setAnchorPoint({0, 1});
        item->setPositionInPixels({area.x + offset, area.y + Common::SHOP_PACK_CONTENT_OFFSET});
        menu_->addChild(item);
        items_.push_back(item);
        // Filled in step with items_: the same index in both names a card and its pack, which
        // packOf relies on.
        packOfItem_.push_back(pack.getIndex());
        const float width = item->getContentSizeInPixels().width * Common::SPRITE_SCALE;
        end = area.x + offset + width;
        offset += width - 20 * Common::SPRITE_SCALE;
    }
    scroller_ = GenericText::ContentLayer::create();
    scroller_->setVertical(false);
    scroller_->setSize(Common::SHOP_PACK_CONTENT_WIDTH, Common::SHOP_PACK_CONTENT_HEIGHT, Common::SHOP_PACK_CONTENT_SIZE,
                       area);
    // The cards hang from above the list's top and a focused card draws its outline round its box:
    // the clip takes in both, so the outline shows whole at either end of the row too.
    const float ring = MenuItem::FOCUS_OUTLINE_DARK_PIXELS + MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + 1;
    const float above = std::max(0.0f, Common::SHOP_PACK_CONTENT_OFFSET) + ring;
    // The rectangle starts at its lower edge, one ring below the list, and its height brings the
    // top to area.y + above. With a ring of 4 and an offset of 30, that is 34 pixels over the
    // list's top.
    scroller_->setScissorRect(Rect(area.x - ring, area.y - Common::SHOP_PACK_CONTENT_HEIGHT - ring,
                                   Common::SHOP_PACK_CONTENT_WIDTH + 2 * ring,
                                   Common::SHOP_PACK_CONTENT_HEIGHT + ring + above));
    scroller_->setPositionInPixels({-Common::ORIGIN_COORD_X, 0});
    scroller_->setContent(menu_.get(), end);
    addChild(scroller_, 1);
}

// Compares addresses, so a null or foreign node gives -1, which toggleCb ignores.
int ShopScene::PackLayer::packOf(const Node* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return packOfItem_[i];
    return -1;
}

void ShopScene::PackLayer::toggleCb(Node* sender) {
    const int index = packOf(sender);
    if (index < 0 || (tab_ && tab_->isHelpShown())) return;
    Common::Pack pack(index);
    auto* item = static_cast<MenuItemSprite*>(sender);
    const bool on = pack.isSelected();
    // on is the state before the click, so a pack that was on gets the normal picture and is then
    // switched off.
    item->setNormalImage(on ? pack.getNSprite() : pack.getSSprite());
    pack.isSelected(!on);
}

// Moves the row only as far as needed and leaves it alone when the card is already in full view.
void ShopScene::PackLayer::scrollIntoView(const MenuItem* item) {
    if (!item || !scroller_) return;
    // The cards overlap: the focused one comes to the front, so its outline shows whole.
    for (auto& card : items_) menu_->reorderChild(card.get(), card.get() == item ? 1 : 0);
    // The menu and its scroller cancel each other's place, so the row's own pixels less the scrolled
    // distance are the window's.
    Rect box = item->boundingBoxInPixels();
    // With a window from 100 to 500 and nothing scrolled, a card from 480 to 680 passes the right
    // edge by 180, so the row scrolls by 180 and the card then ends at 500.
    box.origin.x -= scroller_->scrollOffset();
    const float left = Common::SHOP_PACK_CONTENT_COORD.x;
    const float right = left + Common::SHOP_PACK_CONTENT_WIDTH;
    if (box.origin.x < left)
        scroller_->scrollBy(box.origin.x - left);
    else if (box.origin.x + box.size.width > right)
        scroller_->scrollBy(box.origin.x + box.size.width - right);
}
