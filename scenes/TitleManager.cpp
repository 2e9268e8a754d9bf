/*
 * Runs the title screen: its pop-ups, the help pages and the two ways out to the next scene. Taps
 * arrive as named messages; the openers pass through openerAccepts(), while the stage choice and
 * the start button each start a routine that waits, fades, frees the scene and changes it.
 * goPopUpObj is shared by the menu and the stage select, so just one of them is open at a time.
 * Both exits settle the two stage counters in AppManager and PPManager before the scene change,
 * because the next scene reads its stage from there.
 */
#include "scenes/TitleManager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/Sprite.h"
#include "scenes/SceneFlow.h"
#include "services/AppManager.h"
#include "services/PPManager.h"
#include "services/lib/MyMethod.h"

namespace {

// These names link registration, playback and fading: start() registers them, and later calls find
// the sounds by the same text.
constexpr const char* kMusic = "title";
constexpr const char* kStartSound = "start";
constexpr const char* kCancelSound = "cancel";
constexpr const char* kButtonSound = "button";

constexpr const char* kTitleMenu = "Title/PopUpTitleMenu";
constexpr const char* kStageSelect = "Title/PopUpContinue";
constexpr const char* kHelpPage = "Help/HelpMain";
constexpr const char* kGrayScreen = "Common/GrayScreen";

constexpr int kAllCleared = 9;

// Switches the sprite component alone, so the object itself stays active. A null object or one
// without a sprite is passed over.
void setSpriteEnabled(platform::SceneObject* o, bool enabled) {
    if (!o) return;
    if (auto* s = o->getComponent<platform::Sprite>()) s->setEnabled(enabled);
}

void setColliderEnabled(platform::SceneObject* o, bool enabled) {
    if (!o) return;
    if (auto* c = o->getComponent<platform::BoxCollider>()) c->setEnabled(enabled);
}

}  // namespace

const platform::MessageTable& TitleManager::messages() {
    // Built once, on the first call, on top of the base class's table. The routine names must
    // match the strings given to startRoutine(), which the compiler cannot check.
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("setGameStart", &TitleManager::setGameStart)
            .method("popUpContinueObj", &TitleManager::popUpContinueObj)
            .method("setStartStg", &TitleManager::setStartStg)
            .method("popUpMenuObj", &TitleManager::popUpMenuObj)
            .method("destroyPopUpMenu", &TitleManager::destroyPopUpMenu)
            .method("showHelp", &TitleManager::showHelp)
            .method("setNextHelp", &TitleManager::setNextHelp)
            .method("resetHelp", &TitleManager::resetHelp)
            .routine("btnActOn", &TitleManager::btnActOn)
            .routine("scSelectStg", &TitleManager::scSelectStg)
            .routine("scGameStart", &TitleManager::scGameStart);
    return table;
}

// ---- decisions ------------------------------------------------------------------------------

TitleManager::GameStartChoice TitleManager::chooseGameStart(int c, int s, bool stageInProgress) {
    GameStartChoice choice;
    // With c = 3, a saved s = 2 is a replay and gives stage 2, while s = 5 is beyond the cleared
    // stages and gives c + 1 = 4. With c = 0 the result is stage 1 whatever s holds.
    const bool savedStage = s >= SceneFlow::kFirstStage && s <= SceneFlow::kLastStage;
    // A replay of a cleared stage was saved: play it; otherwise the next uncleared stage.
    choice.stage = (c != 0 && savedStage && s <= c) ? s : c + 1;
    // Needed at the ends: c = 9 without a usable saved stage gives 10, which becomes 9, and a
    // negative count is raised to 1.
    choice.stage = std::clamp(choice.stage, SceneFlow::kFirstStage, SceneFlow::kLastStage);
    // "Start" belongs to the saved stage: progress of another stage is not the chosen one's.
    const bool resume = stageInProgress && !(savedStage && s != choice.stage);
    // With c = 3 and s = 2 in progress, stage 2 resumes and the store is kept. With s = 5 the
    // choice is 4, so that progress is dropped and the store wiped. With c = 0 and stage 1 in
    // progress, the game resumes directly; without progress it goes through the intro card.
    if (resume || c != 0) {
        choice.scene = SceneFlow::kGameScene;
        // A finished game begins stage 9 again; a stage begun new never inherits the keys of
        // the stage played before it.
        choice.wipe = !resume || (s == kAllCleared && c == kAllCleared);
    } else {
        choice.scene = SceneFlow::kGameStartScene;
        choice.wipe = true;
    }
    return choice;
}

int TitleManager::unlockedStageCount(int c) {
    if (c < 0 || c > kAllCleared) return 0;
    // The limit matters for c = 9 alone, where c + 1 would name a tenth button.
    return std::min(c + 1, kStageButtons);
}

