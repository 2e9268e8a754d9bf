/*
 * Sets up the scene for the presentation tests and reads back what they check. The constructor
 * registers a factory for each stage number, and the factories run only when a stage is created,
 * so traits, startRow and onStartStg have to be set before enterWith. The other methods look into
 * the live scene on each call and keep no copies.
 */
#include "PresentationTestWorld.h"

#include <fstream>

#include "platform/ui/Sprite.h"

// A line matches only if the prefix stands at its start; an empty prefix returns the whole
// journal.
std::vector<std::string> PresentationStage::lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : journal)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

PresentationWorld::PresentationWorld() {
    w.provide<platform::Device>(&device);
    // The factory captures this world and copies the hooks at creation, so later changes to them
    // don't reach a stage that already exists.
    for (int n = StageFactory::kFirstStage; n <= StageFactory::kLastStage; ++n)
        stages.add(n, [this](platform::SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<PresentationStage>();
            s->traits = traits;
            s->startRow = startRow;
            s->onStartStg = onStartStg;
            ++stagesAdded;
            return s;
        });
}

void PresentationWorld::enterWith(const std::string& common, const std::string& think, int stage) {
    w.resources().addText("CSV/common", common);
    w.resources().addText("CSV/think", think);
    setTables(stage, stageTable({}));
    enter(stage);
}

void PresentationWorld::addClips(std::initializer_list<const char*> clips) {
    // Opening the temporary stream creates the empty file. The folder must exist, since a failed
    // open goes unreported.
    for (const char* c : clips)
        std::ofstream(assets.root / "Resources" / "Audio" / (std::string(c) + ".wav"));
}

// Null until the scene holds a "SceneManager" with this kind of stage.
PresentationStage* PresentationWorld::st() const {
    platform::SceneObject* sm = w.find("SceneManager");
    return sm ? sm->getComponent<PresentationStage>() : nullptr;
}

namespace {
// An unset layer gives an empty list, and destroyed children are skipped.
std::vector<std::string> liveChildren(const platform::ObjRef& layer) {
    std::vector<std::string> out;
    if (!layer) return out;
    for (const platform::SceneObject* c : layer->children())
        if (!c->isDestroyed()) out.push_back(c->name());
    return out;
}

platform::Sprite* gaugeSprite(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}
}  // namespace

std::vector<std::string> PresentationWorld::bottomObjects() const {
    return liveChildren(gm()->goBottomObj);
}
std::vector<std::string> PresentationWorld::middleObjects() const {
    return liveChildren(gm()->goMiddleObj);
}

std::vector<std::string> PresentationWorld::portraits() const {
    std::vector<std::string> out;
    for (const std::string& n : bottomObjects())
        if (n.rfind("Chara", 0) == 0) out.push_back(n);
    return out;
}

platform::Sprite* PresentationWorld::charaSprite(const std::string& path) const {
    PresentationStage* s = st();
    platform::SceneObject* part = s && s->goChara ? s->goChara->find(path) : nullptr;
    return part ? part->getComponent<platform::Sprite>() : nullptr;
}

// Valid only while the scene's gauges exist, as the sprite is used without a null check.
float PresentationWorld::gauge() const {
    return gaugeSprite(gm()->goPowerGauge)->fillAmount();
}
float PresentationWorld::hiddenGauge() const {
    return gaugeSprite(gm()->goPowerGaugeHide)->fillAmount();
}

// Changes only the fill amounts; the stored "Power" stays as it was.
void PresentationWorld::setGauges(float shown, float hidden) {
    gaugeSprite(gm()->goPowerGauge)->setFillAmount(shown);
    gaugeSprite(gm()->goPowerGaugeHide)->setFillAmount(hidden);
}
