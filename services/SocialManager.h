#pragma once

#include <optional>
#include <string>

#include "platform/core/Object.h"

// Where the outbound links lead when nothing else says. The app may provide its own
// (world.provide<SocialLinks>(&links)); a link that scene data sets wins over the store,
// Twitter and LINE pages here.
struct SocialLinks {
    // The store's page of the maker, listing the maker's games. "Mail" opens it too until the
    // app provides the maker's own contact page.
    static constexpr const char* kMakerStorePage =
        "https://play.google.com/store/apps/developer?id=Zelvo";

    std::string contactPage = kMakerStorePage;    // the key "Mail"
    std::string gameCatalogue = kMakerStorePage;  // the key "ZelvoGame"
    std::string storePage;  // the game's store page, when scene data leaves Android_StoreUrl empty
    std::string twitterPage;  // likewise Android_TwitterUrl
    std::string linePage;     // likewise Android_LineUrl
};

// Opens pages outside the game in the browser: the store page (also as the review request at
// the end of the story), the game's two social pages, the maker's contact page and the maker's
// catalogue of games. Reached only by buttons (OpenSns with a key, EndingReview).
class SocialManager : public platform::Component {
  public:
    // The one instance. A handle, so the instance of a world that is gone reads empty.
    static platform::Ref<SocialManager> SocialManagerInstance;
    static SocialManager* instance() { return SocialManagerInstance.get(); }

    std::string Android_StoreUrl;
    std::string Android_TwitterUrl;
    std::string Android_LineUrl;
    std::string iOS_StoreUrl;
    std::string iOS_TwitterUrl;
    std::string iOS_LineUrl;
    std::string StoreUrl;
    std::string TwitterUrl;
    std::string LineUrl;
    platform::ObjRef goReviewAfter;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;

    // Button form: the key is the first argument (none: as a missing key).
    void OpenSns(const platform::Args& strArr);
    // "Twitter", "Line", "Store", "Mail", "ZelvoGame"; "Help" and any other key open nothing.
    void OpenSns(const std::optional<std::string>& strSNS);
    void EndingReview();

    const SocialLinks& links() const { return links_; }

  private:
    void openUrl(const std::string& url);

    SocialLinks links_;
};
