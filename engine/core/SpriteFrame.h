#pragma once
// A picture or sheet frame ready to show: its texture, the part of the texture it uses, and its
// size in design units (the sprite's content size is that divided by the content scale factor).
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"

class SpriteFrame : public Ref {
public:
    // designSize <= 0 means: one texture pixel per screen pixel.
    SpriteFrame(const RefPtr<Texture2D>& texture, const Rect& rectInPixels, const Size& designSize, std::string name = {});
    static RefPtr<SpriteFrame> create(const RefPtr<Texture2D>& texture, const Size& designSize = {}, std::string name = {});

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    const Size& getDesignSize() const { return designSize_; }
    const std::string& getName() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool p) { placeholder_ = p; }
    // Content size in points.
    Size getOriginalSize() const;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Size designSize_;
    std::string name_;
    bool placeholder_ = false;
};
