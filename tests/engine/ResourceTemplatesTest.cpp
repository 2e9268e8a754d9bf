#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PresentationTestWorld.h"
#include "engine/Depths.h"
#include "engine/ItemManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaneTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiTestSupport.h"
#include "services/lib/BtnMng.h"

using namespace platform;
namespace fs = std::filesystem;

// Every object template the game ships loads with registered types and fields only, and its
// components wake without complaint, inside the Game scene where the game places them.
TEST(ResourceTemplates, EveryTemplateFileInstantiatesWithoutError) {
    PresentationWorld t;
    t.enterWith(stageTable({}));
    t.w.log().clear();
    const fs::path resources = t.assets.root / "Resources";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(
             resources, fs::directory_options::follow_directory_symlink))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(
                entry.path().lexically_relative(resources).replace_extension().generic_string());
    ASSERT_FALSE(paths.empty());

    SceneObject* bottom = t.gm()->goBottomObj.get();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::shared_ptr<const nlohmann::json> json = t.w.resources().loadTemplate(path);
        ASSERT_TRUE(json) << "not a readable template";
        const LoadResult result = t.w.instantiateJson(*json, path, bottom);
        EXPECT_TRUE(result.ok()) << result.error;
        t.run.frame();  // first frames and updates run too
        EXPECT_EQ(t.w.log().errorCount(), 0)
            << (t.w.log().lines().empty() ? "" : t.w.log().lines().back().text);
        for (SceneObject* root : result.roots) t.w.destroy(root);
        t.w.log().clear();
    }
}

// The scene and the templates stand on the rungs the code places things between.
TEST(ResourceTemplates, TheSceneAndTheTemplatesKeepToTheDepthLadder) {
    PresentationWorld t;
    t.enterWith(stageTable({}));
    struct Case {
        const char* path;
        bool isTemplate;
        int depth;
    };
    const Case cases[] = {
        {"Mask", false, Depth::kIdleMask},
        {"Comment", false, Depth::kCharaComment},
        {"Exp", false, Depth::kPowerGauge},
        {"FileButton", false, Depth::kMainButtons},
        {"TalkCommon/Window", false, Depth::kTalkWindow},
        {"TalkCommon/Tap", false, Depth::kTalkWindowTap},
        {"ZmItemBg", false, Depth::kZoomView},
        {"BatuButton", false, Depth::kZoomButtons},
        {"ZmPicDetailButton", false, Depth::kZoomButtons},
        {"AllNotActive", false, Depth::kInputBlocker},
        {"Bg_still/Bg01", true, Depth::kPlacePicture},
        {"Item/Item1", true, Depth::kItemSpot},
        {"Chara/Chara1", true, Depth::kPortrait},
        {"Common/BlackScreen", true, Depth::kStillCover},
        {"Common/GrayScreen", true, Depth::kGrayScreen},
        {"Common/Flash", true, Depth::kFlash},
        {"Common/BlackFadeOutStart", true, Depth::kFlash},
        {"Common/BlackFadeIn", true, Depth::kFade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Scene objects by their path under the UI root, shown or not.
        SceneObject* o = c.isTemplate ? t.w.instantiate(c.path) : t.w.find("UI Root")->find(c.path);
        ASSERT_NE(o, nullptr);
        const Sprite* sprite = o->getComponent<Sprite>();
        if (!sprite)
            for (SceneObject* child : o->children())
                if ((sprite = child->getComponent<Sprite>())) break;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->depth(), c.depth);
    }
    SceneObject* spot = t.w.instantiate("Bg_still/Bg01")->findChild("kyousitu_kokuban");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getComponent<Sprite>()->depth(), Depth::kSearchSpot);
}

// ---- places, pick-ups and figures: what the player taps -----------------------------------------

