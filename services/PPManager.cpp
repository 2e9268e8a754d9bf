/*
 * Reads and writes the game's progress in a key-value store and keeps the cleared and challenged
 * stage numbers in memory as well. Setters write to store() and then call saveNow, which saves at
 * once or, while a Batch is open, leaves one save to the end of the outermost Batch. Getters
 * either test that a key exists or read a value through readAs, where an absent key and a value of
 * the wrong kind both give 0.
 */
#include "services/PPManager.h"

#include <cmath>
#include <string>
#include <variant>

#include "platform/core/World.h"
#include "platform/store/MemoryStore.h"

platform::Ref<PPManager> PPManager::PPManagerInstance;

namespace {
constexpr std::string_view kClearStgNum = "ClearStgNum";
constexpr std::string_view kChallengeStgNum = "ChallengeStgNum";

std::string key(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}
std::string key(std::string_view prefix, std::string_view s) {
    return std::string(prefix) + std::string(s);
}

const char* kindName(const platform::PrefValue& v) {
    if (std::holds_alternative<int>(v)) return "an integer";
    if (std::holds_alternative<float>(v)) return "a float";
    return "a string";
}

// The store is outside input: a value of another kind reads as the default, as an absent key
// does, but not in silence.
template <typename T>
T readAs(const platform::PreferenceStore& store, platform::Log& log, std::string_view k,
         const char* kind) {
    // The kind must match exactly: an integer 1 stored where a float is read is logged and comes
    // back as 0, not as 1.0.
    const platform::PrefValue* v = store.find(k);
    if (!v) return T{};
    if (const T* t = std::get_if<T>(v)) return *t;
    log.error("PPManager: stored " + std::string(k) + " is " + kindName(*v) + ", not " + kind +
              "; read as 0");
    return T{};
}
}  // namespace

platform::PreferenceStore& PPManager::store() {
    // The provided store is looked up on each call and wins over the fallback. The fallback is
    // created once, so the error is logged once and its values last between calls.
    if (auto* s = world().service<platform::PreferenceStore>()) return *s;
    if (!fallback_) {
        world().log().error(
            "PPManager: no preference store provided; progress lives in memory only");
        fallback_ = std::make_unique<platform::MemoryStore>();
    }
    return *fallback_;
}

void PPManager::awake() {
    if (instance()) {
        world().destroy(&gameObject());
        return;
    }
    world().dontDestroyOnLoad(&gameObject());
    PPManagerInstance = this;
    getPP(kClearStgNum);
    getPP(kChallengeStgNum);
}

void PPManager::saveNow() {
    if (batchDepth_ > 0) {
        savePending_ = true;
        return;
    }
    store().save();
}

// A null manager, or one destroyed during the batch, reads as null through the handle, and the
// batch then does nothing.
PPManager::Batch::Batch(PPManager* pp) : pp_(pp) {
    if (PPManager* p = pp_.get()) ++p->batchDepth_;
}

PPManager::Batch::~Batch() {
    PPManager* p = pp_.get();
    // The decrement has to happen even when nothing was written, so it comes before the
    // savePending_ test. With two nested batches the depth goes 1, 2, 1, 0, and three setters
    // called inside lead to a single save at 0.
    if (!p || --p->batchDepth_ > 0 || !p->savePending_) return;
    p->savePending_ = false;
    p->store().save();
}

int PPManager::readInt(std::string_view k) {
    return readAs<int>(store(), world().log(), k, "an integer");
}

// The clamp corrects the returned number, not the store: -3 reads as 0 and a number above
// kMaxStage as kMaxStage, with an error logged at each such read.
int PPManager::readCounter(std::string_view k) {
    const int v = readInt(k);
    if (v < 0 || v > kMaxStage) {
        world().log().error("PPManager: stored " + std::string(k) + " " + std::to_string(v) +
                            " is outside 0.." + std::to_string(kMaxStage) + "; clamped");
        return v < 0 ? 0 : kMaxStage;
    }
    return v;
}

void PPManager::getPP(std::string_view name) {
    if (name == kClearStgNum)
        iClearStgNum = readCounter(name);
    else if (name == kChallengeStgNum)
        iChallengeStgNum = readCounter(name);
}

void PPManager::setPP(std::string_view name, int value) {
    store().setInt(name, value);
    saveNow();
    if (name == kClearStgNum)
        iClearStgNum = value;
    else if (name == kChallengeStgNum)
        iChallengeStgNum = value;
}

