// Stage 1's own tables: its thoughts, first visits, cards, search spots, showings and question.
// The flow that reads them is in Stg1.cpp.
#include "stages/investigation/Stg1.h"

// Called from the constructor. The think and first-visit entries point at this object's own flags,
// so they hold only while the instance lives, and copied entries would still point at the
// original's flags.
void Stg1::fillTables() {
    // Entries may share a flag: the corridor thought of steps 3 and 4 uses bThinkRoukaOne in both,
    // so setting it in one step also counts in the other.
    thinkTable = {
        {1, 0, 2, "Kyousitu", 1, &bThinkKyousituOne},
        {2, 0, 5, "Kyousitu", 2, &bThinkKyousituTwo},
        {3, kCorridor, 8, "Rouka", 1, &bThinkRoukaOne},
        {3, kClassroom, 5, "Kyousitu", 2, &bThinkKyousituTwo},
        {4, kGym, 12, "Taikukan", 1, &bThinkTaikukanOne},
        {4, kCorridor, 8, "Rouka", 1, &bThinkRoukaOne},
        {4, kClassroom, 5, "Kyousitu", 2, &bThinkKyousituTwo},
    };
    // Routines are named by string, so renaming one of the methods means changing its entry here
    // too; the compiler will not notice a mismatch.
    firstVisits = {
        {kCorridor, &bFirstShowPlace2, "scPlace2Talk", {}},
        {kGym, &bFirstShowPlace3, "scPlace3Talk", {}},
    };

    itemCards = {
        {"Item1", "【通学カバン】@アリスのカバン。教科書と辞書が入っている。"},
        {"Item2", "【筆記用具】@アリスの筆箱。シャープペンと消しゴム、定規。"},
        {"Item3",
         "【視聴覚室の合鍵】@東棟・視聴覚室の合鍵。@誰のものか分からない指紋がついている。"},
        {"Item4", "【凶器】@どこででも手に入る物。指紋は残っていない。"},
        {"Item5", "【現場写真】@東棟・視聴覚室の現場を写した写真。"},
        {"Item6", "【死亡推定時刻】@放課後、夕方のあいだと見られている。"},
    };
    charaCards = {
        {"Chara1", "【アリス】@この物語の主人公。@自分の置かれた状況が分かっていない。"},
        {"Chara3", "教室で出会った子ども。@うさぎの耳のようなものが見えた。"},
        {"Chara5", "【ハートの女王】@遺体を見つけた、というだけで@被告人として扱われている。"},
        {"Chara6", "【いかれ帽子屋】@幻灯審問の検察官。@なぞなぞのような話し方をする。"},
        {"Chara10", "【イモムシ先生】@2年3組の担任。少しそっけない。"},
        {"Chara11", "【赤の王様】@幻灯審問を治める王。@誰も逆らうことはできない。"},
        {"Chara2", "東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara4", "東棟・視聴覚室で@遺体となって見つかった。"},
        {"Chara13", "東棟・視聴覚室で@遺体となって見つかった。"},
    };
}

// A spot needs either a common row or a stage row, because searchSpot falls back to commonRow
// whenever stageRow is 0.
const std::vector<Stg1::SearchRow>& Stg1::searchTable() {
    static const std::vector<SearchRow> table = {
        {"kyousitu_kokuban", 3, 0, 0},
        {"kyousitu_tukue", 1, 12, 0},
        {"kyousitu_kyoutaku", 4, 0, 0},
        {"kyousitu_keijiban", 5, 0, 0},
        {"rouka_Oku", 15, 0, 0},
        {"rouka_Mado", 14, 0, 0},
        {"taikukan_Iriguchi", 0, 0, kRowGymEntrance},
        {"Item1", 13, 0, 0},
    };
    return table;
}

// Unknown items give 0, which setUseItemCharaAction takes as nothing to play.
int Stg1::showingRow(const std::string& item) {
    if (item == "Item1") return kRowShowBag;
    if (item == "Item2") return kRowShowWritingThings;
    if (item == "Item3") return kRowShowSpareKey;
    return 0;
}

const Stg1::Question& Stg1::question() {
    static const Question q = {"―行動を選択してください―", "うさぎの子どもを追いかける",
                               "トランプ兵の話を聞く"};
    return q;
}
