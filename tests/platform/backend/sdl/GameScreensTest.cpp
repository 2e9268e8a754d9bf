// The real game in the real desktop back end (SDL's window-less driver): the title, the start
// button through the mouse, the intro card and a talk line. The pictures stay in the build
// tree (screenshots/) for a reviewer to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "SdlTestWorld.h"
#include "app/Game.h"
#include "engine/GameManager.h"
#include "engine/StageFactory.h"
#include "engine/StgBase.h"
#include "engine/TypingText.h"
#include "platform/backend/sdl/LookBook.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/UiTestSupport.h"
#include "services/AppManager.h"
#include "services/lib/BtnMng.h"
#include "services/lib/EyeBlink.h"

using namespace platform;
using platform::sdl::DrawnWidget;
using platform::sdl::Image;

namespace {

std::filesystem::path sourceAssets() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : GENTOU_SOURCE_DIR) / "assets";
}

// The whole game with a canvas-sized window and an in-memory store.
struct GameWindow {
    std::unique_ptr<Game> game;
    std::unique_ptr<sdl::SdlBackend> backend;
    std::string error;

    GameWindow() {
        sdltest::useOffscreenDrivers();
        Game::Config c;
        c.assets = sourceAssets();
        c.echoLog = false;
        game = std::make_unique<Game>(c);
        sdl::BackendOptions o = sdltest::testOptions(static_cast<int>(UiCamera::kCanvasWidth),
                                                     static_cast<int>(UiCamera::kCanvasHeight));
        o.spritesDir = c.assets / "Sprites";
        o.looksDir = c.assets / "Looks";
        backend = sdl::SdlBackend::open(game->world(), o, error);
        if (!backend) return;
        game->useBackend(backend->audio(), backend->device());
        if (!game->start(error)) backend.reset();
    }
    ~GameWindow() { backend.reset(); }

    World& w() { return game->world(); }
    // Frames in the window until the scene is `name` (at most `seconds` of game time).
    bool until(const std::string& name, double seconds) {
        const double end = w().time() + seconds;
        while (w().sceneName() != name || w().pendingScene()) {
            if (w().time() > end || !backend->frame()) return false;
        }
        return true;
    }
    // From the title into the Game scene of the stage, once it has faded in from black (5 s).
    bool enterStage(int stage) {
        if (!until("Title", 5.0)) return false;
        AppManager::instance()->iChallengeStgNum = stage;
        AppManager::instance()->changeSceneThroughLoad("Game");
        if (!until("Game", 5.0)) return false;
        seconds(6.0);
        return true;
    }
    void seconds(double s) {
        const double end = w().time() + s;
        while (w().time() < end && backend->frame()) {
        }
    }
    std::filesystem::path shot(const std::string& name) {
        const std::filesystem::path file = sdltest::screenshotDir() / name;
        EXPECT_TRUE(backend->saveScreenshot(file)) << file;
        std::cout << "screenshot: " << file.string() << std::endl;
        return file;
    }
};

// A picture that shows something: many colours, and no single colour over most of it.
void expectNotBlank(const Image& image) {
    std::map<uint32_t, int> counts;
    for (const Color32& c : image.pixels) ++counts[(c.r << 16) | (c.g << 8) | c.b];
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    EXPECT_GE(counts.size(), 16u) << "a real picture has many colours";
    EXPECT_LT(most, static_cast<int>(image.pixels.size() * 9 / 10)) << "not one flat colour";
}

SceneObject* buttonBoundTo(World& w, const std::string& method) {
    for (SceneObject* o : w.allObjects())
        if (o->activeInHierarchy())
            if (auto* b = o->getComponent<MyLib::BtnMng>(); b && b->strFuncName == method) return o;
    return nullptr;
}

std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
    return p;
}

// A stage that plays what the test asks of it and nothing of its own.
class ShotStage : public StgBase {};

// The game window with stage 1 played by a `ShotStage`, so a test shows one screen at a time.
struct ShotWindow : GameWindow {
    StageFactory stages;
    ShotStage* stage = nullptr;
    ShotWindow() {
        stages.add<ShotStage>(1);
        w().provide<StageFactory>(&stages);
    }
    bool enter() {
        if (!enterStage(1)) return false;
        stage = w().findComponent<ShotStage>();
        return stage != nullptr;
    }
};

// The looks the game draws from, read as the desktop back end reads them.
const sdl::LookBook& gameLooks() {
    static const sdl::LookBook book = sdl::LookBook::load(sourceAssets() / "Looks");
    return book;
}

