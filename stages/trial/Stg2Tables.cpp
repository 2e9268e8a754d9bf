// Stage 2's own tables: its starting file, questions, wrong mode, end-of-talk routines, the items
// handed out on the way and its cards. The flow that reads them is in Stg2.cpp.
#include "stages/trial/Stg2.h"

void Stg2::fillTables() {
    // The victim's entry is "Chara13" in the list as in the keys, and the list is in key order,
    // so a resumed file is the file the stage started with.
    startItems = {"Item1", "Item2"};
    startCharas = {"Chara1", "Chara3", "Chara10", "Chara13"};
    questions = {
        {{104, 122, 149, 162, 201},
         kTopicsTitle,
         {{"発見時刻について", 113, 0},
          {"凶器について", 130, 0},
          {"発見時について", 150, 0},
          {"現場について", 172, 0}},
         0},
        {{215, 233},
         "―白ウサギは―",
         {{"自殺だと思う", 220, -0.2f}, {"自殺ではないと思う", 236, 0.2f}},
         0},
        {{222},
         "―本当に白ウサギは―",
         {{"白ウサギは絶対自殺だ", kRowGameOverSuicide, -0.2f}, {"やっぱり考えなおす", 230, 0.2f}},
         0},
        {{316, 333},
         "―答えを選んでください―",
         {{"間違っていない", 326, -0.3f}, {"間違っている", 336, 0.3f}},
         0.3f},
        {{379, 398},
         "―私は無罪を―",
         {{"証明できる", 386, -0.2f}, {"証明できない", 401, -0.2f}},
         0.2f},
    };
    traits.wrongMode = {.picture = "WrongModePart1",
                        .entryCost = kWrongModeEntryCost,
                        .hitPower = kWrongModeStake,
                        .missPower = -kWrongModeStake,
                        .hitRow = kRowContradiction,
                        .missRow = kRowWrongPoint,
                        .spotPower = kWrongModeStake};
    // One step until the photo has been shown; after it every showing is answered alike.
    presentSteps = {
        {.items = {{"Item3", kRowWeapon, {&bUseItem3}},
                   {"Item4", kRowPhoto, {&bUseItem4, &bQuestionActClear}},
                   {"Item6", kRowSpareKey, {&bUseItem6}},
                   {"Item1", kRowWrongEvidence, {&bUseItem1}},
                   {"Item2", kRowWrongEvidence, {&bUseItem2}},
                   {"Item5", kRowWrongEvidence, {&bUseItem5}},
                   {"", kRowWrongEvidence, {}}},
         .charas = {{"", kRowWrongEvidence, {}}},
         .passed = &bQuestionActClear},
        {.items = {{"", kRowStepPassed, {}}}, .charas = {{"", kRowStepPassed, {}}}},
    };
    resumeTiers = {{kItemsPassedAfter + 1, 1}};
    endTalkRoutines = {{kRowSceneChange, {"scFadePackToTalk", 2.8f}}};

    itemCards = {
        {"Item1", "【通学カバン】@アリスのカバン。教科書と辞書が入っている。"},
        {"Item2", "【筆記用具】@アリスの筆箱。シャープペンと消しゴム、定規。"},
        {"Item3", "【凶器】@どこででも手に入る物。指紋は見つかっていない。"},
        {"Item4", "【現場写真】@東棟・視聴覚室の現場写真。@拡大して見ることができる。"},
        {"Item5", "【死亡推定時刻】@16時10分から18時20分のあいだ。"},
        {"Item6", "【視聴覚室の合鍵】@視聴覚室の合鍵。@誰のものか分からない指紋がついている。"},
    };
    charaCards = {
        {"Chara1", "【アリス】@この物語の主人公。@まだ自分の状況が分かっていない。"},
        {"Chara3", "教室で出会った子ども。@正体はよく分からない。"},
        {"Chara5",
         "【ハートの女王】@最初に遺体を見つけた、というだけで@被告人として扱われている。"},
        {"Chara6", "【いかれ帽子屋】@幻灯審問の検察官。@はぐらかすような話し方をする。"},
        {"Chara10", "【イモムシ先生】@2年3組の担任。少しそっけない。"},
        {"Chara11", "【赤の王様】@幻灯審問を治める王。@誰も逆らうことはできない。"},
        {"Chara2", "【白ウサギ】@東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara4", "東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara13", "【白ウサギ】@東棟・視聴覚室で@遺体となって見つかった。"},
    };
    givenItems = {{122, "Item5", &bItem5Get},
                  {138, "Item3", &bItem3Get},
                  {177, "Item4", &bItem4Get},
                  {196, "Item6", &bItem6Get}};
}
