#pragma once

#include <span>
#include <string_view>

#include "engine/ScriptRow.h"
#include "engine/StgBase.h"

// The one driver of the three talk engines (stage, common and think table) once a row's window
// is open. The engines differ only in what their kind says: the tap's next and end steps, the
// columns a shown line presents and the control words they act on.
struct TalkKind {
    struct Step {
        std::string_view word;
        // Before anything is typed, in place of the line (the file, a question, wrong mode);
        // otherwise once the line is shown.
        bool insteadOfLine;
        void (*run)(StgBase& s, const TalkKind& kind, const RowCells& cells, int row);
    };
    const char* name;        // in messages: "ctrlTalk", "common talk", "think talk"
    const char* nextMethod;  // the tap on a "Next" row, with the next row
    const char* endMethod;   // the tap on a talk's last row, with [row, "0"]
    bool music;              // column 13 starts music
    bool save;               // column 5 reaches the stage's setTalkSave
    std::span<const Step> steps;
};

namespace talkrow {

// Typed, presented and bound as the kind says; while a line types, only hurried.
void show(StgBase& s, const TalkKind& kind, MyLib::CsvGrid& grid, int row);

// The steps every kind shares.
void bindNext(StgBase& s, const TalkKind& kind, const RowCells& cells, int row);
void bindEnd(StgBase& s, const TalkKind& kind, const RowCells& cells, int row);
// Speaker, face, hand and pose of the row.
void presentSpeaker(StgBase& s, const RowCells& cells);
// The talk window gives way to the evidence file, with the prompt and the tab the row asks for.
void openPresentStep(StgBase& s, const RowCells& cells);

}  // namespace talkrow