// A player reads words, never a sprite's own name: no look wrote the name of what it stands for
// (by default names are never shown).
void expectNoSpriteNameWritten(const sdl::DrawReport& report) {
    for (const DrawnWidget& d : report.widgets) {
        if (d.kind == DrawnWidget::Kind::Label || d.content.empty()) continue;
        EXPECT_EQ(d.caption.find(d.content), std::string::npos) << d.object << ": " << d.caption;
        EXPECT_TRUE(d.name.empty()) << d.object;
    }
}

// Each word is written once: a button's look carries no caption where a label already gives
// its word (two of one word read as a mistake, or as two buttons).
void expectEachWordOnce(const sdl::DrawReport& report) {
    std::map<std::string, std::string> where;
    for (const DrawnWidget& d : report.widgets) {
        if (d.color.a == 0) continue;
        const std::string& text = d.kind == DrawnWidget::Kind::Label ? d.content : d.caption;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            start = end + 1;
            if (word.empty()) continue;
            const auto [it, first] = where.emplace(word, d.object);
            EXPECT_TRUE(first) << "\"" << word << "\" on " << it->second << " and " << d.object;
        }
    }
}

// The drawn widget of a live object, or nullptr.
const DrawnWidget* drawnOf(const sdl::DrawReport& report, const SceneObject* o) {
    return o ? report.find(pathOf(*o)) : nullptr;
}

// The text without its line breaks, so a page's wrapped lines compare with its look's words.
std::string unbroken(std::string text) {
    std::erase(text, '\n');
    return text;
}

}  // namespace

// The room of `place` in search mode: each spot outlined and named, the frame open in the middle.
void expectSpotsNamed(GameWindow& g, int place) {
    char file[32], bg[16];
    std::snprintf(file, sizeof file, place == 1 ? "search.png" : "search-place%d.png", place);
    std::snprintf(bg, sizeof bg, "Bg%02d(Clone)", place);
    std::string error;
    const auto image = sdl::loadPng(g.shot(file), error);
    ASSERT_TRUE(image) << error;

    const sdl::DrawReport& report = g.backend->lastDraw();
    SceneObject* room = g.w().find(bg);
    ASSERT_TRUE(room) << "the place is shown";
    std::set<std::string> words;
    size_t spots = 0;
    for (SceneObject* spot : room->children()) {
        if (!spot->getComponent<BoxCollider>()) continue;
        const std::string name = spot->getComponent<Sprite>()->spriteName();
        const DrawnWidget* d = drawnOf(report, spot);
        ASSERT_TRUE(d) << name << " is drawn in search mode";
        const sdl::Look* look = gameLooks().find(name);
        ASSERT_TRUE(look) << name;
        EXPECT_EQ(look->kind, sdl::LookKind::Object) << name;
        EXPECT_FALSE(look->caption.empty()) << name;
        EXPECT_EQ(d->caption, look->caption) << name << " is named on screen";
        words.insert(d->caption);
        ++spots;
        // Its outline is on top: the pixel on its left edge is the look's edge colour.
        const Color32 edge = image->at(static_cast<int>(d->bounds.x + 1),
                                       static_cast<int>(d->bounds.y + d->bounds.height / 2));
        EXPECT_TRUE(sdltest::near(edge, look->edge))
            << name << ": " << sdltest::describe(edge) << " vs " << sdltest::describe(look->edge);
    }
    EXPECT_GE(spots, 1u);
    EXPECT_EQ(words.size(), spots) << "each spot of the place has a name of its own";
    // The frame leaves the middle of the room alone: a spot and the room's own colour show.
    const DrawnWidget* frame = report.find("UI Root/SearchFrame");
    ASSERT_TRUE(frame);
    const Color32 middle = image->at(image->width / 2, image->height * 3 / 5);
    EXPECT_FALSE(sdltest::near(middle, frame->color)) << "the search frame's middle is open";
    expectNoSpriteNameWritten(report);
    expectEachWordOnce(report);
}

