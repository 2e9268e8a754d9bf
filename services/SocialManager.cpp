/*
 * Turns button taps into pages opened by the device. awake() settles one address each for the
 * store and the two social pages, and the tap handlers pass these, or a page from links_, to
 * openUrl, the one place here that reaches the device. awake() has to run before a tap, because
 * until then those three addresses have not been chosen.
 */
#include "services/SocialManager.h"

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"
#include "services/SpriteNames.h"

platform::Ref<SocialManager> SocialManager::SocialManagerInstance;

namespace {
constexpr const char* kButtonSound = "button";
constexpr const char* kReviewPopUp = "Review";
constexpr const char* kReviewButton = "btn";
constexpr const char* kReviewText = "moji";

void playButton() {
    if (AudioManager* audio = AudioManager::instance()) audio->_Play(kButtonSound);
}

// Accepts null, so a findChild result can be passed straight in; an object without a sprite is
// left as it is.
void setSprite(platform::SceneObject* o, const char* spriteName) {
    if (!o) return;
    if (auto* s = o->getComponent<platform::Sprite>()) s->setSpriteName(spriteName);
}
}  // namespace

const platform::MessageTable& SocialManager::messages() {
    // OpenSns is overloaded, so the cast picks the form that takes a message's argument list.
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("OpenSns", static_cast<void (SocialManager::*)(const platform::Args&)>(
                                   &SocialManager::OpenSns))
            .method("EndingReview", &SocialManager::EndingReview);
    return table;
}

void SocialManager::awake() {
    // A second copy removes its whole object and returns before it takes over the handle or the
    // links. The handle reads empty once its world is gone, so a new world's manager passes this
    // test.
    if (instance()) {
        world().destroy(&gameObject());
        return;
    }
    world().dontDestroyOnLoad(&gameObject());
    SocialManagerInstance = this;
    if (const auto* provided = world().service<SocialLinks>()) links_ = *provided;
    // With Android_StoreUrl empty and storePage "X", StoreUrl becomes "X"; with both empty it is
    // empty too, and a tap only logs a warning.
    StoreUrl = Android_StoreUrl.empty() ? links_.storePage : Android_StoreUrl;
    TwitterUrl = Android_TwitterUrl.empty() ? links_.twitterPage : Android_TwitterUrl;
    LineUrl = Android_LineUrl.empty() ? links_.linePage : Android_LineUrl;
    // Must follow the picks above: cleared earlier, the scene's values would be lost and the
    // provided links would win.
    for (std::string* s : {&Android_StoreUrl, &Android_TwitterUrl, &Android_LineUrl, &iOS_StoreUrl,
                           &iOS_TwitterUrl, &iOS_LineUrl})
        s->clear();
    world().log().info("SocialManager_Start");
}

void SocialManager::OpenSns(const platform::Args& strArr) {
    OpenSns(strArr.empty() ? std::nullopt : std::optional<std::string>(strArr.front()));
}

void SocialManager::OpenSns(const std::optional<std::string>& strSNS) {
    world().log().info("OpenSns:Click");
    playButton();
    // A missing key stops here, after the click sound. An empty string goes on and matches none of
    // the keys.
    if (!strSNS) return;
    const std::string& key = *strSNS;
    if (key == "Twitter") {
        openUrl(TwitterUrl);
    } else if (key == "Line") {
        openUrl(LineUrl);
    } else if (key == "Store") {
        openUrl(StoreUrl);
    } else if (key == "Mail") {
        openUrl(links_.contactPage);
    } else if (key == "ZelvoGame") {
        world().log().info("ZelvoGame:Click");
        openUrl(links_.gameCatalogue);
    }
}

void SocialManager::EndingReview() {
    playButton();
    // Comes before the pop-up lookup, so the page is requested even when no pop-up is found.
    openUrl(StoreUrl);
    goReviewAfter = world().find(kReviewPopUp);
    if (!goReviewAfter) return;
    // Used once: the button shows its spent face and takes no more taps.
    if (platform::SceneObject* btn = goReviewAfter->findChild(kReviewButton)) {
        setSprite(btn, SpriteName::kReviewButtonUsed);
        if (auto* collider = btn->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
    }
    setSprite(goReviewAfter->findChild(kReviewText), SpriteName::kReviewTextUsed);
}

void SocialManager::openUrl(const std::string& url) {
    // A page the game has not been given (a setting left empty) is not a fault of the tap.
    if (url.empty()) {
        world().log().warning("SocialManager: no page set for this link; nothing opened");
        return;
    }
    platform::Device* device = world().service<platform::Device>();
    if (!device) {
        world().log().warning("SocialManager: no device to open \"" + url + "\"");
        return;
    }
    device->openUrl(url);
}
