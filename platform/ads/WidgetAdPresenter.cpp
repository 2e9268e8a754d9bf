/*
 * Draws the placeholder video as a small tree of scene objects: a full-screen backdrop, a title, a
 * countdown and a close button. Everything hangs from one root, so closing destroys that root
 * alone. The root and the countdown label are held through handles that are tested before use,
 * which lets updates and repeated closes do nothing when no video is up. The destructor uses the
 * world, so the presenter must go first.
 */
#include "platform/ads/WidgetAdPresenter.h"

#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"

namespace platform {

namespace {

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr float kCloseSize = 88.0f;
constexpr float kMargin = 24.0f;
// Places the button's centre 24 + 44 = 68 units inside the canvas edge on both axes, leaving a
// margin of 24 around its 88-unit square.
constexpr Vec3 kClosePosition{UiCamera::kCanvasWidth / 2 - kMargin - kCloseSize / 2,
                              UiCamera::kCanvasHeight / 2 - kMargin - kCloseSize / 2, 0};
constexpr Vec3 kTitlePosition{0, 120, 0};
constexpr Vec3 kCountdownPosition{0, -40, 0};
constexpr int kTitleFontSize = 40;
constexpr int kCountdownFontSize = 96;

// The close button's tap.
class CloseButton : public Component {
  public:
    std::function<void()> onTap;
    void onClick() override {
        if (onTap) onTap();
    }
};

// The label spans the full canvas width and is one font size high.
Label* addLabel(World& world, SceneObject* parent, const char* name, std::string text,
                Vec3 position, int fontSize, int depth) {
    SceneObject* o = world.createObject(name, parent);
    o->setLocalPosition(position);
    auto* label = o->addComponent<Label>();
    label->setText(std::move(text));
    label->setColor(kWhite);
    label->setFontSize(fontSize);
    label->setDepth(depth);
    label->setSize({UiCamera::kCanvasWidth, static_cast<float>(fontSize), 0});
    return label;
}

std::string secondsText(int seconds) {
    return std::to_string(seconds);
}

}  // namespace

// Removes a video still on screen, which would otherwise stay in the world with a close button
// calling back into its owner.
WidgetAdPresenter::~WidgetAdPresenter() {
    close();
}

void WidgetAdPresenter::open(const std::string& unitId, int secondsLeft,
                             std::function<void()> close) {
    // The parameter hides the method of the same name, hence this->. Closing first keeps a second
    // open from leaving the earlier tree behind.
    this->close();
    UiCamera* camera = world_.findComponent<UiCamera>();
    // Without a UI camera the root is created with no parent.
    SceneObject* root = world_.createObject(kRootName, camera ? &camera->gameObject() : nullptr);
    root_ = root;
    const Vec3 fullScreen{UiCamera::kCanvasWidth, UiCamera::kCanvasHeight, 0};

    auto* backdrop = root->addComponent<Sprite>();
    backdrop->setSpriteName("ad_video");
    backdrop->setColor(kBlack);
    // Depths rise from here: backdrop, then texts at +1, the button face at +2 and its X at +3.
    backdrop->setDepth(kDepth);
    backdrop->setSize(fullScreen);
    root->addComponent<BoxCollider>()->setSize(fullScreen);  // nothing under the video takes taps

    addLabel(world_, root, "Title", "Rewarded video (" + unitId + ")", kTitlePosition,
             kTitleFontSize, kDepth + 1);
    countdown_ = addLabel(world_, root, "Countdown", secondsText(secondsLeft), kCountdownPosition,
                          kCountdownFontSize, kDepth + 1);

    SceneObject* button = world_.createObject(kCloseName, root);
    button->setLocalPosition(kClosePosition);
    auto* face = button->addComponent<Sprite>();
    face->setSpriteName("ad_close");
    face->setDepth(kDepth + 2);
    face->setSize({kCloseSize, kCloseSize, 0});
    button->addComponent<BoxCollider>()->setSize({kCloseSize, kCloseSize, 0});
    // The tap only calls the callback; taking the video down is left to whoever supplied it.
    button->addComponent<CloseButton>()->onTap = std::move(close);
    addLabel(world_, button, "X", "X", {}, kTitleFontSize, kDepth + 3);
}

void WidgetAdPresenter::setSecondsLeft(int secondsLeft) {
    // The label may be gone, in which case the update is dropped.
    if (Label* l = countdown_.get()) l->setText(secondsText(secondsLeft));
}

void WidgetAdPresenter::close() {
    if (SceneObject* r = root_.get()) world_.destroy(r);
    // Clearing both handles makes a second close harmless and stops later countdown updates from
    // reaching the destroyed label.
    root_.reset();
    countdown_.reset();
}

}  // namespace platform
