#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Log;
}

namespace platform::sdl {

// What a sprite stands for when it has no picture; the renderer draws each kind its own way.
enum class LookKind {
    Button,
    Background,
    Object,
    Part,
    Icon,
    Zoom,
    Panel,
    Page,
    Picture,
    Frame,
    Plain
};

// One shape of a look, in fractions of the sprite from its top left (0..1, x0 < x1, y0 < y1).
struct LookShape {
    enum class Form { Rect, Ellipse, Outline } form = Form::Rect;
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    Color32 color;
    std::string caption;
};

// A sprite's stand-in look, with every colour filled in (the reader supplies defaults by kind).
struct Look {
    LookKind kind = LookKind::Plain;
    std::string caption;
    Color32 fill, edge, text;
    float border = 0;  // canvas units, for a frame
    std::vector<LookShape> shapes;
    // The data named its text colour; otherwise the renderer picks black or white against the
    // fill as the scene tints it.
    bool ownText = false;
};

// The looks of the game's sprites: every *.json in a folder, read in name order, each file one
// object of sprite name -> look. Files are outside input: a bad look is logged with its file and
// sprite and left out (the sprite draws as the plain fallback), a file that is not JSON is left
// out whole, and a name already given keeps its first look.
class LookBook {
  public:
    static constexpr size_t kMaxShapes = 64;
    static constexpr float kDefaultBorder = 8.0f;
    static constexpr Color32 kDefaultFill{112, 128, 150, 255};  // a mid grey-blue
    static constexpr float kEdgeShade = 0.6f;                   // the default edge: fill darkened

    LookBook() = default;
    // Errors go to `log` as well as to errors().
    explicit LookBook(Log& log) : log_(&log) {}

    // Reads every *.json in `folder` (a missing folder is an empty book, logged once).
    static LookBook load(const std::filesystem::path& folder);
    static LookBook load(const std::filesystem::path& folder, Log& log);
    // Adds one file's text (tests); returns false and logs on a bad file. A file whose looks
    // are partly bad still adds the good ones and returns false.
    bool addFile(std::string_view fileName, std::string_view json);

    const Look* find(std::string_view spriteName) const;  // nullptr when it has none
    std::vector<std::string> names() const;
    size_t size() const { return looks_.size(); }
    // Every problem met so far, one line each, naming the file and the sprite.
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    void read(const std::filesystem::path& folder);
    void error(std::string line);

    std::map<std::string, Look, std::less<>> looks_;
    std::map<std::string, std::string, std::less<>> fileOf_;  // where each name was given
    std::vector<std::string> errors_;
    Log* log_ = nullptr;
};

// The kind's word in the files ("button"), and back; false for an unknown word.
std::string_view lookKindName(LookKind kind);
bool lookKindFromName(std::string_view name, LookKind& kind);

// WCAG contrast ratio of two opaque colours (1..21).
double contrastRatio(Color32 a, Color32 b);
// Black or white, whichever reads better on `background`.
Color32 readableOn(Color32 background);
// A look colour under the scene's tint: channels multiplied by the tint's, alpha times `alpha`
// (the widget's own, which holds its colour's alpha and its parents' fades).
Color32 tinted(Color32 color, Color32 tint, float alpha = 1.0f);

}  // namespace platform::sdl
