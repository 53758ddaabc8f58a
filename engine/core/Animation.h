#pragma once
// A list of frames shown one after the other, each for `delay` seconds (see Animate).
#include <string>
#include <vector>

#include "engine/core/SpriteFrame.h"

class Animation : public Ref {
public:
    Animation(std::vector<RefPtr<SpriteFrame>> frames, float delay) : frames_(std::move(frames)), delay_(delay) {}
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delay) {
        return RefPtr<Animation>(new Animation(std::move(frames), delay));
    }
    // Frames looked up in the sprite-frame cache.
    static RefPtr<Animation> createWithFrameNames(const std::vector<std::string>& names, float delay);

    void addFrame(const RefPtr<SpriteFrame>& frame) { frames_.push_back(frame); }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelay() const { return delay_; }
    void setDelay(float d) { delay_ = d; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_;
};
