/*
 * Each update ignores its time argument and applies one effect to the target, or does nothing when
 * the target or the stored function is null.
 */
#include "engine/core/InstantActions.h"

#include "engine/core/Node.h"

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

void CallFunc::update(float) {
    if (target_ && fn_) fn_();
}

void CallFuncN::update(float) {
    if (target_ && fn_) fn_(target_);
}

void CallFuncND::update(float) {
    if (target_ && fn_) fn_(target_, data_);
}