TEST(GameScreens, TheTitleIsDrawnWithEveryOneOfItsObjects) {
    GameWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.until("Title", 5.0)) << "launch -> load -> title; now in " << g.w().sceneName();
    g.seconds(1.0);
    std::string error;
    const auto image = sdl::loadPng(g.shot("title.png"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, static_cast<int>(UiCamera::kCanvasWidth));
    expectNotBlank(*image);

    // Everything the title shows was drawn, and nothing else.
    const sdl::DrawReport& report = g.backend->lastDraw();
    UiCamera* camera = findUiCamera(g.w());
    ASSERT_TRUE(camera);
    const std::vector<Widget*> shown = camera->drawList();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(report.widgets.size(), shown.size());
    for (Widget* w : shown)
        EXPECT_TRUE(report.find(pathOf(w->gameObject()))) << pathOf(w->gameObject());

    // The start button is visible in its colour, and no sprite's own name is written anywhere.
    SceneObject* start = buttonBoundTo(g.w(), "setGameStart");
    ASSERT_TRUE(start) << "the title has a start button";
    const DrawnWidget* drawn = report.find(pathOf(*start));
    ASSERT_TRUE(drawn);
    for (const DrawnWidget& d : report.widgets) {
        if (d.kind == DrawnWidget::Kind::Label || d.content.empty()) continue;
        EXPECT_EQ(d.caption.find(d.content), std::string::npos) << d.object << ": " << d.caption;
        EXPECT_TRUE(d.name.empty()) << d.object;
    }
    const Color32 inside = image->at(static_cast<int>(drawn->bounds.x + 6),
                                     static_cast<int>(drawn->bounds.y + drawn->bounds.height - 6));
    EXPECT_TRUE(sdltest::near(inside, drawn->color))
        << sdltest::describe(inside) << " vs " << sdltest::describe(drawn->color);
    for (const LogLine& line : g.w().log().lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(GameScreens, ClickingStartLeavesTheTitleForTheIntroCard) {
    GameWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.until("Title", 5.0));
    g.seconds(0.5);
    SceneObject* start = buttonBoundTo(g.w(), "setGameStart");
    ASSERT_TRUE(start);
    const Vec3 at =
        findUiCamera(g.w())->worldToScreen(start->getComponent<BoxCollider>()->worldCenter());
    // The mouse of a window as tall as the canvas: window points are canvas points.
    g.backend->pushClick(at.x, at.y);
    ASSERT_TRUE(g.until("GameStart", 10.0)) << "now in " << g.w().sceneName();
    g.seconds(1.5);  // the card fades in over a second
    std::string error;
    const auto image = sdl::loadPng(g.shot("intro.png"), error);
    ASSERT_TRUE(image) << error;
    expectNotBlank(*image);
}

// Pixels inside `r` that `keep` picks.
template <class Pick>
int countIn(const Image& image, const ScreenRect& r, Pick keep) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            n += keep(image.at(x, y)) ? 1 : 0;
    return n;
}

TEST(GameScreens, ATalkLineTypesInTheTalkWindow) {
    ShotWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    // One line of the audio-visual room, spoken by Alice, over its talk background.
    g.w().resources().addText(
        "CSV/stg1",
        "Text,Chara,Face,Pose,Hand,Save,Control,Effect,Sound,Speed,Chara2,Still,Bg,Music,Prompt,"
        "Person\r\n"
        "白ウサギが倒れている……。@誰か、先生を呼んで！,1,,,,,,,,,,,bg_sityoukakusitu3,,,,\r\n");
    ASSERT_TRUE(g.enter());
    g.stage->ctrlTalk(1);
    g.seconds(0.6);
    std::string error;
    const auto image = sdl::loadPng(g.shot("talk.png"), error);
    ASSERT_TRUE(image) << error;
    expectNotBlank(*image);

    auto* gm = g.w().findComponent<GameManager>();
    ASSERT_TRUE(gm && gm->C_TalkObj.goFullLabel);
    const DrawnWidget* text = g.backend->lastDraw().find(pathOf(*gm->C_TalkObj.goFullLabel));
    ASSERT_TRUE(text) << "the talk text is drawn";
    EXPECT_EQ(text->kind, DrawnWidget::Kind::Label);
    EXPECT_FALSE(text->content.empty());
    EXPECT_EQ(text->content, gm->C_TalkObj.uilFullLabel->text()) << "as far as it has typed";
    const DrawnWidget* name = g.backend->lastDraw().find(pathOf(*gm->C_TalkObj.goTalkCharaText));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->content, "アリス");
    // Her figure is drawn from its parts' looks and carries no name: the talk names speakers.
    size_t parts = 0;
    for (const DrawnWidget& d : g.backend->lastDraw().widgets)
        if (d.object.find("Chara1(Clone)") != std::string::npos) {
            ++parts;
            EXPECT_TRUE(d.fromLook) << d.object;
            EXPECT_TRUE(d.caption.empty()) << d.object << ": " << d.caption;
        }
    EXPECT_GE(parts, 3u) << "body, face, eyes and hands";
    expectNoSpriteNameWritten(g.backend->lastDraw());
    expectEachWordOnce(g.backend->lastDraw());

    // Her eyes are open between blinks (the first one came as she appeared); the next blink
    // shuts them for a moment, plainly: no white of the eye is left, a dark lash line is drawn.
    ASSERT_TRUE(g.stage->goChara);
    SceneObject* eyeObject = g.stage->goChara->find("FullBody/FaceCommon/Eye_Me");
    ASSERT_TRUE(eyeObject);
    const std::string eyePath = pathOf(*eyeObject);
    const DrawnWidget* open = g.backend->lastDraw().find(eyePath);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->content, "chara1_eye");
    const ScreenRect eyeBox = open->bounds;
    auto white = [](Color32 c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    auto dark = [](Color32 c) { return c.r < 60 && c.g < 60 && c.b < 70; };
    EXPECT_GT(countIn(*image, eyeBox, white), 50) << "the whites of open eyes";
    auto* eye = eyeObject->getComponent<Sprite>();
    for (double end = g.w().time() + MyLib::EyeBlink::kMaxDelay + 0.5;
         eye->spriteName() != "chara1_eye_shut";)
        ASSERT_TRUE(g.w().time() < end && g.backend->frame()) << "no blink within 5 s";
    const auto blink = sdl::loadPng(g.shot("talk-blink.png"), error);
    ASSERT_TRUE(blink) << error;
    const DrawnWidget* shut = g.backend->lastDraw().find(eyePath);
    ASSERT_TRUE(shut);
    EXPECT_EQ(shut->content, "chara1_eye_shut");
    EXPECT_TRUE(shut->fromLook);
    EXPECT_EQ(countIn(*blink, eyeBox, white), 0) << "shut eyes show no white";
    EXPECT_GT(countIn(*blink, eyeBox, dark), countIn(*image, eyeBox, dark) + 20)
        << "a lash line across each shut eye";
    const DrawnWidget* face = g.backend->lastDraw().find(pathOf(*eyeObject->parent()));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->content, "chara1_face01") << "the face stays as it was";
}