platform::ObjRef* TitleManager::stageButton(int k) {
    // The table holds addresses of this object's own fields, so a caller can assign a button
    // through the result as well as read it. Stage k sits at index k - 1.
    platform::ObjRef* const buttons[kStageButtons] = {&goStg1Btn, &goStg2Btn, &goStg3Btn,
                                                      &goStg4Btn, &goStg5Btn, &goStg6Btn,
                                                      &goStg7Btn, &goStg8Btn, &goStg9Btn};
    return k >= 1 && k <= kStageButtons ? buttons[k - 1] : nullptr;
}

// ---- first frame ----------------------------------------------------------------------------

void TitleManager::start() {
    PPManager* pp = PPManager::instance();
    // The logo changes at a count of exactly 9; without a PPManager it stays as the scene set it.
    if (pp && pp->iClearStgNum == kAllCleared && goTitleLogo) {
        if (auto* logo = goTitleLogo->getComponent<platform::Sprite>())
            logo->setSpriteName(SpriteName::kClearedLogo);
    }
    // Registration comes before play(), which finds a sound by name. Of the four, the music alone
    // loops.
    SceneFlow::registerSound(kMusic, enumSoundType::BGM, kMusicVolume, true);
    SceneFlow::registerSound(kStartSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::registerSound(kCancelSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::registerSound(kButtonSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::play(kMusic);
    SceneFlow::setActive(goParticle, true);
}

// ---- pop-ups --------------------------------------------------------------------------------

bool TitleManager::openerAccepts() {
    // A true result has a side effect: it closes the opener for fBtnWait seconds. Call this once
    // per tap and open something only on true. A tap refused here changes nothing and does not
    // extend the wait.
    if (!bBtnActFlg) return false;
    // A second pop-up would take over goPopUpObj and leave the first one open for good.
    if (goPopUpObj) return false;
    // Cleared before the routine starts, since btnActOn() is what sets it again; the other order
    // could leave the openers shut if the routine finished at once.
    bBtnActFlg = false;
    startRoutine("btnActOn");
    return true;
}

platform::Routine TitleManager::btnActOn() {
    co_await platform::waitSeconds(fBtnWait);
    bBtnActFlg = true;
}

platform::SceneObject* TitleManager::openPopUp(const char* templatePath) {
    SceneFlow::play(kStartSound);
    // Storing the copy is what makes openerAccepts() refuse further pop-ups. When the template
    // cannot be copied the handle stays empty, so a later tap can try again.
    goPopUpObj = MyLib::MyMethod::setInstantiate(world(), templatePath);
    return goPopUpObj.get();
}

void TitleManager::popUpMenuObj() {
    if (!openerAccepts()) return;
    platform::SceneObject* popUp = openPopUp(kTitleMenu);
    if (!popUp) return;
    if (AppManager* app = AppManager::instance()) app->chkVibe();
    MyLib::MyMethod::setParrent(popUp, goSetParrent.get(), platform::Vec3::one(),
                                platform::Vec3::zero());
    // The particles stay off while the pop-up is open; destroyPopUpMenu() turns them back on.
    SceneFlow::setActive(goParticle, false);
}

void TitleManager::popUpContinueObj() {
    if (!openerAccepts()) return;
    platform::SceneObject* popUp = openPopUp(kStageSelect);
    if (!popUp) return;
    MyLib::MyMethod::setParrent(popUp, goSetParrent.get(), platform::Vec3::one(),
                                platform::Vec3::zero());
    SceneFlow::setActive(goParticle, false);
    // The lookups run when goPopUpContinue is empty, and the nine button fields are refilled along
    // with it. If "Btns" is missing they all become empty, which setLocks() tolerates.
    if (!goPopUpContinue) {
        goPopUpContinue = world().find("PopUpContinue(Clone)");
        goPopUpContinueBtn = goPopUpContinue ? goPopUpContinue->findChild("Btns") : nullptr;
        for (int k = 1; k <= kStageButtons; ++k) {
            platform::SceneObject* btns = goPopUpContinueBtn.get();
            *stageButton(k) = btns ? btns->findChild("stg" + std::to_string(k) + "Btn") : nullptr;
        }
    }
    // Done at each opening, outside the lookup above, so that the locks follow the current cleared
    // count.
    setLocks();
}

void TitleManager::setLocks() {
    PPManager* pp = PPManager::instance();
    // With three stages cleared, unlocked is 4: buttons 1 to 4 lose their lock mark and take taps,
    // 5 to 9 show it and take none. Without a PPManager the count is read as 0, which opens stage
    // 1 alone.
    const int unlocked = unlockedStageCount(pp ? pp->iClearStgNum : 0);
    for (int k = 1; k <= kStageButtons; ++k) {
        platform::SceneObject* button = stageButton(k)->get();
        if (!button) continue;
        const bool locked = k > unlocked;
        setSpriteEnabled(button->findChild("Lock" + std::to_string(k)), locked);
        // The lock mark is more than a picture: a locked stage takes no tap.
        setColliderEnabled(button, !locked);
    }
}

// Closes either pop-up, as both live in goPopUpObj. Emptying that handle is what lets
// openerAccepts() say yes again.
void TitleManager::destroyPopUpMenu() {
    SceneFlow::play(kCancelSound);
    SceneFlow::destroy(world(), goPopUpObj);
    world().releaseUnusedAssets();
    SceneFlow::setActive(goParticle, true);
}

// ---- stage select ---------------------------------------------------------------------------

void TitleManager::setStartStg(const platform::Args& strArrArg) {
    // The argument list may be empty, so it is tested before its first entry is read. No argument
    // and unreadable text both end as nullopt.
    const std::optional<int> stage =
        strArrArg.empty() ? std::nullopt : SceneFlow::parseInt(strArrArg[0]);
    PPManager* pp = PPManager::instance();
    const int unlocked = unlockedStageCount(pp ? pp->iClearStgNum : 0);
    // The same limit as in setLocks() is applied to the number itself, so a button with a wrong
    // argument cannot start a locked stage. The test for no value must come first, because the
    // others dereference it.
    if (!stage || *stage < SceneFlow::kFirstStage || *stage > unlocked) {
        // Choosing a locked stage would later let the start button resume the next stage with
        // this one's keys.
        world().log().error("setStartStg: \"" + (strArrArg.empty() ? std::string() : strArrArg[0]) +
                            "\" is not an unlocked stage (1.." + std::to_string(unlocked) + ")");
        return;
    }
    SceneFlow::setActive(goAllNotActive, true);
    SceneFlow::play(kStartSound);
    startRoutine("scSelectStg", *stage);
}

void TitleManager::placeExitFade(std::optional<float> seconds) {
    // The handle is a field so that releaseScene() can destroy the fade later. If the template is
    // missing, the music still fades and the calling routine still leaves on time.
    goSceneFadeOut = MyLib::MyMethod::setInstantiate(world(), SceneFlow::kBlackFadeIn);
    if (platform::SceneObject* fade = goSceneFadeOut.get()) {
        MyLib::MyMethod::setParrent(fade, goPanel01.get(), platform::Vec3::one(),
                                    platform::Vec3::zero());
        SceneFlow::startAlphaTween(fade, seconds);
    }
    SceneFlow::fadeOut(kMusic, kMusicFadeSeconds);
}

void TitleManager::releaseScene() {
    // The list holds pointers to the fields, not copies, so SceneFlow::destroy() empties the
    // fields themselves. The exit fade is among them, so this must run after the wait for the fade
    // or the fade would vanish early.
    for (platform::ObjRef* o : {&goSetHelpParrent, &goSetParrent, &goPopUpObj, &goParticle,
                                &goBtnStart, &goAllNotActive, &goPanel01, &goSceneFadeOut})
        SceneFlow::destroy(world(), *o);
    world().releaseUnusedAssets();
}

platform::Routine TitleManager::scSelectStg(int stage) {
    co_await platform::waitSeconds(kLeaveDelay);
    placeExitFade(std::nullopt);  // at the template's own duration
    // Matches the one second the music takes to fade, so the sounds are destroyed after it has
    // gone quiet.
    co_await platform::waitSeconds(kSelectFadeSeconds);

    releaseScene();
    SceneFlow::destroyAllSounds();
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    if (app && pp) {
        app->iChallengeStgNum = stage;
        // Copied before the wipe and written back from the copy, so the stored count does not
        // depend on what deleteAllPP() leaves in PPManager. Keep the order: copy, wipe, write.
        app->iClearStgNumber = pp->iClearStgNum;
        // The chosen stage always begins new; only the two counters survive. The stored
        // "ChallengeStgNum" keeps its value until the intro card hands the choice on.
        pp->deleteAllPP();
        pp->setPP(SceneFlow::kChallengeKey, pp->iChallengeStgNum);
        pp->setPP(SceneFlow::kClearKey, app->iClearStgNumber);
    } else {
        world().log().error("scSelectStg: no AppManager or PPManager; the choice is not kept");
    }
    // Reached in the error case too: the player still moves on to the intro card, just without the
    // choice being handed over.
    SceneFlow::changeScene(world(), SceneFlow::kGameStartScene);
}

// ---- start button ---------------------------------------------------------------------------

void TitleManager::setGameStart() {
    SceneFlow::setActive(goAllNotActive, true);
    SceneFlow::play(kStartSound);
    // The button's pop is decoration: without the button or its tween the start goes on all the
    // same.
    if (goBtnStart)
        if (auto* pop = goBtnStart->getComponent<platform::ScaleTween>()) pop->playForward();
    startRoutine("scGameStart");
}

platform::Routine TitleManager::scGameStart() {
    co_await platform::waitSeconds(kLeaveDelay);
    placeExitFade(kStartFadeSeconds);
    // Slightly shorter than the fade: the scene is left 1.9 seconds into a fade of 2.0, so about
    // 2.9 seconds after the tap including the first delay.
    co_await platform::waitSeconds(kStartFadeWait);

    releaseScene();
    SceneFlow::destroyAllSounds();
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    // Unlike the stage select, this exit ends here without a scene change, because the decision
    // below needs the counters from PPManager.
    if (!app || !pp) {
        world().log().error(
            "scGameStart: no AppManager or PPManager; the title cannot start the game");
        co_return;
    }
    // Must be read before the wipe further down, which would take the "Start" key with it.
    const bool inProgress = pp->getPPFirstStart(SceneFlow::kStartKey) != 0;
    const GameStartChoice choice =
        chooseGameStart(pp->iClearStgNum, pp->iChallengeStgNum, inProgress);
    app->iChallengeStgNum = choice.stage;
    // No intro card on the way to the Game scene: hand the choice to the cache as the card
    // would, so the stage's start-up saves the stage actually played (not a stale or 0 one).
    if (choice.scene == std::string_view(SceneFlow::kGameScene))
        pp->iChallengeStgNum = choice.stage;
    // For c = 3 and s = 5 the choice is stage 4: the cache above already holds 4, the store is
    // emptied, and then ChallengeStgNum = 4 and ClearStgNum = 3 are written. A resumed stage skips
    // the wipe and keeps its saved progress.
    if (choice.wipe) pp->deleteAllPP();
    // The cached values: after a wipe they restore the two counters.
    pp->setPP(SceneFlow::kChallengeKey, pp->iChallengeStgNum);
    pp->setPP(SceneFlow::kClearKey, pp->iClearStgNum);
    SceneFlow::changeScene(world(), choice.scene);
}

// ---- help -----------------------------------------------------------------------------------

void TitleManager::showHelp() {
    if (goHelp) return;  // its gray cover already blocks the button; never two pages at once
    SceneFlow::play(kButtonSound);
    goHelp = SceneFlow::place(world(), kHelpPage, goSetHelpParrent.get());
    goGrayScreen = MyLib::MyMethod::setInstantiate(world(), kGrayScreen);
    // The cover is optional: if its template is missing, the help page still shows without it.
    if (platform::SceneObject* gray = goGrayScreen.get()) {
        if (auto* sprite = gray->getComponent<platform::Sprite>()) sprite->setDepth(kHelpGrayDepth);
        gray->setActive(true);
        MyLib::MyMethod::setParrent(gray, goSetHelpParrent.get(), platform::Vec3::one(),
                                    platform::Vec3::zero());
    }
}

void TitleManager::setNextHelp(const platform::Args& strArrArg) {
    SceneFlow::play(kButtonSound);
    const std::optional<int> step =
        strArrArg.empty() ? std::nullopt : SceneFlow::parseInt(strArrArg[0]);
    if (!step) {
        world().log().error("setNextHelp: the argument is not a page step");
        return;
    }
    // The argument is a step, not a page number, so a negative one goes back. A step of 1 from
    // page 3, the last, gives 4, which is put back to 3 and logged.
    const int page = iHelpCounter + *step;
    iHelpCounter = std::clamp(page, 1, kHelpPages);
    if (page != iHelpCounter)
        world().log().error("setNextHelp: there is no help page " + std::to_string(page) +
                            "; page " + std::to_string(iHelpCounter) + " instead");
    // Kept after the first lookup, until resetHelp() destroys the object and empties the handle.
    if (!goHelpReset) goHelpReset = world().find("HelpReset");
    // On the last page the next button goes away and the reset button becomes visible and
    // tappable. The latter is done through its sprite and collider, not by activating the object.
    if (iHelpCounter == kHelpPages) {
        if (platform::SceneObject* next = world().find("HelpNext")) next->setActive(false);
        setSpriteEnabled(goHelpReset.get(), true);
        setColliderEnabled(goHelpReset.get(), true);
    }
    // The page is turned by swapping the sprite name on the same object, so goHelp stays valid
    // across pages.
    if (goHelp)
        if (auto* sprite = goHelp->getComponent<platform::Sprite>())
            sprite->setSpriteName(SpriteName::kHelpPagePrefix + std::to_string(iHelpCounter));
}

// Emptying goHelp is what allows showHelp() to open the help again, and the counter returns to 1
// so that the next steps count from the first page.
void TitleManager::resetHelp() {
    SceneFlow::play(kCancelSound);
    SceneFlow::destroy(world(), goHelp);
    SceneFlow::destroy(world(), goHelpReset);
    SceneFlow::destroy(world(), goGrayScreen);
    iHelpCounter = 1;
}
