// Stage 4's own tables: its starting file, questions, present steps, wrong mode, end-of-talk
// routines and cards. The flow that reads them is in Stg4.cpp.
#include "stages/trial/Stg4.h"

// Supplies the data that turns the shared trial flow into this particular trial. A talk reaching a
// question's row opens its menu, and the chosen answer names the next row and its stake. Evidence
// goes through the present steps, and the end of a talk may start a routine by its row number. The
// present steps hold addresses of this object's own flags, so the object must stay where it was
// built. The tables have to be filled before StartStg, which reads the starting file, and before
// any save row is resumed.
void Stg4::fillTables() {
    // Read on a new start only, where StartStg lists and saves the entries in this order.
    startItems = {"Item1", "Item2", "Item3", "Item4", "Item5",
                  "Item6", "Item7", "Item8", "Item9", "Item10"};
    startCharas = {"Chara1", "Chara3",  "Chara4",  "Chara5",
                   "Chara6", "Chara10", "Chara11", "Chara13"};
    // Wraps a stake so that it stands apart from the empty braces, which mean no stake at all and
    // leave fDownPower untouched.
    const auto costs = [](float c) { return std::optional<float>(c); };
    // Answers stand in button order, and titles must differ because an answer is routed by the
    // title on screen. On row 17, 38, 51 or 66 the first menu opens and lowers the gauge by 0.3;
    // its second button then plays row 72 with a stake of 0.3, the other three play their own rows
    // with -0.3.
    questions = {
        {{17, 38, 51, 66},
         "-事件当時、私は-",
         {{"教室で寝ていた", 24, costs(-0.3f)},
          {"図書室にいた", 72, costs(0.3f)},
          {"視聴覚室にいた", 46, costs(-0.3f)},
          {"廊下にいた", 57, costs(-0.3f)}},
         0.3f},
        // Whether she takes the Cat as her counsel costs nothing either way.
        {{204}, "―私はチェシャ猫に―", {{"弁護を頼む", 241, {}}, {"弁護を頼まない", 227, {}}}, 0},
        {{231},
         "―私は本当にチャシャ猫に―",
         {{"弁護を頼む", 241, {}}, {"弁護を頼まない", kRowGameOverRefused, {}}},
         0},
        {{283},
         "―事件当時、いたずらがあったと…―",
         {{"証明できる", 301, costs(-0.25f)}, {"証明できない", 293, costs(-0.25f)}},
         0.2f},
        {{354, 367},
         "―このメモの意味は―",
         {{"いたずら犯の忘れ物", 365, costs(-0.25f)},
          {"いたずら犯の犯行予告", 365, costs(-0.25f)},
          {"いたずら犯のダジャレ", 371, costs(-0.25f)},
          {"いかれ帽子屋のメモ", 365, costs(-0.25f)}},
         0.25f},
        {{379},
         "―カラスを英語で言うと？―",
         {{"Chicken", 383, costs(-0.25f)},
          {"Swan", 387, costs(-0.25f)},
          {"Eagle", 391, costs(-0.25f)},
          {"Crow", 404, costs(-0.25f)}},
         0.25f},
    };
    // The first step until the contradiction is found (or a resume beyond it); its openings cost
    // until the lending record has been shown. The second step's first opening is free.
    presentSteps = {
        {.items = {{"Item9", kRowLendingRecord, {&bFileMenuClear}},
                   {"", kRowFirstWrongEvidence, {}}},
         .charas = {{"", kRowFirstWrongEvidence, {}}},
         .passed = &bUseItem9,
         .openingCost = kFirstStepCost,
         .freeOnce = &bFileMenuClear},
        {.items = {{"Item8", kRowCrowMemo, {&bFileMenuClear}},
                   {"Item7", kRowSecondWrongEvidence, {&bFileMenuClear}},
                   {"Item9", kRowSecondWrongEvidence, {&bFileMenuClear}},
                   {"", kRowSecondWrongEvidence, {}}},
         .charas = {{"", kRowSecondWrongEvidence, {}}},
         .openingCost = kSecondStepCost,
         .firstOpeningFree = true,
         .opened = &bFileMenuSecond},
    };
    // A restored save row of 202 or more starts at index 1, the second step; row 150 starts at
    // index 0 and leaves the choice to bUseItem9.
    resumeTiers = {{kSecondStepFrom, 1}};
    // Tapping the right spot first puts 0.2 in fDownPower; confirming replaces it with 0.3 and
    // plays row 131. Confirming without that spot gives -0.2 and row 207.
    traits.wrongMode = {.picture = "WrongModePart2",
                        .entryCost = 0.2f,
                        .hitPower = 0.3f,
                        .missPower = -0.2f,
                        .hitRow = kRowContradiction,
                        .missRow = kRowWrongPoint,
                        .spotPower = 0.2f};
    // Keyed by the row on which a talk ends, not the row where it starts. A listed row also keeps
    // setEndTalkOption from restoring the buttons itself.
    endTalkRoutines = {{kRowCourtChange, {"scFadePackToTalk", 2.8f}},
                       {kRowCrowAnswered, {"scClowTalkStart2", 0.01f}},
                       {kRowCourtClosed, {"scFadePackToTalk2", 2.8f}},
                       {kRowGymEnd, {"scFadePackToTalk3", 2.8f}},
                       {kRowVoiceEnd, {"scFadePackToTalk4", 2.8f}}};
    // These are the end rows of the wrong answers, one past the rows the answers start: 383 ends
    // at 384, 387 at 388 and 391 at 392.
    for (int row : kRowsWrongBird) endTalkRoutines[row] = {"scClowTalkStart", 0.01f};

    // Each key must match the entry name used in startItems; all ten starting items have a card
    // here.
    itemCards = {
        {"Item1", "【通学カバン】@アリスのカバン。教科書と辞書が入っている。"},
        {"Item2", "【筆記用具】@アリスの筆箱。シャープペンと消しゴム、定規。"},
        {"Item3", "【凶器】@どこででも手に入る物。指紋は見つかっていない。"},
        {"Item4", "【現場写真】@東棟・視聴覚室の現場写真。@拡大して見ることができる。"},
        {"Item5", "【死亡推定時刻】@16時10分から18時20分のあいだ。"},
        {"Item6", "【視聴覚室の合鍵】@視聴覚室の合鍵。@誰のものか分からない指紋がついている。"},
        {"Item7",
         "【出席簿】@昼休みと放課後、アリスとチェシャ猫の@"
         "サインがある。拡大して見ることができる。"},
        {"Item8", "【カラスのメモ】@まっ黒な鳥が五羽描かれたメモ。@カラスだろうか？"},
        {"Item9",
         "【貸し出し記録】@パソコンから印刷した図書室の@貸し出し記録。拡大して見ることができる。"},
        {"Item10", "【生徒手帳】@アリスの生徒手帳。@拡大して見ることができる。"},
    };
    // A card does not put its character in the file. Chara2 and Chara12 have cards but are not in
    // startCharas, and Chara2 and Chara13 carry the same text.
    charaCards = {
        {"Chara1", "【アリス】@この物語の主人公。@記憶をなくしたせいで、犯人扱いされている。"},
        {"Chara3", "教室で出会った子ども。@正体はよく分からない。"},
        {"Chara4",
         "【チェシャ猫】@事件当時のアリスの行動を知っている。@話せないので、字を書いて伝える。"},
        {"Chara5", "【ハートの女王】@遺体の第一発見者。@白ウサギをいじめていたらしい。"},
        {"Chara6", "【いかれ帽子屋】@幻灯審問の検察官。@はぐらかすような話し方をする。"},
        {"Chara10", "【イモムシ先生】@2年3組の担任。少しそっけない。"},
        {"Chara11", "【赤の王様】@幻灯審問を治める王。@誰も逆らうことはできない。"},
        {"Chara12", "【眠りネズミ】@検察側の証人。@事件当時、図書室にいたらしい。"},
        {"Chara2", "【白ウサギ】@東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara13", "【白ウサギ】@東棟・視聴覚室で@遺体となって見つかった。"},
    };
}
