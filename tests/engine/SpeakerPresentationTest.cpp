/*
 * Checks how talk rows choose the portrait, speaker name and text colours, and how face, hand and
 * pose cells change the portrait's sprites. SpeakerWorld::say sends one row through
 * setTalkCharaSetting, which leaves the tracked portrait in goChara and a cached name in
 * strCharaNameTmp; these two can disagree. setFace, setHand and setPose work on the tracked
 * portrait, so say comes first except where the tests check that nothing happens without one.
 * resetChara ends a talk and keeps the portrait, while resetCharaObj removes it. EyeWatch samples
 * the eye sprite frame by frame to check blinking.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PresentationTestWorld.h"
#include "engine/SpeakerTable.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAnimation.h"
#include "services/lib/EyeBlink.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kLightBlue{174, 239, 255, 255};
constexpr Color32 kRed{255, 120, 120, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// Column 1 and column 10 of one row; nullopt is an absent cell.
struct Row {
    std::optional<std::string> key;
    // Absent by default, so {"1"} is a row without column 10, whereas {"21", ""} has that cell but
    // leaves it empty.
    std::optional<std::string> second = std::nullopt;
};

// nullopt stays an absent cell and "" becomes a present, empty one; the cases below send both.
StgBase::Cell cell(const std::optional<std::string>& s) {
    return s ? StgBase::Cell(*s) : std::nullopt;
}

// Colours are compared as text, so a failed check prints all four channels. Alpha is included
// because the outline of key 13, (255,0,0,0), differs from a visible red only there.
std::string show(const Color32& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

struct SpeakerWorld : PresentationWorld {
    // The tables hold no rows, so portraits and texts come from what the test itself sends.
    explicit SpeakerWorld(int stage = 1) { enterWith(stageTable({}), stageTable({}), stage); }
    void say(const Row& r) { st()->setTalkCharaSetting(cell(r.key), cell(r.second)); }
    Label* text() const { return gm()->C_TalkObj.uilFullLabel.get(); }
    Label* name() const { return gm()->C_TalkObj.uilTalkCharaText.get(); }
    // Empty when no portrait is tracked. Others may stand untracked, such as twin 7 beside twin 8,
    // and are seen only through portraits().
    std::string tracked() const { return st()->goChara ? st()->goChara->name() : ""; }
};

}  // namespace

// Rows in order through setTalkCharaSetting: the portraits left standing, the one tracked, the
// cached name, the entries filed and the look of the last row. Covers every portrait rule.
TEST(SpeakerPresentation, KeysPlaceKeepOrRemovePortraitsAndFileWhoSpeaks) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        Strings portraits;
        std::string tracked;
        // Expected strCharaNameTmp. It can outlive the portrait: after keys 3 and 23 nothing
        // stands, yet it still reads Chara3(Clone).
        std::string cache;
        // Expected ctrlGetChara journal lines in order, repeats included, so filing the same
        // character twice gives two entries.
        Strings filed;
        std::string name;
        Color32 text;
        Color32 outline;
        // Copied into the stage's traits. When false, the pair 19 and 8 still places both twins
        // but files nobody.
        bool filesTwins = true;
    };
    // clang-format off
    const Case cases[] = {
        // keep n
        {"keep: the same key twice keeps portrait 1 and files once", {{"1"}, {"1"}},
         {"Chara1(Clone)"}, "Chara1(Clone)", "Chara1(Clone)", {"ctrlGetChara(Chara1)"},
         "アリス", kLightBlue, kBlack},
        {"keep: another key of the same portrait only recolours", {{"1"}, {"2"}},
         {"Chara1(Clone)"}, "Chara1(Clone)", "Chara1(Clone)", {"ctrlGetChara(Chara1)"},
         "アリス", kWhite, {0, 143, 255, 255}},
        {"keep: 16 after 3 keeps portrait 3 and shows ??? in red", {{"3"}, {"16"}},
         {"Chara3(Clone)"}, "Chara3(Clone)", "Chara3(Clone)", {"ctrlGetChara(Chara3)"},
         "???", kRed, kBlack},
        {"keep: a new speaker replaces the portrait", {{"4"}, {"5"}},
         {"Chara5(Clone)"}, "Chara5(Clone)", "Chara5(Clone)",
         {"ctrlGetChara(Chara4)", "ctrlGetChara(Chara5)"}, "ハートの女王", kWhite, {255, 81, 102, 255}},
        {"keep: 14 is never filed", {{"14"}},
         {"Chara14(Clone)"}, "Chara14(Clone)", "Chara14(Clone)", {},
         "トランプ兵", kWhite, {200, 139, 92, 255}},
        {"keep: the White Rabbit's outline is invisible", {{"13"}},
         {"Chara13(Clone)"}, "Chara13(Clone)", "Chara13(Clone)", {"ctrlGetChara(Chara13)"},
         "白ウサギ", kWhite, {255, 0, 0, 0}},
        // keep n with a partner
        {"partner: 21 alone shows 22, never filed, cache untouched", {{"21", ""}},
         {"Chara22(Clone)"}, "Chara22(Clone)", "", {},
         "宇佐春美", kWhite, {200, 139, 92, 255}},
        {"partner: 33 with column 10 33 stands twice, the second tracked", {{"33", "33"}},
         {"Chara33(Clone)", "Chara33(Clone)"}, "Chara33(Clone)", "Chara33(Clone)", {"ctrlGetChara(Chara33)"},
         "赤の王様", kWhite, {122, 0, 0, 255}},
        // replace n
        {"replace: 19 with column 10 8 shows both twins, 8 tracked, filed as the twins", {{"19", "8"}},
         {"Chara7(Clone)", "Chara8(Clone)"}, "Chara8(Clone)", "Chara8(Clone)", {"ctrlGetChara(Chara9)"},
         "???", kWhite, {0, 39, 255, 255}},
        {"replace: the twins are not filed where the stage files no twins", {{"19", "8"}},
         {"Chara7(Clone)", "Chara8(Clone)"}, "Chara8(Clone)", "Chara8(Clone)", {},
         "???", kWhite, {0, 39, 255, 255}, false},
        {"replace: 19 alone shows 7 and leaves the cache", {{"19", ""}},
         {"Chara7(Clone)"}, "Chara7(Clone)", "", {"ctrlGetChara(Chara9)"},
         "???", kWhite, {0, 39, 255, 255}},
        {"replace: 20 places anew every row and files every time", {{"20"}, {"20"}},
         {"Chara8(Clone)"}, "Chara8(Clone)", "Chara8(Clone)", {"ctrlGetChara(Chara9)", "ctrlGetChara(Chara9)"},
         "???", kWhite, {255, 228, 66, 255}},
        {"replace: a repeated pair row leaves one copy of each twin", {{"19", "8"}, {"19", "8"}},
         {"Chara7(Clone)", "Chara8(Clone)"}, "Chara8(Clone)", "Chara8(Clone)",
         {"ctrlGetChara(Chara9)", "ctrlGetChara(Chara9)"}, "???", kWhite, {0, 39, 255, 255}},
        {"replace: 26 puts the King in place of the Cat", {{"4"}, {"26"}},
         {"Chara11(Clone)"}, "Chara11(Clone)", "Chara11(Clone)",
         {"ctrlGetChara(Chara4)", "ctrlGetChara(Chara11)"}, "???", kWhite, {122, 0, 0, 255}},
        // unchanged, cache cleared / refreshed
        {"unchanged, cleared: 15 leaves portrait 5 and files it again", {{"5"}, {"15"}},
         {"Chara5(Clone)"}, "Chara5(Clone)", "", {"ctrlGetChara(Chara5)", "ctrlGetChara(Chara5)"},
         "???", kWhite, {200, 139, 92, 255}},
        {"unchanged, refreshed: 25 caches the portrait again", {{"4"}, {"17"}, {"25"}},
         {"Chara4(Clone)"}, "Chara4(Clone)", "Chara4(Clone)",
         {"ctrlGetChara(Chara4)", "ctrlGetChara(Chara4)", "ctrlGetChara(Chara4)"},
         "赤の王ありす", kWhite, {122, 0, 0, 255}},
        {"unchanged, refreshed: with no portrait nothing is filed", {{"60"}},
         {}, "", "", {}, "", kWhite, kBlack},
        // remove, cache cleared / remove
        {"remove, cleared: 18 takes portrait 3 away", {{"3"}, {"18"}},
         {}, "", "", {"ctrlGetChara(Chara3)"}, "???", kWhite, kBlack},
        {"remove: 23 takes it away and the cache stays", {{"3"}, {"23"}},
         {}, "", "Chara3(Clone)", {"ctrlGetChara(Chara3)"}, "???", kRed, kBlack},
        // from column 10
        {"column 10: 7 is not a portrait of this rule", {{"1"}, {"54", "7"}},
         {}, "", "Chara1(Clone)", {"ctrlGetChara(Chara1)"}, "アリス", kLightBlue, kBlack},
        {"column 10: 3 twice keeps portrait 3 and files once", {{"54", "3"}, {"55", "3"}},
         {"Chara3(Clone)"}, "Chara3(Clone)", "Chara3(Clone)", {"ctrlGetChara(Chara3)"},
         "アリス", kWhite, {0, 143, 215, 255}},
        {"column 10: the keep test reads the cache, not the screen", {{"3"}, {"23"}, {"54", "3"}},
         {}, "", "Chara3(Clone)", {"ctrlGetChara(Chara3)"}, "アリス", kLightBlue, kBlack},
        // keys not in the table
        {"unlisted 99 removes the portrait", {{"5"}, {"99"}},
         {}, "", "Chara5(Clone)", {"ctrlGetChara(Chara5)"}, "", kWhite, kBlack},
        {"keys are exact strings: 01 is not 1", {{"1"}, {"01"}},
         {}, "", "Chara1(Clone)", {"ctrlGetChara(Chara1)"}, "", kWhite, kBlack},
        {"an empty key and an absent one read as unlisted", {{"1"}, {""}, {"1"}, {std::nullopt}},
         {}, "", "Chara1(Clone)", {"ctrlGetChara(Chara1)", "ctrlGetChara(Chara1)"}, "", kWhite, kBlack},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case needs its own world, because portrait and cache carry over from row to row.
        // For {"3"}, {"23"}, {"54", "3"}: 3 places and caches the portrait, 23 removes it but
        // leaves the cache, and 54 finds Chara3(Clone) cached, takes it as standing and places
        // nothing.
        SpeakerWorld t;
        // Has to be set before the rows run, since filing happens while they are handled.
        t.st()->traits.filesTwins = c.filesTwins;
        for (const Row& r : c.rows) t.say(r);
        // Counts every standing portrait, tracked or not, so 33 with 33 gives the same name twice.
        EXPECT_EQ(t.portraits(), c.portraits) << c.what;
        EXPECT_EQ(t.tracked(), c.tracked) << c.what;
        // Placing a portrait does not always cache it: 21 with an empty column 10 shows
        // Chara22(Clone) and leaves the cache empty.
        EXPECT_EQ(t.st()->strCharaNameTmp, c.cache) << c.what;
        // The character filed need not be the one shown: 19 and 20 show Chara7 or Chara8 but file
        // Chara9.
        EXPECT_EQ(t.st()->lines("ctrlGetChara"), c.filed) << c.what;
        EXPECT_EQ(t.name()->text(), c.name) << c.what;
        EXPECT_EQ(show(t.text()->color()), show(c.text)) << c.what;
        EXPECT_EQ(show(t.text()->outlineColor()), show(c.outline)) << c.what;
        // Unlisted, empty and absent keys are ordinary input and log no error.
        EXPECT_EQ(t.w.log().errorCount(), 0) << c.what;
    }
}

TEST(SpeakerPresentation, EveryPortraitTheTableCanPlaceHasItsTemplateWithAllParts) {
    // A set, because several table entries can lead to the same portrait. The numbers are kept as
    // text to build the template paths below.
    std::set<std::string> numbers;
    for (const SpeakerEntry& e : SpeakerTable::entries()) {
        // Only these two rules place the entry's own portrait. Partners and column 10 portraits
        // are gathered separately, as they can add other numbers.
        if (e.rule == PortraitRule::Keep || e.rule == PortraitRule::Replace)
            numbers.insert(std::to_string(e.portrait));
        if (e.hasPartner()) numbers.insert(std::string(e.partner));
    }
    // Column 10 is known only through a yes-or-no question, so every number from 0 to 99 is tried.
    for (int n = 0; n <= 99; ++n)
        if (SpeakerTable::isColumn10Portrait(std::to_string(n))) numbers.insert(std::to_string(n));
    // Fails when the table gains or loses a portrait it can place, so the range covered by the
    // loop below cannot shrink unnoticed.
    ASSERT_EQ(numbers.size(), 15u);

    PresentationWorld t;
    t.enterWith(stageTable({}));
    for (const std::string& n : numbers) {
        SceneObject* chara = t.w.instantiate("Chara/Chara" + n);
        ASSERT_NE(chara, nullptr) << n;
        EXPECT_EQ(chara->tag(), "Chara") << n << ": place changes clear portraits by this tag";
        SceneObject* body = chara->findChild("FullBody");
        ASSERT_NE(body, nullptr) << n;
        EXPECT_EQ(body->tag(), "FullBody") << n;
        // Gives "(none)" for a missing object or missing Sprite, so that a template without the
        // part fails the checks below with a readable name.
        auto spriteName = [&](SceneObject* o) {
            return o && o->getComponent<Sprite>() ? o->getComponent<Sprite>()->spriteName()
                                                  : "(none)";
        };
        const std::string face = spriteName(chara->find("FullBody/FaceCommon"));
        const std::string hand = spriteName(chara->find("FullBody/HandCommon"));
        SceneObject* pose = chara->findChild("PoseCommon");
        // setFace replaces the last two characters and setHand the last one, so a template has to
        // start with names that end in "01" and "1".
        EXPECT_TRUE(face.size() > 2 && face.substr(face.size() - 2) == "01") << n << ": " << face;
        EXPECT_TRUE(hand.size() > 1 && hand.back() == '1') << n << ": " << hand;
        ASSERT_NE(pose, nullptr) << n;
        EXPECT_FALSE(pose->getComponent<Sprite>()->enabled())
            << n << ": hidden until a pose is set";
        SceneObject* eye = chara->find("FullBody/FaceCommon/Eye_Me");
        ASSERT_NE(eye, nullptr) << n;
        // The eyes blink once and stop open: the animation's last frame is the open eye.
        const std::string open = spriteName(eye);
        const auto* blink = eye->getComponent<SpriteAnimation>();
        // Both components are needed: the animation holds the frames, and EyeBlink sets the delay
        // between blinks.
        ASSERT_TRUE(blink && eye->getComponent<MyLib::EyeBlink>()) << n << ": its eyes blink";
        EXPECT_FALSE(blink->loop()) << n;
        ASSERT_GE(blink->frameCount(), 3) << n;
        EXPECT_EQ(blink->frameName(blink->frameCount() - 1), open) << n;
        bool shut = false;
        // The shut frame may stand anywhere in the list, so the result is gathered over all
        // frames.
        for (int i = 0; i < blink->frameCount(); ++i) shut |= blink->frameName(i) == open + "_shut";
        EXPECT_TRUE(shut) << n << ": " << open;
    }
}

TEST(SpeakerPresentation, FaceHandAndPoseChangeTheEndingOfTheTrackedPortraitsSprites) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    s.setFace("7");  // no portrait yet: nothing, and nothing breaks
    t.say({"1"});
    // Both sprites are fetched once and watched through all steps, since a new variant only
    // renames the sprite on the same object.
    Sprite* face = t.charaSprite("FullBody/FaceCommon");
    Sprite* hand = t.charaSprite("FullBody/HandCommon");
    ASSERT_TRUE(face && hand);

    struct Step {
        const char* part;
        std::optional<std::string> number;
        std::string faceAfter, handAfter;
    };
    const Step steps[] = {
        {"face", "7", "chara1_face07", "chara1_hand1"},  // one digit gets its leading zero
        {"face", "12", "chara1_face12", "chara1_hand1"},
        {"face", "", "chara1_face12", "chara1_hand1"},
        {"face", std::nullopt, "chara1_face12", "chara1_hand1"},
        {"hand", "2", "chara1_face12", "chara1_hand2"},  // only the last character changes
        {"hand", "0", "chara1_face12", "chara1_hand2"},
        {"hand", "", "chara1_face12", "chara1_hand2"},
        {"hand", std::nullopt, "chara1_face12", "chara1_hand2"},
    };
    // The steps build on each other: the hand steps still expect face12 from the second step. A
    // hand of "0" is ignored just like a blank cell, so chara1_hand2 stays.
    for (const Step& st : steps) {
        if (std::string(st.part) == "face")
            s.setFace(cell(st.number));
        else
            s.setHand(cell(st.number));
        // Both parts are checked after each step, so a face cell that disturbed the hand, or the
        // reverse, would show.
        EXPECT_EQ(face->spriteName(), st.faceAfter)
            << st.part << " " << st.number.value_or("(absent)");
        EXPECT_EQ(hand->spriteName(), st.handAfter)
            << st.part << " " << st.number.value_or("(absent)");
    }
    // The stems are the sprite names without their variant: chara1_face01 loses two characters and
    // chara1_hand1 loses one.
    EXPECT_EQ(s.strFaceName, "chara1_face");
    EXPECT_EQ(s.strHandeName, "chara1_hand");
}

TEST(SpeakerPresentation, APoseHidesTheBodyAndEyesAndPoseZeroBringsThemBack) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    t.say({"4"});
    Sprite* body = t.charaSprite("FullBody");
    Sprite* face = t.charaSprite("FullBody/FaceCommon");
    Sprite* hand = t.charaSprite("FullBody/HandCommon");
    Sprite* eye = t.charaSprite("FullBody/FaceCommon/Eye_Me");
    Sprite* pose = t.charaSprite("PoseCommon");
    // The order is body, face, hand, eye, pose, and the expected vectors follow it.
    auto shown = [&] {
        return std::vector<bool>{body->enabled(), face->enabled(), hand->enabled(), eye->enabled(),
                                 pose->enabled()};
    };
    const std::vector<bool> figure{true, true, true, true, false};
    const std::vector<bool> posing{false, false, false, false, true};

    s.setPose("0");  // no pose known yet: nothing
    EXPECT_EQ(shown(), figure);
    s.setPose("3");
    EXPECT_EQ(shown(), posing);
    EXPECT_EQ(pose->spriteName(), "chara4_pose3");
    s.setPose("0");
    EXPECT_EQ(shown(), figure);
    s.setPose("2");
    s.setPose("");
    EXPECT_EQ(shown(), figure) << "an empty pose cell restores the figure too";
    // Hiding the pose only disables its sprite, which keeps the last name it was given.
    EXPECT_EQ(pose->spriteName(), "chara4_pose2");

    // End of talk after a pose: first variants back, body shown, the eyes wait for the next row.
    s.setFace("5");
    s.setHand("3");
    s.setPose("2");
    s.resetChara();
    EXPECT_EQ(face->spriteName(), "chara4_face01");
    EXPECT_EQ(hand->spriteName(), "chara4_hand1");
    // Unlike setPose("0"), resetChara leaves the eye disabled, so the fourth value is false here.
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_TRUE(s.strFaceName.empty() && s.strHandeName.empty() && s.strPoseName.empty());
    EXPECT_EQ(t.portraits(), Strings{"Chara4(Clone)"}) << "the portrait stays";
}

namespace {

// A portrait's eye watched frame by frame on the test clock: when each blink first showed the
// shut eye and when the open eye came back after it.
struct EyeWatch {
    // Held by reference, so the world has to outlive the watch.
    SpeakerWorld& t;
    Sprite* eye;
    // Taken from the sprite when the watch is built, so that has to happen while the eye is open.
    std::string open;
    // Clock times in seconds, where reopens[i] belongs to shuts[i]. Like the names, they add up
    // over repeated calls of watch.
    std::vector<double> shuts, reopens;
    std::set<std::string> names;

    EyeWatch(SpeakerWorld& world, Sprite* sprite)
        : t(world), eye(sprite), open(sprite->spriteName()) {}
    // `each` runs after every frame.
    void watch(double seconds, const std::function<void()>& each = {}) {
        // Starting from the name now shown means an eye that is already shut is not counted as a
        // new blink.
        std::string last = eye->spriteName();
        const double end = t.w.time() + seconds;
        // The small margin absorbs rounding in the summed frame times, which could otherwise add
        // one more frame.
        while (t.w.time() < end - 1e-9) {
            t.run.frame();
            const std::string name = eye->spriteName();
            names.insert(name);
            // Only the change to shut counts. The sequence eye, half, shut, shut, eye gives one
            // time in each list, however long the eye stays shut.
            if (name == open + "_shut" && last != name) shuts.push_back(t.w.time());
            // The size test allows at most one reopening for each blink, so a change from half to
            // open with no shut frame before it is not recorded.
            if (name == open && last != name && reopens.size() < shuts.size())
                reopens.push_back(t.w.time());
            last = name;
            if (each) each();
        }
    }
};

}  // namespace

// The real template on the fixed clock: a blink on the first frame, then one every 1 to 5 s,
// each shut for a moment and open again before the next.
TEST(SpeakerPresentation, APortraitsEyesBlinkShutAndOpenAgainEveryOneToFiveSeconds) {
    SpeakerWorld t;
    t.say({"1"});
    Sprite* eye = t.charaSprite("FullBody/FaceCommon/Eye_Me");
    ASSERT_TRUE(eye);
    ASSERT_EQ(eye->spriteName(), "chara1_eye") << "open as it appears";
    // Read before the first watched frame, as the start from which the first blink is measured.
    const double placed = t.w.time();
    EyeWatch e(t, eye);
    // With the first blink near the start and at most 5 s between blinks, the eighth comes after
    // about 35 s, so 40 s is enough for the count below.
    e.watch(40);

    EXPECT_EQ(e.names, (std::set<std::string>{"chara1_eye", "chara1_eye_half", "chara1_eye_shut"}));
    ASSERT_GE(e.shuts.size(), 8u) << "at most 5 s between blinks";
    EXPECT_LE(e.shuts.front() - placed, 0.2) << "the first blink comes at once";
    // Times are read only once per frame, so each end of a gap can be off by up to one frame; two
    // frames cover both ends.
    const double slack = 2 * GameTestWorld::kFrame;
    for (size_t i = 0; i < e.shuts.size(); ++i) {
        if (i > 0) {
            const double gap = e.shuts[i] - e.shuts[i - 1];
            EXPECT_GE(gap, MyLib::EyeBlink::kMinDelay - slack) << i;
            EXPECT_LE(gap, MyLib::EyeBlink::kMaxDelay + slack) << i;
        }
        // The watch may end while the last blink is still shut. That blink is checked only if its
        // reopening was recorded, while every earlier one must have reopened.
        if (i + 1 < e.shuts.size() || e.reopens.size() == e.shuts.size()) {
            ASSERT_LT(i, e.reopens.size()) << "open again after blink " << i;
            EXPECT_GT(e.reopens[i] - e.shuts[i], GameTestWorld::kFrame) << "shut for a moment";
            EXPECT_LT(e.reopens[i] - e.shuts[i], 0.3) << i;
        }
    }
    EXPECT_TRUE(eye->enabled());
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// setPose hides the eye and blinks only change its name, so a hidden eye stays hidden through
// them; a face change leaves the eye's frames alone, and the eye's blinks leave the face alone.
TEST(SpeakerPresentation, APoseKeepsTheEyesHiddenThroughBlinksAndFacesAndEyesKeepApart) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    t.say({"4"});
    Sprite* eye = t.charaSprite("FullBody/FaceCommon/Eye_Me");
    Sprite* face = t.charaSprite("FullBody/FaceCommon");
    Sprite* pose = t.charaSprite("PoseCommon");
    ASSERT_TRUE(eye && face && pose);
    // Built before the pose is set, with the eye still open, because its current name is taken as
    // the open one.
    EyeWatch e(t, eye);

    s.setPose("3");
    bool posing = true;
    // The flag is gathered with &=, so a single wrong frame within the 12 s makes it false for
    // good.
    e.watch(12, [&] {
        posing &= !eye->enabled() && pose->enabled() && pose->spriteName() == "chara4_pose3";
    });
    EXPECT_TRUE(posing) << "the eye hidden and the pose shown on every frame";
    // The second watch adds to the same list, so the count so far is kept for comparison.
    const size_t hiddenBlinks = e.shuts.size();
    // Gaps of at most 5 s put at least two blinks into 12 s.
    EXPECT_GE(hiddenBlinks, 2u) << "the blinks go on unseen";

    s.setPose("0");
    s.setFace("5");
    bool figure = true;
    e.watch(12, [&] { figure &= eye->enabled() && face->spriteName() == "chara4_face05"; });
    EXPECT_TRUE(figure) << "the eye shown and the face as set on every frame";
    EXPECT_GE(e.shuts.size(), hiddenBlinks + 2) << "and on with the figure back";
    // Gathered over both watches: neither the pose nor the face change gave the eye a name outside
    // its own three.
    EXPECT_EQ(e.names, (std::set<std::string>{"chara4_eye", "chara4_eye_half", "chara4_eye_shut"}));
}

TEST(SpeakerPresentation, TheEndOfEveryTalkPutsTheFirstVariantsBackEvenWithoutAFaceRowBetween) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    t.say({"5"});
    s.setFace("3");
    s.setHand("2");
    s.resetChara();  // end of the first talk
    t.say({"5"});    // the next talk keeps the portrait and names no face or hand
    // The first reset emptied the stems and no face or hand row has filled them since. Adding "01"
    // to an empty stem would name a sprite that does not exist, so the current names have to
    // survive this second reset.
    s.resetChara();
    EXPECT_EQ(t.charaSprite("FullBody/FaceCommon")->spriteName(), "chara5_face01")
        << "never a bare \"01\"";
    EXPECT_EQ(t.charaSprite("FullBody/HandCommon")->spriteName(), "chara5_hand1");

    // A pose alone looks the face up without learning its stem.
    SpeakerWorld u;
    u.say({"6"});
    // No setFace has run in this world, so strFaceName is still empty when resetChara follows.
    u.st()->setPose("2");
    u.st()->resetChara();
    EXPECT_EQ(u.charaSprite("FullBody/FaceCommon")->spriteName(), "chara6_face01");
}

TEST(SpeakerPresentation, AfterAPoseOfTheSecondTwinItsOwnBodyComesBack) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    t.say({"19", "8"});  // twin 7 stands untracked beside the tracked twin 8
    // The pose hides the body of twin 8. Both twins' bodies carry the tag "FullBody", so a search
    // by tag could enable that of twin 7 and leave the tracked one hidden.
    s.setPose("2");
    s.resetChara();
    EXPECT_TRUE(t.charaSprite("FullBody")->enabled())
        << "not the older twin's body found by its tag";
    EXPECT_FALSE(t.charaSprite("PoseCommon")->enabled());
}

TEST(SpeakerPresentation, ResetCharaObjRemovesThePortraitAndItsPartsButKeepsTheCache) {
    SpeakerWorld t;
    StgBase& s = *t.st();
    t.say({"10"});
    // A face and a pose are set first, so that the reset meets a known stem and parts already in
    // use.
    s.setFace("2");
    s.setPose("1");
    s.resetCharaObj();
    EXPECT_TRUE(t.portraits().empty());
    // The references to the portrait and its parts must be empty, or the setFace and setPose calls
    // below would reach for removed objects.
    EXPECT_FALSE(s.goChara || s.goFullBody || s.goFaceCommon || s.goHandCommon || s.goPoseCommon);
    EXPECT_EQ(s.strCharaNameTmp, "Chara10(Clone)");
    EXPECT_EQ(s.strFaceName, "chara10_face") << "the stems are not touched";
    s.setFace("3");  // nothing tracked: nothing happens
    s.setPose("0");
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(SpeakerPresentation, APortraitWithoutItsPartsIsReportedAndLeftAlone) {
    SpeakerWorld t;
    // Gives Chara3 a template with a sprite of its own but no child parts. It has to be in place
    // before the row that creates the portrait.
    t.w.resources().addTemplate("Chara/Chara3", R"({"name": "Chara3", "tag": "Chara",
        "components": [{"type": "Sprite", "spriteName": "chara3"}]})");
    t.say({"3"});
    ASSERT_EQ(t.portraits(), Strings{"Chara3(Clone)"});
    t.st()->setFace("2");
    t.st()->setHand("2");
    t.st()->setPose("2");
    t.st()->resetChara();
    // Each of the three setters is expected to report its missing part; resetChara may add further
    // errors, hence a lower bound.
    EXPECT_GE(t.w.log().errorCount(), 3);
    EXPECT_TRUE(t.w.log().contains("has no part \"FaceCommon\""));
}

TEST(SpeakerPresentation, NarrationColourIsLightBlueOnBlackUnderAlicesName) {
    SpeakerWorld t;
    t.say({"5"});
    // Key 5 has just set another name, white text and a red outline, so the values checked below
    // can come only from this call.
    t.st()->setFontColor(7, t.st()->strStgLoadText);
    EXPECT_EQ(t.name()->text(), "アリス");
    EXPECT_EQ(show(t.text()->color()), show(kLightBlue));
    EXPECT_EQ(show(t.text()->outlineColor()), show(kBlack));
    EXPECT_EQ(t.portraits(), Strings{"Chara5(Clone)"}) << "the portrait is not touched";
}