// An item's card text lies on its zoom view, within the canvas: a card picked up in stage 1.
TEST(GameScreens, AnItemsCardTextLiesOnItsZoomView) {
    GameWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.enterStage(1));
    auto* stage = g.w().findComponent<StgBase>();
    ASSERT_TRUE(stage);
    stage->bSearchMode = true;  // stage 1 hands items out from a search
    stage->ctrlGetItem("Item1");
    g.seconds(0.5);
    std::string error;
    const auto image = sdl::loadPng(g.shot("card.png"), error);
    ASSERT_TRUE(image) << error;

    const sdl::DrawReport& drawn = g.backend->lastDraw();
    const DrawnWidget* text = drawn.find("UI Root/ZmFileLabelDetail");
    const DrawnWidget* view = drawn.find("UI Root/ZmItemBg");
    ASSERT_TRUE(text && view) << "the card and its view are drawn";
    EXPECT_FALSE(text->content.empty());
    const ScreenRect& t = text->bounds;
    const ScreenRect& v = view->bounds;
    EXPECT_GE(t.x, v.x) << "the text starts on the view";
    EXPECT_LE(t.x + t.width, v.x + v.width) << "the text stops at the view's right edge";
    EXPECT_GE(t.y, v.y);
    EXPECT_LE(t.y + t.height, v.y + v.height) << "the text stays above the view's bottom edge";
}

// Search mode in every place with search spots (so a place a stage adds is held to it too):
// every spot is drawn from its look, named in the game's words, and its outline stays visible
// inside the search frame.
TEST(GameScreens, SearchModeShowsThePlacesSpotsByName) {
    ShotWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.enter());
    ShotStage* stage = g.stage;
    for (int place : {1, 2, 3, 4}) {
        SCOPED_TRACE("place " + std::to_string(place));
        stage->setObjBg(place);
        stage->setSearchMode();
        g.seconds(0.6);
        expectSpotsNamed(g, place);
        stage->resetToSearchMenu();
        g.seconds(0.6);
    }
}

// The evidence file of stage 1 with six items: each icon names its item, no two alike.
TEST(GameScreens, TheFilesIconsNameTheirItems) {
    GameWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.enterStage(1));
    auto* stage = g.w().findComponent<StgBase>();
    ASSERT_TRUE(stage);
    stage->listItem = {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6"};
    stage->setFileMenu();
    g.seconds(0.5);
    std::string error;
    const auto image = sdl::loadPng(g.shot("file.png"), error);
    ASSERT_TRUE(image) << error;

    const sdl::DrawReport& report = g.backend->lastDraw();
    std::set<std::string> names;
    for (const std::string& item : stage->listItem) {
        SceneObject* icon = g.w().find(item + "icon(Clone)");
        ASSERT_TRUE(icon) << item << " has its icon in the file";
        const DrawnWidget* d = drawnOf(report, icon);
        ASSERT_TRUE(d) << item;
        EXPECT_TRUE(d->fromLook) << item;
        EXPECT_FALSE(d->caption.empty()) << item << "'s icon is named";
        names.insert(d->caption);
    }
    EXPECT_EQ(names.size(), stage->listItem.size()) << "a player tells the items apart by name";
    const DrawnWidget* tab = drawnOf(report, g.w().find("Item"));
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->caption.empty()) << "the item tab says what it shows";
    expectNoSpriteNameWritten(report);
    expectEachWordOnce(report);
}

