#include "platform/backend/sdl/LookBook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/Log.h"

namespace platform::sdl {

namespace {

using nlohmann::json;

// Both directions of the name look-up scan this table. The count must move with the rows: a short
// list would be padded with {Button, ""}, and an empty word would then read as a button.
constexpr std::array<std::pair<LookKind, std::string_view>, 11> kKinds{{
    {LookKind::Button, "button"},
    {LookKind::Background, "background"},
    {LookKind::Object, "object"},
    {LookKind::Part, "part"},
    {LookKind::Icon, "icon"},
    {LookKind::Zoom, "zoom"},
    {LookKind::Panel, "panel"},
    {LookKind::Page, "page"},
    {LookKind::Picture, "picture"},
    {LookKind::Frame, "frame"},
    {LookKind::Plain, "plain"},
}};

// A key outside this list refuses the whole look, so a misspelt key is reported instead of quietly
// ignored. A key newly read in readLook has to be added here as well.
constexpr std::array<std::string_view, 7> kLookKeys{"kind",   "fill",   "edge",   "text",
                                                    "border", "shapes", "caption"};
constexpr std::array<std::string_view, 4> kShapeKeys{"shape", "box", "fill", "caption"};
constexpr unsigned char kClear = 0;

template <size_t N>
bool known(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A reason a value is refused, or nothing.
using Fault = std::optional<std::string>;

// `out` is written after every channel has passed, so a refused colour leaves it as it was. Three
// numbers keep the alpha at 255: [10, 20, 30] gives 10, 20, 30, 255.
Fault readColor(const json& v, std::string_view what, Color32& out) {
    const std::string bad =
        std::string(what) + " must be [r, g, b] or [r, g, b, a] of whole numbers 0..255";
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return bad;
    std::array<unsigned char, 4> c{0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); ++i) {
        const json& n = v[i];
        // Whole numbers from 0 up only: the parser keeps negative and fractional ones apart.
        if (!n.is_number_unsigned() || n.get<uint64_t>() > 255) return bad;
        c[i] = static_cast<unsigned char>(n.get<uint64_t>());
    }
    out = {c[0], c[1], c[2], c[3]};
    return std::nullopt;
}

Fault readText(const json& v, std::string_view what, std::string& out) {
    if (!v.is_string()) return std::string(what) + " must be a string";
    out = v.get_ref<const std::string&>();
    return std::nullopt;
}

// Fills `out` as it goes, so the caller must discard it on a fault. `index` counts from 0 and
// appears in every message.
Fault readShape(const json& v, size_t index, LookShape& out) {
    const std::string at = "shape " + std::to_string(index) + ": ";
    if (!v.is_object()) return at + "must be an object";
    for (const auto& [key, value] : v.items())
        if (!known(kShapeKeys, key)) return at + "unknown key \"" + key + "\"";
    const auto form = v.find("shape");
    if (form == v.end() || !form->is_string())
        return at + "\"shape\" must be \"rect\", \"ellipse\" or \"outline\"";
    const std::string& f = form->get_ref<const std::string&>();
    if (f == "rect")
        out.form = LookShape::Form::Rect;
    else if (f == "ellipse")
        out.form = LookShape::Form::Ellipse;
    else if (f == "outline")
        out.form = LookShape::Form::Outline;
    else
        return at + "\"shape\" must be \"rect\", \"ellipse\" or \"outline\", not \"" + f + "\"";
    const auto box = v.find("box");
    const std::string badBox =
        at + "\"box\" must be [x0, y0, x1, y1] within 0..1, x0 < x1, y0 < y1";
    if (box == v.end() || !box->is_array() || box->size() != 4) return badBox;
    std::array<float, 4> b{};
    for (size_t i = 0; i < 4; ++i) {
        if (!(*box)[i].is_number()) return badBox;
        const double x = (*box)[i].get<double>();
        if (!std::isfinite(x) || x < 0.0 || x > 1.0) return badBox;
        b[i] = static_cast<float>(x);
    }
    // Compared after narrowing to float, so a box from 0.5 to 0.5000000001 is refused: both ends
    // round to the same float and the shape would have no width.
    if (!(b[0] < b[2]) || !(b[1] < b[3])) return badBox;
    out.x0 = b[0], out.y0 = b[1], out.x1 = b[2], out.y1 = b[3];
    // Without a fill the colour stays as the caller set it, which is the look's edge colour.
    if (const auto fill = v.find("fill"); fill != v.end())
        if (Fault e = readColor(*fill, "\"fill\"", out.color)) return at + *e;
    if (const auto caption = v.find("caption"); caption != v.end())
        if (Fault e = readText(*caption, "\"caption\"", out.caption)) return at + *e;
    return std::nullopt;
}

// `f` must lie in 0..1 for the result to fit a byte. At 0.6 the default fill 112, 128, 150 becomes
// 67, 77, 90.
unsigned char shade(unsigned char v, float f) {
    return static_cast<unsigned char>(std::lround(static_cast<float>(v) * f));
}

// The order matters: the kind decides the default fill and border, the fill decides the edge and
// text, and the shapes come last because they inherit the finished edge. `out` must be a fresh
// Look, since shapes are appended to it.
Fault readLook(const json& v, Look& out) {
    if (!v.is_object()) return std::string("a look must be an object");
    for (const auto& [key, value] : v.items())
        if (!known(kLookKeys, key)) return "unknown key \"" + key + "\"";
    const auto kind = v.find("kind");
    if (kind == v.end()) return std::string("no \"kind\"");
    if (!kind->is_string()) return std::string("\"kind\" must be a string");
    if (!lookKindFromName(kind->get_ref<const std::string&>(), out.kind))
        return "unknown kind \"" + kind->get_ref<const std::string&>() + "\"";

    if (const auto caption = v.find("caption"); caption != v.end())
        if (Fault e = readText(*caption, "\"caption\"", out.caption)) return e;
    // A portrait part is only its shapes unless it asks for a fill.
    out.fill = out.kind == LookKind::Part ? Color32{0, 0, 0, kClear} : LookBook::kDefaultFill;
    if (const auto fill = v.find("fill"); fill != v.end())
        if (Fault e = readColor(*fill, "\"fill\"", out.fill)) return e;
    // A part with a clear fill has no visible colour to derive from, and shading its black would
    // give a black edge, so the default fill stands in. This also covers a part whose file spells
    // out a fill with alpha 0.
    const Color32 base =
        out.kind == LookKind::Part && out.fill.a == kClear ? LookBook::kDefaultFill : out.fill;
    // The default edge is opaque even when the fill is translucent.
    out.edge = {shade(base.r, LookBook::kEdgeShade), shade(base.g, LookBook::kEdgeShade),
                shade(base.b, LookBook::kEdgeShade), 255};
    if (const auto edge = v.find("edge"); edge != v.end())
        if (Fault e = readColor(*edge, "\"edge\"", out.edge)) return e;
    out.text = readableOn(base);
    if (const auto text = v.find("text"); text != v.end()) {
        if (Fault e = readColor(*text, "\"text\"", out.text)) return e;
        out.ownText = true;
    }
    // Other kinds get 0 here, yet a border given in the file is stored whatever the kind.
    out.border = out.kind == LookKind::Frame ? LookBook::kDefaultBorder : 0.0f;
    if (const auto border = v.find("border"); border != v.end()) {
        if (!border->is_number()) return std::string("\"border\" must be a number above 0");
        const double b = border->get<double>();
        if (!std::isfinite(b) || b <= 0.0 || b > 1e6)
            return std::string("\"border\" must be a number above 0");
        out.border = static_cast<float>(b);
    }
    if (const auto shapes = v.find("shapes"); shapes != v.end()) {
        if (!shapes->is_array()) return std::string("\"shapes\" must be an array");
        if (shapes->size() > LookBook::kMaxShapes)
            return "\"shapes\" holds " + std::to_string(shapes->size()) + ", at most " +
                   std::to_string(LookBook::kMaxShapes);
        for (size_t i = 0; i < shapes->size(); ++i) {
            LookShape s;
            // Has to be set before readShape, which overwrites it when the shape brings its own
            // fill.
            s.color = out.edge;  // a shape without a colour of its own
            if (Fault e = readShape((*shapes)[i], i, s)) return e;
            out.shapes.push_back(std::move(s));
        }
    }
    return std::nullopt;
}

// Relative luminance, 0 for black to 1 for white, since the three weights add up to 1. Alpha plays
// no part.
double luminance(Color32 c) {
    auto linear = [](unsigned char v) {
        const double x = static_cast<double>(v) / 255.0;
        constexpr double kKnee = 0.04045, kToe = 12.92, kOffset = 0.055, kGamma = 2.4;
        // Undoes the sRGB curve, which is a straight line near black: channel values up to 10 take
        // the first branch (10 / 255 is about 0.039), 11 and above the power.
        return x <= kKnee ? x / kToe : std::pow((x + kOffset) / (1.0 + kOffset), kGamma);
    };
    constexpr double kR = 0.2126, kG = 0.7152, kB = 0.0722;
    return kR * linear(c.r) + kG * linear(c.g) + kB * linear(c.b);
}

}  // namespace

std::string_view lookKindName(LookKind kind) {
    for (const auto& [k, name] : kKinds)
        if (k == kind) return name;
    // Reached by a value outside the enum, as the table has a row for each kind.
    return "plain";
}

// The match is exact, so "Button" with a capital is unknown. `kind` is left untouched on false.
bool lookKindFromName(std::string_view name, LookKind& kind) {
    for (const auto& [k, word] : kKinds)
        if (word == name) {
            kind = k;
            return true;
        }
    return false;
}

double contrastRatio(Color32 a, Color32 b) {
    const double la = luminance(a), lb = luminance(b);
    constexpr double kFlare = 0.05;
    // The lighter colour goes on top, so the order of the arguments does not matter. The added
    // 0.05 keeps the divisor above zero for black and makes black against white 1.05 / 0.05 = 21.
    return (std::max(la, lb) + kFlare) / (std::min(la, lb) + kFlare);
}

// A tie goes to black. The default fill has a luminance of about 0.21, which gives 5.2 against
// black and 4.0 against white, so its text is black.
Color32 readableOn(Color32 background) {
    constexpr Color32 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
    return contrastRatio(background, kBlack) >= contrastRatio(background, kWhite) ? kBlack : kWhite;
}

// The tint's own alpha is not read; `alpha` has to carry it.
Color32 tinted(Color32 color, Color32 tint, float alpha) {
    auto mul = [](unsigned char x, unsigned char y) {
        // Adding 127 rounds to the nearest value instead of down: 112 * 200 / 255 is 87.8 and
        // gives 88. A tint channel of 255 leaves the colour unchanged.
        return static_cast<unsigned char>((static_cast<unsigned>(x) * y + 127) / 255);
    };
    const float a =
        std::clamp(static_cast<float>(color.a) * std::clamp(alpha, 0.0f, 1.0f), 0.0f, 255.0f);
    return {mul(color.r, tint.r), mul(color.g, tint.g), mul(color.b, tint.b),
            static_cast<unsigned char>(std::lround(a))};
}

void LookBook::error(std::string line) {
    // Logged first, because the next line moves the text away.
    if (log_) log_->error(line);
    errors_.push_back(std::move(line));
}

bool LookBook::addFile(std::string_view fileName, std::string_view text) {
    const std::string file(fileName);
    // With exceptions off, broken text comes back as a discarded value, so it ends as a logged
    // error and not as a throw.
    const json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error("looks: " + file + ": not JSON; the file is skipped");
        return false;
    }
    if (!doc.is_object()) {
        error("looks: " + file + ": not an object of sprite name -> look; the file is skipped");
        return false;
    }
    bool ok = true;
    for (const auto& [name, value] : doc.items()) {
        const std::string at = "looks: " + file + ": sprite \"" + name + "\": ";
        if (name.empty()) {
            error("looks: " + file + ": a look for an empty sprite name; skipped");
            ok = false;
            continue;
        }
        Look look;
        // Checked before the name is looked up, so a bad look does not claim its name and a later
        // file can still supply a good one.
        if (Fault e = readLook(value, look)) {
            error(at + *e + "; drawn as a plain rectangle");
            ok = false;
            continue;
        }
        if (const auto first = fileOf_.find(name); first != fileOf_.end()) {
            error(at + "already given in " + first->second + "; the first look is kept");
            ok = false;
            continue;
        }
        fileOf_.emplace(name, file);
        looks_.emplace(name, std::move(look));
    }
    return ok;
}

