#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/StgBase.h"
#include "stages/common/StageRows.h"

namespace platform {
class Label;
}

// What tells stages apart in what every stage does the same way.
struct StageFrameFeatures {
    // The mask depth a card's close puts back while the file is open (0: left alone).
    int zoomCloseMaskDepth = StgBase::kMaskDepthTalk;
    // A card's close also ends the item selection (bItemSelect).
    bool zoomCloseEndsItemSelection = false;
    // The row a resume with no save point plays (0: the stage waits at its place).
    int rowWithoutSavePoint = 0;
};

// What the investigation and the trial frames share, between StgBase and each family's frame:
// the stage's data (save points, game over, music, end-of-talk routines, cards), the first
// talk, resume, the card view and its detail picture, the pick-up slots and entry keys.
class StageFrame : public StgBase {
  public:
    using Cards = std::map<std::string, std::string, std::less<>>;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    using StgBase::setPlace;

    static constexpr float kMusicVolume = 0.3f;
    // A new stage's first talk waits this long.
    static constexpr float kTalkStartSeconds = 7.0f;

    // ---- the stage's data (set by the stage's constructor) ----------------------------------
    StageFrameFeatures frameFeatures;
    // Save-point rows, ascending.
    std::vector<int> iMaxSavePoint;
    // The row loadTalk restored at a resume (0 until then).
    int iTalkSaveLastNum = 0;
    // The power-out row (played by a game over of kind "2"), and every row whose talk ends the
    // game: a resume at one means the gauge was already empty.
    int iGameOverRow = 0;
    std::vector<int> iGameOverRows;
    // Music registered at entry, in order, and the track that starts at once (none if empty).
    std::vector<std::string> strMusic;
    std::string strStartMusic;
    // Rows whose end starts a timed routine: routine name and its delay in seconds.
    std::map<int, std::pair<std::string, float>> endTalkRoutines;
    // What the zoom view's detail label says for an entry key ("Item3", "Chara5").
    Cards itemCards, charaCards;

    // ---- scene objects looked up on first need ----------------------------------------------
    platform::Ref<platform::Label> uilZmFileLabelDetail;
    platform::ObjRef goZmItemPicDetail;
    platform::ObjRef goZmItemTmp;
    int iGrayScreenDepth = 0;

    // Every row this stage's code plays (first talk, game over, save points and routed ends
    // here; the families and stages add their own).
    virtual StageRows routeRows() const;

    // ---- hooks every stage answers alike ----------------------------------------------------
    void setPlace(int i) override;
    void loadTalk() override;
    void destroyViewItem(const std::string& str) override;
    void destroyZmItem() override;
    void setItemText(const std::string& str) override;
    void setCharaText(const std::string& str) override;
    void setPicDetail(const std::string& str) override;
    void showPicDetail() override;
    void resetPicDetail() override;

    // A new stage's first talk: row 1 after 7 s.
    platform::Routine scTalkStart();

    // ---- helpers ------------------------------------------------------------------------------
    // The number after a key's word: ("Item12", "Item") -> 12; none when the rest is not a
    // whole number.
    static std::optional<int> keyNumber(std::string_view key, std::string_view word);
    // A copy's name without the "(Clone)" its template added: the template's own name.
    static std::string withoutClone(std::string_view name);
    // "Bg_still/Bg" and the place in two digits.
    static std::string placeBackground(int place);
    // A button's sprite and collider on or off together (nothing for none).
    static void showButton(platform::SceneObject* button, bool on);
    // A save flag that makes the row a save point.
    static bool isSavePoint(Cell flag);

    bool holds(const std::vector<std::string>& list, std::string_view key) const;
    bool holdsItem(std::string_view key) const { return holds(listItem, key); }
    bool holdsChara(std::string_view key) const { return holds(listChara, key); }
    // Writes an entry's key: "Item"+n = n or "Chara"+n = n (anything else is logged).
    void saveEntry(const std::string& key);

  protected:
    // Every box of the file is taken: a new item shows its card but is not filed.
    bool fileIsFull() const { return static_cast<int>(listItem.size()) >= kMaxFileBox; }

    // Registers the stage's music and starts its first track.
    void registerMusic();
    // A resume: the saved place and the saved talk (in that order, or the talk first), and
    // whether the gauge was already empty.
    void resumeAtSavePoint(bool talkFirst = false);
    // The saved place is built (a family adds what loadBg leaves out).
    virtual void afterResumedPlace() {}
    // A new stage's first talk, with the main buttons held until it starts.
    void startFirstTalk();
    // A new stage's position: row 1 at the place.
    void saveNewStagePosition(int place);
    // The routine the stage starts at the end of the row's talk, if it lists one.
    void startEndTalkRoutine(int row);

    // The save point a resume goes back to: the last listed row whose "Talk"+row key holds its
    // row (a key holding anything else was not written by a save point: logged and ignored);
    // 0 when there is none.
    int lastSavePoint();
    // Whether a resume at the row replays it: not when its talk is over (control word empty,
    // absent or "StgEnd") or there is no row.
    bool replaysRow(int row) const;

    // The item whose card has a detail picture that may open now.
    virtual bool detailPictureShown(const std::string& item) const;
    // Closing a card takes the gray screen with it (not while the file stays open under it).
    virtual bool zoomCloseTakesGrayScreen() const;
    // After a card has closed.
    virtual void afterZoomClosed() {}

    // The sprite of an object, or nullptr.
    static platform::Sprite* spriteOf(platform::SceneObject* o);
    // Nothing for none.
    static void setActive(platform::SceneObject* o, bool on) {
        if (o) o->setActive(on);
    }
    void setGrayScreenDepth(int depth);
    // A gray screen that stands goes over the zoom view's.
    void setGrayOverZoom();
    // The pick-up object slot for "Item1".."Item5", or nullptr.
    platform::ObjRef* pickUpSlot(std::string_view item);

  private:
    // The card's text into the zoom view's detail label (enabled and kept on first use); a key
    // the cards lack leaves the label as it is.
    void writeCard(const Cards& cards, const std::string& key);
    void forgetCardLabel();
    // The detail-picture button "ZmPicDetailButton" (found once): sprite and collider.
    void showDetailButton(bool on);
    // A selected icon of the open file ("Item3" -> "Item3icon(Clone)") loses its highlight and
    // takes taps again.
    void unselectIcon(const std::string& key);
};