// Stage 2's contradiction picture: a drawing of named parts, and the one the right tap hits
// (the template's invisible trigger) is one of them, named like the rest and not marked.
TEST(GameScreens, TheContradictionPictureNamesItsPartsAndHidesTheAnswer) {
    GameWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.enterStage(2));
    auto* stage = g.w().findComponent<StgBase>();
    ASSERT_TRUE(stage);
    stage->setWrongModeStart();
    g.seconds(0.5);
    std::string error;
    const auto image = sdl::loadPng(g.shot("contradiction.png"), error);
    ASSERT_TRUE(image) << error;

    const sdl::DrawReport& report = g.backend->lastDraw();
    SceneObject* part = g.w().find("WrongModePart1(Clone)");
    ASSERT_TRUE(part) << "stage 2 shows its picture";
    SceneObject* picture = part->findChild("Bg01");
    SceneObject* trigger = part->findChild("Trigger");
    ASSERT_TRUE(picture && trigger);
    const std::string name = picture->getComponent<Sprite>()->spriteName();
    const sdl::Look* look = gameLooks().find(name);
    ASSERT_TRUE(look) << name;
    EXPECT_EQ(look->kind, sdl::LookKind::Picture);
    const DrawnWidget* drawn = drawnOf(report, picture);
    ASSERT_TRUE(drawn);

    // Where the trigger lies, in fractions of the picture; the topmost part there is named.
    const Vec3 at = findUiCamera(g.w())->worldToScreen(trigger->worldPosition());
    const float fx = (at.x - drawn->bounds.x) / drawn->bounds.width;
    const float fy = (at.y - drawn->bounds.y) / drawn->bounds.height;
    const sdl::LookShape* hit = nullptr;
    size_t named = 0;
    for (const sdl::LookShape& s : look->shapes) {
        if (fx >= s.x0 && fx <= s.x1 && fy >= s.y0 && fy <= s.y1) hit = &s;
        if (!s.caption.empty()) ++named;
    }
    ASSERT_TRUE(hit) << "a part of the picture lies where the right tap goes";
    EXPECT_FALSE(hit->caption.empty()) << "the contradiction is one of the named parts";
    EXPECT_NE(drawn->caption.find(hit->caption), std::string::npos) << drawn->caption;
    EXPECT_GE(named, 4u) << "a drawing of several named parts, not one lone answer";
    // The trigger is only where the tap counts: it draws nothing over the picture.
    const DrawnWidget* spot = drawnOf(report, trigger);
    EXPECT_TRUE(!spot || spot->color.a == 0) << "the answer is not marked";
    expectNoSpriteNameWritten(report);
    expectEachWordOnce(report);
}

// The help's three pages are text that explains the game, each of it written on its page.
TEST(GameScreens, EachHelpPageIsWrittenWhole) {
    ShotWindow g;
    ASSERT_TRUE(g.backend) << g.error;
    ASSERT_TRUE(g.enter());
    ShotStage* stage = g.stage;
    stage->showHelp();
    std::set<std::string> pages;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) stage->setNextHelp({"1"});
        g.seconds(0.3);
        g.shot(page == 1 ? "help.png" : "help" + std::to_string(page) + ".png");
        SceneObject* help = g.w().find("Help(Clone)");
        ASSERT_TRUE(help);
        const std::string name = help->getComponent<Sprite>()->spriteName();
        const sdl::Look* look = gameLooks().find(name);
        ASSERT_TRUE(look) << name;
        EXPECT_EQ(look->kind, sdl::LookKind::Page) << name;
        const DrawnWidget* d = drawnOf(g.backend->lastDraw(), help);
        ASSERT_TRUE(d) << name;
        EXPECT_FALSE(d->caption.empty()) << name << " is written";
        EXPECT_EQ(unbroken(d->caption), unbroken(look->caption)) << name << " fits its page";
        pages.insert(name);
        expectNoSpriteNameWritten(g.backend->lastDraw());
        expectEachWordOnce(g.backend->lastDraw());
    }
    EXPECT_EQ(pages.size(), 3u) << "three different pages";
}
