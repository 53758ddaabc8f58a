/*
 * Builds an animation by looking up each frame name in the shared sprite frame cache, keeping
 * order and repeats.
 */
#include "engine/core/Animation.h"

#include "engine/core/SpriteFrameCache.h"

RefPtr<Animation> Animation::createWithFrameNames(const std::vector<std::string>& names, float delay) {
    std::vector<RefPtr<SpriteFrame>> frames;
    frames.reserve(names.size());
    for (const auto& n : names) frames.push_back(SpriteFrameCache::getInstance()->spriteFrameByName(n));
    return create(std::move(frames), delay);
}