namespace {

// Writes down what a tap on a search spot or on a figure hands the stage.
class TapStage : public TestStage {
  public:
    void setBgColliderAction(const Args& strArrArg) override {
        std::string args;
        for (const std::string& a : strArrArg) args += (args.empty() ? "" : ",") + a;
        journal.push_back("spot(" + args + ")");
    }
    void setTalkMenuOpt(const std::string& str) override {
        journal.push_back("talkMenu(" + str + ")");
    }
    void setUseItemCharaAction(const std::string& strItem, const std::string& strChara) override {
        journal.push_back("showItem(" + strItem + "," + strChara + ")");
    }
    void showPicDetail() override { journal.push_back("showPicDetail"); }
    void resetPicDetail() override { journal.push_back("resetPicDetail"); }
};

// The real Game scene of stage 1 with TapStage, entered and idle.
struct TapWorld : GameTestWorld {
    TapWorld() {
        for (int n = StageFactory::kFirstStage; n <= StageFactory::kLastStage; ++n)
            stages.add(n, [](SceneObject& o) -> StgBase* { return o.addComponent<TapStage>(); });
        setTables(1, stageTable({}));
        enter(1);
    }
    TapStage* st() const { return w.find("SceneManager")->getComponent<TapStage>(); }
    bool tapOn(SceneObject* o) { return tapObject(w, o, kFrame); }
};

// A collider's box on the canvas (x right, y up, pixels), edges excluded from overlaps.
struct Box {
    float left, bottom, right, top;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool holds(const Box& o) const {
        return left <= o.left && o.right <= right && bottom <= o.bottom && o.top <= top;
    }
};

Box canvasBox(World& w, const SceneObject& o, Vec3 center, Vec3 size) {
    UiCamera* camera = findUiCamera(w);
    const Vec3 a =
        camera->worldToCanvas(localToWorldPoint(o, {center.x - size.x / 2, center.y - size.y / 2}));
    const Vec3 b =
        camera->worldToCanvas(localToWorldPoint(o, {center.x + size.x / 2, center.y + size.y / 2}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box colliderBox(World& w, const SceneObject& o) {
    const BoxCollider* c = o.getComponent<BoxCollider>();
    return canvasBox(w, o, c->center(), c->size());
}

// The lowest depth of any widget in the tree.
int lowestDepth(const SceneObject& o) {
    int depth = std::numeric_limits<int>::max();
    for (const Widget* wd : o.getComponents<Widget>()) depth = std::min(depth, wd->depth());
    for (const SceneObject* child : o.children()) depth = std::min(depth, lowestDepth(*child));
    return depth;
}

bool inTree(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

bool hasButtonOrCollider(const SceneObject& o) {
    if (o.getComponent<BoxCollider>() || o.getComponent<MyLib::BtnMng>()) return true;
    for (const SceneObject* child : o.children())
        if (hasButtonOrCollider(*child)) return true;
    return false;
}

// The spots of a place background: its children that carry a button.
std::vector<SceneObject*> spotsOf(const SceneObject& background) {
    std::vector<SceneObject*> out;
    for (SceneObject* child : background.children())
        if (child->getComponent<MyLib::BtnMng>()) out.push_back(child);
    return out;
}

std::string baseName(const SceneObject& o) {
    std::string name = o.name();
    const std::string clone = "(Clone)";
    if (name.ends_with(clone)) name.resize(name.size() - clone.size());
    return name;
}

struct PlaceCase {
    int place;
    const char* background;
    std::set<std::string> spots;
};

const PlaceCase kStageOnePlaces[] = {
    {1, "Bg01", {"kyousitu_kokuban", "kyousitu_tukue", "kyousitu_kyoutaku", "kyousitu_keijiban"}},
    {2, "Bg02", {"rouka_Oku", "rouka_Mado"}},
    {3, "Bg03", {"taikukan_Iriguchi"}},
};

// Shows the place as arriving does and returns its background.
SceneObject* showPlace(TapWorld& t, const PlaceCase& c) {
    t.st()->setObjBg(c.place);
    t.run.frame();
    const std::vector<SceneObject*> shown = t.w.findAllWithTag("NormalBg");
    return shown.size() == 1 ? shown[0] : nullptr;
}

}  // namespace

// Each place's spots are full buttons of their own name, apart, and live exactly in search mode's
// band: over the search frame (and the mask under it), under the search panel.
TEST(PlaceBackgrounds, EachSpotAnswersASearchTapWithItsOwnName) {
    for (const PlaceCase& c : kStageOnePlaces) {
        SCOPED_TRACE(c.background);
        TapWorld t;
        SceneObject* bg = showPlace(t, c);
        ASSERT_TRUE(bg) << "one background tagged NormalBg";
        EXPECT_EQ(bg->name(), std::string(c.background) + "(Clone)");
        EXPECT_EQ(bg->parent(), t.gm()->goBottomObj.get());
        const Sprite* picture = bg->getComponent<Sprite>();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->spriteName(), c.background);
        EXPECT_EQ(picture->size(), Vec3(UiCamera::kCanvasWidth, UiCamera::kCanvasHeight, 0));

        const int frameDepth = t.gm()->goSearchFrame->getComponent<Sprite>()->depth();
        const int panelDepth = lowestDepth(*t.gm()->goSerchMode);
        const std::vector<SceneObject*> spots = spotsOf(*bg);
        std::set<std::string> names;
        for (SceneObject* spot : spots) {
            SCOPED_TRACE(spot->name());
            names.insert(spot->name());
            const auto* button = spot->getComponent<MyLib::BtnMng>();
            EXPECT_EQ(button->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
            EXPECT_EQ(button->strFuncName, "setBgColliderAction");
            EXPECT_EQ(button->strArrArg, std::vector<std::string>{spot->name()});
            const auto* collider = spot->getComponent<BoxCollider>();
            ASSERT_TRUE(collider && collider->enabled());
            EXPECT_EQ(collider->size(), spot->getComponent<Sprite>()->size());
            const int depth = UiCamera::colliderDepth(*spot);
            EXPECT_GT(depth, frameDepth);
            EXPECT_LT(depth, panelDepth);
        }
        EXPECT_EQ(names, c.spots);
        for (size_t i = 0; i < spots.size(); ++i)
            for (size_t j = i + 1; j < spots.size(); ++j)
                EXPECT_FALSE(colliderBox(t.w, *spots[i]).overlaps(colliderBox(t.w, *spots[j])))
                    << spots[i]->name() << " and " << spots[j]->name();

        t.st()->setSearchMode();
        for (SceneObject* spot : spots) {
            EXPECT_TRUE(t.tapOn(spot)) << spot->name() << " is covered in search mode";
            EXPECT_TRUE(t.st()->has("spot(" + spot->name() + ")")) << spot->name();
        }
    }
}

// Spots and the bag take taps in every mode the mask lets through (they sit far above it), so
// none may lie over a button that sits below them: the main buttons, the move menu's places, a
// standing figure. Nor over the search panel's buttons, which show beside them.
TEST(PlaceBackgrounds, NoSpotLiesOverAButtonOfTheScreenOrOfTheMoveMenuOrAFigure) {
    for (const PlaceCase& c : kStageOnePlaces) {
        SCOPED_TRACE(c.background);
        TapWorld t;
        SceneObject* bg = showPlace(t, c);
        ASSERT_TRUE(bg);
        std::vector<SceneObject*> live = spotsOf(*bg);
        if (c.place == 1) live.push_back(t.st()->setBottomObj("Item/Item1"));
        t.st()->setBottomObj("Chara/Chara1");
        t.st()->setBottomObj("ToMoveStg1");
        t.st()->setBottomObj("ToMoveStg2");
        t.run.frame();

        int lowestLive = std::numeric_limits<int>::max();
        for (SceneObject* spot : live)
            lowestLive = std::min(lowestLive, UiCamera::colliderDepth(*spot));
        std::set<std::string> checked;
        for (SceneObject* o : t.w.allObjects()) {
            if (inTree(o, bg) || !o->getComponent<BoxCollider>() ||
                !o->getComponent<MyLib::BtnMng>())
                continue;
            const bool beside = inTree(o, t.gm()->goSerchMode.get());
            if (!beside && UiCamera::colliderDepth(*o) >= lowestLive) continue;
            if (std::count(live.begin(), live.end(), o)) continue;
            checked.insert(o->name());
            for (SceneObject* spot : live)
                EXPECT_FALSE(colliderBox(t.w, *spot).overlaps(colliderBox(t.w, *o)))
                    << spot->name() << " lies over " << o->name();
        }
        for (const char* button : {"MoveMenuButton", "MenuButton", "Place2", "Place5", "MoveReset",
                                   "FullBody", "ThinkButton", "SearchBack"})
            EXPECT_TRUE(checked.count(button)) << button << " was not looked at";
    }
}

// The bag is a search spot of its own beside the classroom's; the writing things are only a
// picture on the desk, handed out by the desk's spot.
TEST(PickUps, TheBagAnswersASearchTapAndTheWritingThingsLieOnTheDesk) {
    TapWorld t;
    SceneObject* bg = showPlace(t, kStageOnePlaces[0]);
    ASSERT_TRUE(bg);
    SceneObject* bag = t.st()->setBottomObj("Item/Item1", t.st()->goItemOne);
    SceneObject* writing = t.st()->setBottomObj("Item/Item2", t.st()->goItemTwo);
    t.st()->setBottomObj("Chara/Chara1");
    t.run.frame();
    ASSERT_TRUE(bag && writing);
    EXPECT_EQ(bag->name(), "Item1(Clone)");
    EXPECT_EQ(writing->name(), "Item2(Clone)");
    // Moving away removes the pick-ups by this tag.
    EXPECT_EQ(bag->tag(), "ItemBg");
    EXPECT_EQ(writing->tag(), "ItemBg");

    const auto* button = bag->getComponent<MyLib::BtnMng>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
    EXPECT_EQ(button->strFuncName, "setBgColliderAction");
    EXPECT_EQ(button->strArrArg, std::vector<std::string>{"Item1"});
    SceneObject* desk = nullptr;
    for (SceneObject* spot : spotsOf(*bg)) {
        EXPECT_FALSE(colliderBox(t.w, *bag).overlaps(colliderBox(t.w, *spot))) << spot->name();
        EXPECT_GT(UiCamera::colliderDepth(*bag), UiCamera::colliderDepth(*spot));
        if (spot->name() == "kyousitu_tukue") desk = spot;
    }
    ASSERT_TRUE(desk);

    EXPECT_FALSE(hasButtonOrCollider(*writing)) << "the desk's spot hands the writing things out";
    const Sprite* picture = writing->getComponent<Sprite>();
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->depth(), bg->getComponent<Sprite>()->depth());
    const SceneObject* body = t.w.find("Chara1(Clone)/FullBody");
    ASSERT_TRUE(body);
    EXPECT_LT(picture->depth(), body->getComponent<Sprite>()->depth()) << "figures stand in front";
    EXPECT_TRUE(colliderBox(t.w, *desk).holds(canvasBox(t.w, *writing, {}, picture->size())));

    t.st()->setSearchMode();
    EXPECT_TRUE(t.tapOn(bag));
    EXPECT_TRUE(t.st()->has("spot(Item1)"));
}

// Every figure opens the talk menu with its own number: standing, in a pose (its body hidden), but
// not while a talk holds the mask over it.
TEST(Portraits, EachFigureSendsItsOwnNumberToTheTalkMenu) {
    std::vector<std::string> numbers;
    {
        TapWorld probe;
        const std::regex portrait("Chara([0-9]+)\\.json");
        for (const auto& entry :
             fs::directory_iterator(probe.assets.root / "Resources" / "Chara")) {
            const std::string file = entry.path().filename().string();
            if (std::smatch m; std::regex_match(file, m, portrait)) numbers.push_back(m[1]);
        }
    }
    ASSERT_TRUE(std::count(numbers.begin(), numbers.end(), "1"));
    ASSERT_TRUE(std::count(numbers.begin(), numbers.end(), "33"));

    for (const std::string& n : numbers) {
        SCOPED_TRACE("Chara" + n);
        TapWorld t;
        TapStage* st = t.st();
        SceneObject* figure = st->setBottomObj("Chara/Chara" + n, st->goChara);
        t.run.frame();
        ASSERT_TRUE(figure);
        EXPECT_EQ(baseName(*figure), "Chara" + n);
        SceneObject* body = figure->findChild("FullBody");
        ASSERT_TRUE(body);
        const auto* button = body->getComponent<MyLib::BtnMng>();
        const auto* collider = body->getComponent<BoxCollider>();
        ASSERT_TRUE(button && collider);
        EXPECT_EQ(button->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
        EXPECT_EQ(button->strFuncName, "setTalkMenu");
        EXPECT_EQ(button->strArrArg, std::vector<std::string>{n});
        EXPECT_EQ(collider->size(), body->getComponent<Sprite>()->size());
        EXPECT_EQ(collider->center(), Vec3());

        ASSERT_TRUE(t.tapOn(body)) << "the idle mask lies under a standing figure";
        EXPECT_EQ(st->journal.back(), "talkMenu(" + n + ")");
        EXPECT_TRUE(t.gm()->goTalkMenu->activeSelf());
        st->resetTalkMenu();

        st->setPose(StgBase::Cell("1"));
        ASSERT_FALSE(body->getComponent<Sprite>()->enabled());
        EXPECT_TRUE(t.tapOn(body)) << "a posed figure still answers";
        EXPECT_EQ(st->count("talkMenu(" + n + ")"), 2);
        st->resetTalkMenu();

        t.gm()->goMask->getComponent<Sprite>()->setDepth(StgBase::kMaskDepthTalk);
        EXPECT_FALSE(t.tapOn(body)) << "during a talk the mask takes the tap";
        EXPECT_EQ(st->count("talkMenu(" + n + ")"), 2);
    }
}

// ---- the court, the card's detail picture and the file's present button -------------------------

namespace {

constexpr int kCourtPlace = 12;

struct OverlayCase {
    const char* name;
    bool shown;
};
// The stage switches the later views on as the trial moves; the first stands from the start.
const OverlayCase kCourtOverlays[] = {
    {"bg_saiban1", true}, {"bg_saiban2", false}, {"bg_saiban3", false}, {"bg_saiban5", false}};

// A scene object under the UI root, active or not.
SceneObject* uiChild(World& w, const char* name) {
    SceneObject* root = w.find("UI Root");
    return root ? root->findChild(name) : nullptr;
}

// The zoom view as a card opens it: background, close button and the file's mask depth.
void openZoomView(TapWorld& t) {
    t.gm()->goZmItemBg->setActive(true);
    t.gm()->goBatuButton->setActive(true);
    t.gm()->goZmFileLabelDetail->setActive(true);
    t.gm()->goMask->getComponent<Sprite>()->setDepth(StgBase::kMaskDepthFile);
}

void showButton(SceneObject& o, bool on) {
    o.getComponent<Sprite>()->setEnabled(on);
    o.getComponent<BoxCollider>()->setEnabled(on);
}

size_t drawIndex(const std::vector<Widget*>& list, const SceneObject* o) {
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i]->gameObject() == o) return i;
    return list.size();
}

}  // namespace

// The court is one background with its views as overlays: the first shown, the others ready for
// the stage to switch on. All lie under the idle mask and take no taps, so figures and buttons
// answer over them.
TEST(CourtBackground, ShowsTheFirstViewAndKeepsTheOthersReadyUnderTheMask) {
    TapWorld t;
    t.st()->setObjBg(kCourtPlace);
    t.run.frame();
    const std::vector<SceneObject*> shown = t.w.findAllWithTag("NormalBg");
    ASSERT_EQ(shown.size(), 1u);
    SceneObject* bg = shown[0];
    EXPECT_EQ(bg->name(), "Bg12(Clone)");
    const Sprite* picture = bg->getComponent<Sprite>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->spriteName(), "Bg12");
    EXPECT_TRUE(picture->enabled());
    const Vec3 fullScreen(UiCamera::kCanvasWidth, UiCamera::kCanvasHeight, 0);
    EXPECT_EQ(picture->size(), fullScreen);
    EXPECT_FALSE(hasButtonOrCollider(*bg));

    std::set<std::string> names;
    for (const SceneObject* child : bg->children()) names.insert(child->name());
    EXPECT_EQ(names,
              (std::set<std::string>{"bg_saiban1", "bg_saiban2", "bg_saiban3", "bg_saiban5"}));
    for (const OverlayCase& c : kCourtOverlays) {
        SCOPED_TRACE(c.name);
        SceneObject* overlay = bg->findChild(c.name);
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->activeInHierarchy()) << "the stage finds it by name";
        const Sprite* view = overlay->getComponent<Sprite>();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->spriteName(), c.name);
        EXPECT_EQ(view->enabled(), c.shown);
        EXPECT_EQ(view->size(), fullScreen);
        EXPECT_GT(view->depth(), picture->depth());
        EXPECT_LT(view->depth(), StgBase::kMaskDepthIdle);
    }

    // Switched on, the later views draw over the first, and a standing figure over them all.
    for (const OverlayCase& c : kCourtOverlays)
        bg->findChild(c.name)->getComponent<Sprite>()->setEnabled(true);
    SceneObject* figure = t.st()->setBottomObj("Chara/Chara1");
    t.run.frame();
    const std::vector<Widget*> list = findUiCamera(t.w)->drawList();
    const size_t first = drawIndex(list, bg->findChild("bg_saiban1"));
    EXPECT_LT(drawIndex(list, bg), first);
    for (const char* later : {"bg_saiban2", "bg_saiban3", "bg_saiban5"}) {
        const size_t at = drawIndex(list, bg->findChild(later));
        ASSERT_LT(at, list.size()) << later << " is not drawn";
        EXPECT_GT(at, first) << later;
        EXPECT_LT(at, drawIndex(list, figure->findChild("FullBody"))) << later;
    }
    EXPECT_LT(drawIndex(list, bg->findChild("bg_saiban3")),
              drawIndex(list, bg->findChild("bg_saiban5")));
    EXPECT_TRUE(t.tapOn(figure->findChild("FullBody"))) << "the court takes no taps";
}