int PPManager::getPPFirstStart(std::string_view k) {
    return readInt(k);
}
void PPManager::setPPFirstStart() {
    store().setInt("Start", 1);
    saveNow();
}

int PPManager::getPPThinkStatus() {
    return readInt("Step");
}
void PPManager::setPPThinkStatus(int n) {
    store().setInt("Step", n);
    saveNow();
}

// The number is part of the key as well as the value: n = 3 stores 3 under "PlaceButton3". The
// getter tests only that the key exists, so n = 0 counts as set too. The FirstPlace and
// SecondPlace pairs work the same way.
void PPManager::setPPPlaceButton(int n) {
    store().setInt(key("PlaceButton", n), n);
    saveNow();
}
bool PPManager::getPPPlaceButton(int n) {
    return store().hasKey(key("PlaceButton", n));
}

void PPManager::setPPFirstPlace(int n) {
    store().setInt(key("FirstPlace", n), n);
    saveNow();
}
bool PPManager::getPPFirstPlace(int n) {
    return store().hasKey(key("FirstPlace", n));
}

void PPManager::setPPSecondPlace(int n) {
    store().setInt(key("SecondPlace", n), n);
    saveNow();
}
bool PPManager::getPPSecondPlace(int n) {
    return store().hasKey(key("SecondPlace", n));
}

int PPManager::getPPHaveItem(std::string_view s) {
    return readInt(key("Item", s));
}
void PPManager::setPPHaveItem(std::string_view s, int v) {
    store().setInt(key("Item", s), v);
    saveNow();
}

int PPManager::getPPHaveChara(std::string_view s) {
    return readInt(key("Chara", s));
}
void PPManager::setPPHaveChara(std::string_view s, int v) {
    store().setInt(key("Chara", s), v);
    saveNow();
}

// Place and number are joined without a separator: place "A" and n = 2 give "ThinkA2", the whole
// key getPPThinkCheck expects.
void PPManager::setPPThinkCheck(std::string_view place, int n) {
    store().setInt(key("Think", place) + std::to_string(n), n);
    saveNow();
}
bool PPManager::getPPThinkCheck(std::string_view k) {
    return store().hasKey(k);
}

void PPManager::setPPTalk(int row) {
    store().setInt(key("Talk", row), row);
    saveNow();
}
int PPManager::getPPTalk(std::string_view k) {
    return readInt(k);
}
void PPManager::setPPTalkDelete(int row) {
    deletePP(key("Talk", row));
}

// The flag is stored as a string, so it has to be tested with hasKey; readInt would log a wrong
// kind and return 0.
void PPManager::setPPTalkedFlg(std::string_view k) {
    store().setString(k, "1");
    saveNow();
}
bool PPManager::getPPTalkedFlg(std::string_view k) {
    return store().hasKey(k);
}

void PPManager::setPPPower(float f) {
    store().setFloat("Power", f);
    saveNow();
}
float PPManager::getPPPower() {
    const float f = readAs<float>(store(), world().log(), "Power", "a float");
    // NaN needs its own test because it compares false with both bounds. -0.2 and NaN return 0,
    // and 1.4 returns 1.
    if (std::isnan(f) || f < 0.0f || f > 1.0f) {
        world().log().error("PPManager: stored Power " + std::to_string(f) +
                            " is outside 0..1; clamped");
        return std::isnan(f) || f < 0.0f ? 0.0f : 1.0f;
    }
    return f;
}

void PPManager::setPPBg(int n) {
    store().setInt("Bg", n);
    saveNow();
}
int PPManager::getPPBg(std::string_view k) {
    return readInt(k);
}

void PPManager::setPPUseItem(int n) {
    store().setInt(key("UseItem", n), n);
    saveNow();
}
// Takes the whole key, such as "UseItem4" written by setPPUseItem(4), not the number;
// getPPUseChara and getPPEventStatus do likewise.
bool PPManager::getPPUseItem(std::string_view k) {
    return store().hasKey(k);
}

void PPManager::setPPUseChara(int n) {
    store().setInt(key("UseChara", n), n);
    saveNow();
}
bool PPManager::getPPUseChara(std::string_view k) {
    return store().hasKey(k);
}

void PPManager::setPPEventStatus(int n) {
    store().setInt(key("Event", n), n);
    saveNow();
}
bool PPManager::getPPEventStatus(std::string_view k) {
    return store().hasKey(k);
}

void PPManager::deletePP(std::string_view k) {
    store().deleteKey(k);
    saveNow();
}

void PPManager::deleteAllPP() {
    store().deleteAll();
    saveNow();
}
