#pragma once

#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/TextAsset.h"
#include "services/lib/MyCSV.h"

namespace platform {
class AlphaTween;
class Label;
}  // namespace platform

class OpTypingText;

// The opening scene's manager (on the object named and tagged "SceneManager"): types the lines
// of the opening table one by one over the trial music; a tap on the tap area goes on to the
// next line, and after the last one the text and music fade and the Game scene follows.
//
// Opening table "CSV/Opening": row 1 first; column 0 the text ("@" a line break), column 1 the
// colour ("1" red, "2" white, else unchanged), column 6 "Next" or empty for the last line,
// column 9 the speed ("High" 0.05 s, "Low" 0.5 s a character, else 0.1 s).
class Opening : public platform::Component {
  public:
    static constexpr const char* kTablePath = "CSV/Opening";
    static constexpr int kFirstRow = 1;
    static constexpr int kTextColumn = 0;
    static constexpr int kColourColumn = 1;
    static constexpr int kControlColumn = 6;
    static constexpr int kSpeedColumn = 9;

    static constexpr float kNormalInterval = 0.1f;
    static constexpr float kHighInterval = 0.05f;
    static constexpr float kLowInterval = 0.5f;
    // A tap on a line that is still typing hurries it to this interval.
    static constexpr float kHurryInterval = 0.01f;

    // 1 s of music before the first line and between two lines; 3 s of fade after the last.
    static constexpr float kFirstLineDelay = 1.0f;
    static constexpr float kNextLineDelay = 1.0f;
    static constexpr float kEndFadeSeconds = 3.0f;
    static constexpr float kMusicVolume = 0.3f;
    static constexpr float kButtonVolume = 1.0f;

    platform::ObjRef goTyperText;
    platform::ObjRef goTap;
    platform::Ref<platform::Label> uilOpText;
    platform::ObjRef goMiddleObj;
    std::optional<platform::TextAsset> taOpCsvFile;
    MyLib::CsvGrid strOpLoadText;
    platform::Ref<OpTypingText> ttOpTypingText;
    platform::Ref<platform::AlphaTween> twAlphaText;
    bool bChangeSpeed = false;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void start() override;

    // Shows row n: a line that is still typing is only hurried.
    void ctrlOpText(int n);
    void setTypeingText(int n, MyLib::CsvGrid& grid);
    void setTypeSpeed(MyLib::Cell speed);
    void setFontColor(MyLib::Cell colour);
    void setCsvData();

    // Tap-area targets: ["m"] the next row; [n, "0"] the last row was shown.
    void setNextOpText(const platform::Args& strArrArg);
    void setEndOpText(const platform::Args& strArrArg);
    void resetAlpha();

    platform::Routine scOpningText();
    platform::Routine scTweenAlpha(int row);
    platform::Routine scChgScene();

  private:
    OpTypingText* typewriter();
    // A new row always starts readable, whatever the fade between two rows left behind.
    void showTextForNewRow();
    void bindTap(int n, MyLib::Cell control);
    void finishOpening();
    bool typing() const;

    bool finishing_ = false;
};
