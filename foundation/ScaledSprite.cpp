/*
 * Creates a sprite and scales it once, passing a null through when creation fails.
 */
#include "foundation/ScaledSprite.h"

#include "foundation/PlatformUtils.h"

RefPtr<Sprite> Scaled_Sprite::spriteWithFile(const std::string& name) {
    RefPtr<Sprite> sprite = Sprite::create(name);
    if (sprite) sprite->setScale(Platform_Utils::get_screen_scaling_factor());
    return sprite;
}