LookBook LookBook::load(const std::filesystem::path& folder) {
    LookBook book;
    book.read(folder);
    return book;
}

LookBook LookBook::load(const std::filesystem::path& folder, Log& log) {
    LookBook book(log);
    book.read(folder);
    return book;
}

void LookBook::read(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        // A game without looks yet still plays: every sprite without a picture is the fallback.
        const std::string line = "looks: no folder " + folder.string() +
                                 "; sprites without a picture draw as plain rectangles";
        // Does not go through error(), so that the log gets a warning; the line still counts in
        // errors().
        if (log_) log_->warning(line);
        errors_.push_back(line);
        return;
    }
    std::vector<std::filesystem::path> files;
    // The error_code forms end the loop on a listing failure instead of throwing, and the files
    // found up to then are still read.
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, so one entry that cannot be examined is passed over without ending
        // the listing.
        std::error_code fileEc;
        if (it->path().extension() == ".json" && it->is_regular_file(fileEc))
            files.push_back(it->path());
    }
    if (ec) error("looks: cannot list " + folder.string() + ": " + ec.message());
    // Directory order is unspecified and the first look for a name wins, so sorting makes the
    // winner the same on every machine: a.json beats b.json.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            error("looks: " + file.filename().string() + ": cannot be read; the file is skipped");
            continue;
        }
        std::ostringstream text;
        // An empty file leaves `text` empty, which addFile then reports as not JSON.
        text << in.rdbuf();
        addFile(file.filename().string(), text.str());
    }
}

// The pointer refers into the map. Adding further files does not move existing entries, but it
// must not outlive the book.
const Look* LookBook::find(std::string_view spriteName) const {
    const auto it = looks_.find(spriteName);
    return it == looks_.end() ? nullptr : &it->second;
}

// Comes out sorted, in the map's key order.
std::vector<std::string> LookBook::names() const {
    std::vector<std::string> out;
    out.reserve(looks_.size());
    for (const auto& [name, look] : looks_) out.push_back(name);
    return out;
}

}  // namespace platform::sdl