// The card's detail button waits hidden beside the zoom view's close button: found by name, it
// takes no tap until the stage shows it, and then reaches the stage over the file's mask without
// covering the close button or the card's text.
TEST(ZoomView, TheDetailButtonWaitsHiddenAndOpensThePictureWhenShown) {
    TapWorld t;
    SceneObject* button = t.w.find("ZmPicDetailButton");
    ASSERT_TRUE(button) << "the stages find it by name: it must be active in the scene";
    EXPECT_EQ(button->parent(), t.w.find("UI Root"));
    const auto* sprite = button->getComponent<Sprite>();
    const auto* collider = button->getComponent<BoxCollider>();
    const auto* btn = button->getComponent<MyLib::BtnMng>();
    ASSERT_TRUE(sprite && collider && btn);
    EXPECT_FALSE(sprite->enabled());
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(btn->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
    EXPECT_EQ(btn->strFuncName, "showPicDetail");
    EXPECT_TRUE(btn->strArrArg.empty());

    SceneObject* close = uiChild(t.w, "BatuButton");
    SceneObject* card = uiChild(t.w, "ZmFileLabelDetail");
    ASSERT_TRUE(close && card);
    EXPECT_EQ(UiCamera::colliderDepth(*button), UiCamera::colliderDepth(*close));
    EXPECT_GT(sprite->depth(), t.gm()->goZmItemBg->getComponent<Sprite>()->depth());
    EXPECT_FALSE(colliderBox(t.w, *button).overlaps(colliderBox(t.w, *close)));
    EXPECT_FALSE(colliderBox(t.w, *button)
                     .overlaps(canvasBox(t.w, *card, {}, card->getComponent<Label>()->size())));

    openZoomView(t);
    t.run.frame();
    EXPECT_FALSE(t.tapOn(button)) << "hidden, it takes no tap";
    EXPECT_FALSE(t.st()->has("showPicDetail"));
    showButton(*button, true);
    EXPECT_TRUE(t.tapOn(button));
    EXPECT_EQ(t.st()->count("showPicDetail"), 1);
}

// The enlarged photo lies over the gray screen the stage raises to 6004, so while it is up only its
// own close control answers; and it goes with the zoom view it was opened from.
TEST(ZoomView, TheDetailPictureClosesByItsOwnControlAndLeavesWithTheZoomView) {
    TapWorld t;
    openZoomView(t);
    SceneObject* detailButton = t.w.find("ZmPicDetailButton");
    ASSERT_TRUE(detailButton);
    showButton(*detailButton, true);
    t.st()->setGrayScreen();
    t.st()->startGrayScreen();
    ASSERT_TRUE(t.st()->goGrayScreen);
    t.st()->goGrayScreen->getComponent<Sprite>()->setDepth(Depth::kGrayUnderDetail);
    ObjRef picture;
    t.st()->setMiddleObj("ZmItem/ZmItem4PicDetail", picture);
    t.run.frame();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "ZmItem4PicDetail(Clone)");
    EXPECT_EQ(picture->tag(), "ItemZm");
    EXPECT_EQ(picture->parent(), t.gm()->goMiddleObj.get());
    const Sprite* photo = picture->getComponent<Sprite>();
    ASSERT_TRUE(photo);
    EXPECT_GT(photo->depth(), Depth::kGrayUnderDetail);

    std::vector<SceneObject*> controls;
    for (SceneObject* child : picture->children())
        if (child->getComponent<MyLib::BtnMng>()) controls.push_back(child);
    ASSERT_EQ(controls.size(), 1u);
    SceneObject* close = controls[0];
    const auto* btn = close->getComponent<MyLib::BtnMng>();
    EXPECT_EQ(btn->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
    EXPECT_EQ(btn->strFuncName, "resetPicDetail");
    EXPECT_TRUE(btn->strArrArg.empty());
    EXPECT_GT(UiCamera::colliderDepth(*close), photo->depth());

    EXPECT_FALSE(t.tapOn(t.gm()->goBatuButton.get()))
        << "the gray screen covers the zoom view's close";
    EXPECT_FALSE(t.tapOn(detailButton)) << "the gray screen covers the detail button";
    EXPECT_FALSE(t.st()->has("showPicDetail"));
    EXPECT_TRUE(t.tapOn(close));
    EXPECT_EQ(t.st()->count("resetPicDetail"), 1);

    t.gm()->gameObject().getComponent<ItemManager>()->execZmItemOut();
    EXPECT_FALSE(picture) << "the zoom view's close removes the picture by its tag";
}

// The present button comes with the file, hidden. Shown, it shows the selected entry to the court
// (character 11) and lies clear of every other button of the file and of every icon slot, so a
// tap meant for an icon or a tab never presents.
TEST(EvidenceFile, ThePresentButtonShowsTheSelectionToTheCourtAndCoversNothing) {
    TapWorld t;
    ObjRef fileRef;
    SceneObject* file = t.st()->setBottomObj("File", fileRef);
    ASSERT_TRUE(file);
    SceneObject* present = file->findChild("TeijiButton");
    ASSERT_TRUE(present);
    const auto* btn = present->getComponent<MyLib::BtnMng>();
    ASSERT_TRUE(btn && present->getComponent<Sprite>() && present->getComponent<BoxCollider>());
    EXPECT_EQ(btn->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
    EXPECT_EQ(btn->strFuncName, "setTalkMenu");
    EXPECT_EQ(btn->strArrArg, std::vector<std::string>{"11"});
    EXPECT_FALSE(present->getComponent<Sprite>()->enabled());
    EXPECT_FALSE(present->getComponent<BoxCollider>()->enabled());
    EXPECT_GT(UiCamera::colliderDepth(*present), StgBase::kMaskDepthFile);

    const Box box = colliderBox(t.w, *present);
    std::set<std::string> checked;
    for (SceneObject* o : t.w.allObjects()) {
        if (o == present || !inTree(o, file) || !o->getComponent<BoxCollider>()) continue;
        checked.insert(o->name());
        EXPECT_FALSE(box.overlaps(colliderBox(t.w, *o))) << "lies over " << o->name();
    }
    for (const char* other :
         {"ItemNonActive", "PersonNonActive", "UpCursor", "DownCursor", "FileReset"})
        EXPECT_TRUE(checked.count(other)) << other << " was not looked at";
    const ItemManager* im = t.gm()->gameObject().getComponent<ItemManager>();
    for (const char* iconPath : {"Item/Item1icon", "Chara/Chara1icon"}) {
        SceneObject* icon = t.st()->setBottomObj(iconPath);
        ASSERT_TRUE(icon) << iconPath;
        for (size_t slot = 0; slot < im->v3ArrIconPosition.size(); ++slot) {
            icon->setLocalPosition(im->v3ArrIconPosition[slot]);
            EXPECT_FALSE(box.overlaps(colliderBox(t.w, *icon))) << iconPath << " in slot " << slot;
        }
        t.w.destroy(icon);
    }

    t.gm()->goMask->getComponent<Sprite>()->setDepth(StgBase::kMaskDepthFile);
    t.run.frame();
    EXPECT_FALSE(t.tapOn(present)) << "hidden, it takes no tap";
    showButton(*present, true);
    t.st()->bItemSelect = true;
    t.st()->strItemSelectNum = "Item4";
    EXPECT_TRUE(t.tapOn(present));
    EXPECT_TRUE(t.st()->has("showItem(Item4,11)"));
}
