/*
 * Maps the names used in scene data to component types and to pointers to their members. Two
 * generic lambdas register the fields inherited from Widget and Tween, and each derived type then
 * chains its own. The members are named directly, which friend declarations in the classes allow,
 * so the setters take no part.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/Registry.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/ClipPlayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PositionShake.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAnimation.h"
#include "platform/ui/UiCamera.h"

namespace platform {

void registerUiComponents(ComponentRegistry& registry) {
    // Takes the type's registration by reference and returns the end of the field chain, so the
    // caller can go on with the derived class's fields.
    auto widgetFields = [](auto& type) -> auto& {
        return type.field("depth", &Widget::depth_)
            .field("color", &Widget::color_)
            .field("size", &Widget::size_)
            .field("renderQueue", &Widget::renderQueue_)
            .field("sortingLayer", &Widget::sortingLayer_);
    };
    // Only settings are listed; the playing state (elapsed_, factor_, finished_, startFrame_) gets
    // no name here.
    auto tweenFields = [](auto& type) -> auto& {
        return type.field("duration", &Tween::duration_)
            .field("delay", &Tween::delay_)
            .field("style", &Tween::style_)
            .field("onFinishedTarget", &Tween::onFinishedTarget_)
            .field("onFinishedMethod", &Tween::onFinishedMethod_);
    };

    // Kept in a named variable because the helper's auto& parameter needs an lvalue.
    auto sprite = registry.add<Sprite>("Sprite");
    widgetFields(sprite)
        .field("spriteName", &Sprite::spriteName_)
        .field("fillAmount", &Sprite::fillAmount_);

    auto label = registry.add<Label>("Label");
    widgetFields(label)
        .field("text", &Label::text_)
        .field("outlineColor", &Label::outlineColor_)
        .field("alignment", &Label::alignment_)
        .field("fontSize", &Label::fontSize_);

    auto alpha = registry.add<AlphaTween>("AlphaTween");
    // from and to are members of each tween class, not of Tween, so they are added here.
    tweenFields(alpha).field("from", &AlphaTween::from_).field("to", &AlphaTween::to_);
    auto position = registry.add<PositionTween>("PositionTween");
    tweenFields(position).field("from", &PositionTween::from_).field("to", &PositionTween::to_);
    auto scale = registry.add<ScaleTween>("ScaleTween");
    tweenFields(scale).field("from", &ScaleTween::from_).field("to", &ScaleTween::to_);

    registry.add<SpriteAnimation>("SpriteAnimation")
        .field("frames", &SpriteAnimation::frames_)
        .field("namePrefix", &SpriteAnimation::namePrefix_)
        .field("frameCount", &SpriteAnimation::frameCount_)
        .field("framesPerSecond", &SpriteAnimation::framesPerSecond_)
        .field("loop", &SpriteAnimation::loop_);

    registry.add<BoxCollider>("BoxCollider")
        .field("size", &BoxCollider::size_)
        .field("center", &BoxCollider::center_);

    registry.add<ClipPlayer>("ClipPlayer").field("clips", &ClipPlayer::clips_);

    registry.add<PositionShake>("PositionShake")
        .field("strength", &PositionShake::strength_)
        .field("duration", &PositionShake::duration_);

    // Screen size and sorting layers have no field here; code sets them through setScreenSize()
    // and setSortingLayers().
    registry.add<UiCamera>("UiCamera")
        .field("viewObject", &UiCamera::viewObject_)
        .field("defaultTapTarget", &UiCamera::defaultTapTarget_);
}

}  // namespace platform
