/*
 * Registers the sound, ad and outbound-link components under their class names. Only SocialManager
 * offers fields to scene data: six address strings, which it holds just until its awake() picks
 * the working addresses from the Android three and then clears all six.
 */
#include "services/SoundAdsSocialComponents.h"

#include "platform/core/Registry.h"
#include "services/ATTManager.h"
#include "services/AdsDebugController.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/SocialManager.h"

void registerSoundAdsSocialComponents(platform::ComponentRegistry& registry) {
    registry.add<AudioManager>("AudioManager");
    registry.add<AdsManager>("AdsManager");
    registry.add<AdsDebugController>("AdsDebugController");
    registry.add<ATTManager>("ATTManager");
    registry.add<SocialManager>("SocialManager")
        .field("Android_StoreUrl", &SocialManager::Android_StoreUrl)
        .field("Android_TwitterUrl", &SocialManager::Android_TwitterUrl)
        .field("Android_LineUrl", &SocialManager::Android_LineUrl)
        .field("iOS_StoreUrl", &SocialManager::iOS_StoreUrl)
        .field("iOS_TwitterUrl", &SocialManager::iOS_TwitterUrl)
        .field("iOS_LineUrl", &SocialManager::iOS_LineUrl);
}
