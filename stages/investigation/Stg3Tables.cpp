// Stage 3's own tables: topics, who stands where, items handed out by rows, the event, first
// visits, thoughts, cards and search spots. The flow that reads them is in Stg3.cpp.
#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"
#include "stages/investigation/Stg3.h"

// Ties script rows, places and items to this stage object's state. Many entries hold addresses of
// member flags or lambdas that capture this, so the filled tables belong to one object: copied to
// another stage, they would still read and set the first one's flags. The tables meet through
// those flags; the end of row 30, for example, sets bFirstShowPlace3, which the Queen's entry
// among the residents then tests. The search table holds only constants and is shared by all
// instances.
void Stg3::fillTables() {
    // The event below lists these same five Talked flags, so a new topic can hold it back only if
    // its flag is added there as well.
    topicTable = {
        {"5",
         {{"ハートの女王様との関係について", 38, &bTalk1Chara5Talked, &bTalk1Chara5Checked, {}},
          {"事件当時の自分について", 55, &bTalk2Chara5Talked, &bTalk2Chara5Checked, {}}},
         {}},
        {"10",
         {{"幻灯審問について", 89, &bTalk1Chara10Talked, &bTalk1Chara10Checked, {}},
          {"白ウサギについて", 124, &bTalk2Chara10Talked, &bTalk2Chara10Checked, {}},
          {"アリスについて", 142, &bTalk3Chara10Talked, &bTalk3Chara10Checked,
           [this] { openPlace(kLibrary); }}},
         {}},
    };
    // The conditions are lambdas so that they read the flags when asked, not when the tables are
    // filled. Chara5's turns false again with bPlace3Talk; Chara10's has no closing flag.
    residents = {
        {kGym, "Chara5", [this] { return bFirstShowPlace3 && !bPlace3Talk; }},
        {kClassroom, "Chara10", [this] { return bFirstShowPlace1; }},
    };
    endTalkItems = {{kRowHandbook, "Item10", &bItem10Get}};
    nextTalkItems = {{kRowAttendanceSheet, "Item7", &bItem7Get}};
    // Common rows are numbered apart from stage rows. The bookshelf's talk starts at common row 33
    // and Item8 comes on stepping onto 37, while Item9 waits for the end of 48.
    nextCommonItems = {{kCommonCrowMemo, "Item8", &bItem8Get}};
    endCommonItems = {{kCommonLendingRecord, "Item9", &bItem9Get}};
    nextTalkActions = {{kRowComputerOn, [this] {
                            // The library's computer is switched on.
                            if (platform::Sprite* pc = spriteOf(world().find("bg_PC_ON2")))
                                pc->setEnabled(true);
                        }}};
    endTalkActions = {
        {kRowOpeningEnd,
         [this] {
             // From here the Queen stands in the gym.
             bFirstShowPlace3 = true;
             if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kGym);
         }},
        {kRowFlashback,
         [this] {
             if (goSceneFadeIn) {
                 // The pointer is needed here, so the reference is reset only afterwards; the
                 // other way round the fade object would stay in the world.
                 world().destroy(goSceneFadeIn.get());
                 goSceneFadeIn.reset();
             }
         }},
    };
    // Both rows are in endTalkGreyRows too; a row added here needs an entry there if the buttons
    // must stay grey while its routine waits.
    endTalkRoutines = {{kRowFlashback, {"scKaisouEnd", kRowRoutineWait}},
                       {kRowToTheGym, {"scPlace3Talk", kRowRoutineWait}}};
    // 272 too: its routine moves her on, and the buttons must not come back under it.
    endTalkGreyRows = {kRowEvent, kRowFlashback, kRowToTheGym};
    pickUpTalks = {{"Item1", kCommonBag}};
    event = EventRule{{"Item8", "Item9", "Item10"},
                      {"Chara4"},
                      {&bTalk1Chara5Talked, &bTalk2Chara5Talked, &bTalk1Chara10Talked,
                       &bTalk2Chara10Talked, &bTalk3Chara10Talked},
                      "scEventStart1",
                      kEventWait};

    // The corridor's first visit waits for the library's.
    firstVisits = {
        {kClassroom, &bFirstShowPlace1, "scPlace1Talk", {}},
        {kCorridor, &bFirstShowPlace2, "scPlace2Talk", [this] { return bFirstShowPlace4; }},
        {kLibrary, &bFirstShowPlace4, "scPlace4Talk", {}},
    };
    // Only the corridor has two different thoughts, rows 17 and 26, each with its own flag. The
    // other places repeat one row and one flag under both 1 and 2.
    thinkTable = {
        {1, kClassroom, 20, "Kyousitu", 1, &bThinkKyousituOne},
        {2, kClassroom, 20, "Kyousitu", 1, &bThinkKyousituOne},
        {1, kCorridor, 17, "Rouka", 1, &bThinkRoukaOne},
        {2, kCorridor, 26, "Rouka", 2, &bThinkRoukaTwo},
        {1, kGym, 14, "Taikukan", 1, &bThinkTaikukanOne},
        {2, kGym, 14, "Taikukan", 1, &bThinkTaikukanOne},
        {1, kLibrary, 23, "Tosyositu", 1, &bThinkTosyosituOne},
        {2, kLibrary, 23, "Tosyositu", 1, &bThinkTosyosituOne},
    };

    itemCards = {
        {"Item1", "【通学カバン】@アリスのカバン。教科書と辞書が入っている。"},
        {"Item2", "【筆記用具】@アリスの筆箱。シャープペンと消しゴム、定規。"},
        {"Item3", "【凶器】@どこででも手に入る物。指紋は残っていない。"},
        {"Item4", "【現場写真】@東棟・視聴覚室の現場を写した写真。"},
        {"Item5", "【死亡推定時刻】@放課後、夕方のあいだと見られている。"},
        {"Item6",
         "【視聴覚室の合鍵】@東棟・視聴覚室の合鍵。@誰のものか分からない指紋がついている。"},
        {"Item7", "【図書室の出席簿】@事件の日の昼休みと放課後、@アリスとチェシャ猫の名前がある。"},
        {"Item8", "【カラスのメモ】@真っ黒な鳥が五羽描かれたメモ。@カラスだろうか。"},
        {"Item9", "【貸出記録】@図書室のパソコンから印刷した@本の貸出の記録。"},
        {"Item10", "【生徒手帳】@アリスの生徒手帳。@あの日の下校の時刻が書いてある。"},
    };
    charaCards = {
        {"Chara1", "【アリス】@記憶をなくしたために、@白ウサギ殺しの犯人とされている。"},
        {"Chara3", "教室で出会った子ども。@うさぎの耳のようなものが見えた。"},
        {"Chara4", "【チェシャ猫】@事件当時のアリスを知っている。@しゃべれず、字を書いて話す。"},
        {"Chara5", "【ハートの女王】@遺体の第一発見者。@白ウサギをいじめていたという。"},
        {"Chara6", "【いかれ帽子屋】@幻灯審問の検察官。@なぞなぞのような話し方をする。"},
        {"Chara9", "【双子】@いつもふざけている二人組。@話していると疲れる。"},
        {"Chara10", "【イモムシ先生】@2年3組の担任。少しそっけない。"},
        {"Chara11", "【赤の王様】@幻灯審問を治める王。@誰も逆らうことはできない。"},
        {"Chara12", "【眠りネズミ】@検察側の証人。@事件当時、図書室にいた。"},
        {"Chara2", "東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara13", "東棟・視聴覚室で@遺体となって見つかった。"},
    };
}

const std::vector<Stg3::SearchRow>& Stg3::searchTable() {
    // A null heldItem means the spot has one row only and the 0 after it is filler, so test for
    // null before comparing names. With Item8 held, tosyositu_hondana plays 39 instead of 33.
    static const std::vector<SearchRow> table = {
        {"kyousitu_kokuban", 18, nullptr, 0},  {"kyousitu_kyoutaku", 21, nullptr, 0},
        {"kyousitu_keijiban", 24, nullptr, 0}, {"kyousitu_tukue", 16, nullptr, 0},
        {"rouka_Oku", 29, nullptr, 0},         {"rouka_Mado", 14, nullptr, 0},
        {"taikukan_Iriguchi", 31, nullptr, 0}, {"tosyositu_hondana", 33, "Item8", 39},
        {"tosyositu_PC", 45, "Item9", 50},     {"tosyositu_mado", 43, nullptr, 0},
        {"tosyositu_kaunta", 57, nullptr, 0},  {"tosyositu_tana", 59, nullptr, 0},
        {"tosyositu_tukue", 55, nullptr, 0},
    };
    return table;
}
