/*
 * Checks that JSON text becomes looks found by sprite name, and checks the two colour functions
 * that go with them. Most parsing tests hand text straight to addFile, while two build a folder on
 * disk and go through load, which also settles which files count and in what order. Failures are
 * followed along three paths: the return value, the lines in the Log given to the book, and the
 * book's own errors list. A bad look costs only itself, whereas text that does not parse as an
 * object costs the whole file. The contrast and tint tests need no book and run from tables of
 * worked values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/sdl/LookBook.h"
#include "platform/core/Log.h"

using platform::Color32;
using platform::Log;
using platform::sdl::contrastRatio;
using platform::sdl::Look;
using platform::sdl::LookBook;
using platform::sdl::LookKind;
using platform::sdl::LookShape;
using platform::sdl::tinted;

namespace {

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

// Owns a fresh folder for one test and deletes it with everything in it at scope end, also when an
// ASSERT returns early. A copy would share the path, and the first one destroyed would remove the
// folder under the other.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "gentou-looks-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the writable buffer of a named
        // string, not a literal. The result is a folder no other run shares.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a later load reads it. Binary mode keeps the bytes exactly as given.
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

}  // namespace

TEST(LookBook, ReadsEveryKeyOfAGoodFile) {
    Log log;
    LookBook book(log);
    ASSERT_TRUE(book.addFile("ui.json", R"({
      "Button_Move": {"kind": "button", "caption": "移動"},
      "Bg01": {"kind": "background", "caption": "教室", "fill": [196, 206, 190]},
      "face": {"kind": "part", "shapes": [
          {"shape": "ellipse", "box": [0.1, 0.05, 0.9, 0.95], "fill": [250, 224, 204]},
          {"shape": "outline", "box": [0, 0, 1, 1], "fill": [10, 20, 30, 40], "caption": "口"}]},
      "help1": {"kind": "page", "caption": "一\n二", "fill": [250, 246, 236], "text": [40, 30, 30]},
      "SearchFrame": {"kind": "frame", "edge": [255, 220, 120], "border": 16.5}
    })"))
        << joined(book.errors());
    EXPECT_EQ(log.errorCount(), 0);
    // Names come back sorted by byte value, not in file order: Button_Move is written first but
    // follows Bg01, and capitals precede lower case, so SearchFrame comes before face.
    EXPECT_EQ(book.names(),
              (std::vector<std::string>{"Bg01", "Button_Move", "SearchFrame", "face", "help1"}));

    const Look* button = book.find("Button_Move");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->kind, LookKind::Button);
    EXPECT_EQ(button->caption, "移動");
    EXPECT_EQ(button->fill, LookBook::kDefaultFill);

    const Look* bg = book.find("Bg01");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->fill, (Color32{196, 206, 190, 255})) << "three channels are opaque";

    const Look* face = book.find("face");
    ASSERT_TRUE(face);
    ASSERT_EQ(face->shapes.size(), 2u);
    const LookShape& eye = face->shapes[0];
    EXPECT_EQ(eye.form, LookShape::Form::Ellipse);
    // A box is left, top, right, bottom as fractions of the picture, and shapes keep their order
    // in the array.
    EXPECT_FLOAT_EQ(eye.x0, 0.1f);
    EXPECT_FLOAT_EQ(eye.y0, 0.05f);
    EXPECT_FLOAT_EQ(eye.x1, 0.9f);
    EXPECT_FLOAT_EQ(eye.y1, 0.95f);
    EXPECT_EQ(eye.color, (Color32{250, 224, 204, 255}));
    EXPECT_EQ(face->shapes[1].form, LookShape::Form::Outline);
    EXPECT_EQ(face->shapes[1].color, (Color32{10, 20, 30, 40}));
    EXPECT_EQ(face->shapes[1].caption, "口");

    const Look* page = book.find("help1");
    ASSERT_TRUE(page);
    // Inside the raw string \n is two characters, a JSON escape that the parser turns into the
    // real line break expected here.
    EXPECT_EQ(page->caption, "一\n二");
    EXPECT_EQ(page->text, (Color32{40, 30, 30, 255}));
    // Set because the file gave a text colour; a colour picked by the book leaves it false, as the
    // dark icon in the next test shows.
    EXPECT_TRUE(page->ownText);

    const Look* frame = book.find("SearchFrame");
    ASSERT_TRUE(frame);
    EXPECT_FLOAT_EQ(frame->border, 16.5f);
    EXPECT_EQ(frame->edge, (Color32{255, 220, 120, 255}));
    EXPECT_EQ(book.find("Bg02"), nullptr);
    EXPECT_EQ(book.find(""), nullptr);
}

TEST(LookBook, SuppliesColoursByKindWhenTheFileGivesNone) {
    LookBook book;
    ASSERT_TRUE(book.addFile("k.json", R"({
      "dark": {"kind": "icon", "fill": [20, 30, 60]},
      "light": {"kind": "icon", "fill": [240, 240, 200]},
      "part": {"kind": "part"},
      "tinted part": {"kind": "part", "fill": [200, 100, 50, 128]},
      "frame": {"kind": "frame"},
      "shape": {"kind": "picture", "edge": [1, 2, 3], "shapes": [{"shape": "rect", "box": [0, 0, 1, 1]}]}
    })"))
        << joined(book.errors());
    const Look* dark = book.find("dark");
    EXPECT_EQ(dark->text, kWhite) << "white reads better on a dark fill";
    EXPECT_FALSE(dark->ownText);
    // Each channel drops to three fifths: 20, 30, 60 become 12, 18, 36, while alpha stays at 255.
    EXPECT_EQ(dark->edge, (Color32{12, 18, 36, 255})) << "the fill darkened";
    EXPECT_EQ(book.find("light")->text, kBlack);
    EXPECT_EQ(book.find("part")->fill.a, 0) << "a part is only its shapes";
    // A given fill replaces the part's transparent default and keeps its fourth number, 128, as
    // alpha.
    EXPECT_EQ(book.find("tinted part")->fill, (Color32{200, 100, 50, 128}));
    EXPECT_GT(book.find("frame")->border, 0.0f) << "a frame always has a band";
    EXPECT_EQ(book.find("shape")->shapes[0].color, (Color32{1, 2, 3, 255}))
        << "a shape without a colour takes the look's edge";
}

TEST(LookBook, ABadLookIsLoggedWithItsFileAndSpriteAndLeftOut) {
    struct Case {
        const char* look;
        const char* reason;  // part of the logged line
    };
    // Several cases sit just past a limit: two or five channels where three or four are allowed,
    // 256 and -2 around the range 0 to 255. A box with equal left and right edges (0.5 and 0.5) is
    // refused like an upside-down one, so both sides must have a positive length. Shape numbers in
    // the messages count from 0.
    const Case cases[] = {
        {R"({"caption": "x"})", "no \"kind\""},
        {R"({"kind": "buton"})", "unknown kind \"buton\""},
        {R"({"kind": 3})", "\"kind\" must be a string"},
        {R"({"kind": "icon", "colour": [1, 2, 3]})", "unknown key \"colour\""},
        {R"({"kind": "icon", "caption": 5})", "\"caption\" must be a string"},
        {R"({"kind": "icon", "fill": [1, 2]})", "\"fill\" must be"},
        {R"({"kind": "icon", "fill": [1, 2, 3, 4, 5]})", "\"fill\" must be"},
        {R"({"kind": "icon", "fill": [1, 2, 256]})", "\"fill\" must be"},
        {R"({"kind": "icon", "fill": [1, -2, 3]})", "\"fill\" must be"},
        {R"({"kind": "icon", "fill": [1, 2.5, 3]})", "\"fill\" must be"},
        {R"({"kind": "icon", "edge": "red"})", "\"edge\" must be"},
        {R"({"kind": "icon", "text": [0, 0, null]})", "\"text\" must be"},
        {R"({"kind": "frame", "border": 0})", "\"border\" must be a number above 0"},
        {R"({"kind": "frame", "border": -4})", "\"border\" must be a number above 0"},
        {R"({"kind": "frame", "border": "8"})", "\"border\" must be a number above 0"},
        {R"({"kind": "picture", "shapes": {}})", "\"shapes\" must be an array"},
        {R"({"kind": "picture", "shapes": [3]})", "shape 0: must be an object"},
        {R"({"kind": "picture", "shapes": [{"box": [0, 0, 1, 1]}]})", "shape 0: \"shape\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "star", "box": [0, 0, 1, 1]}]})",
         "not \"star\""},
        {R"({"kind": "picture", "shapes": [{"shape": "rect"}]})", "shape 0: \"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0, 1]}]})", "\"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0, 1.5, 1]}]})",
         "\"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0.5, 0, 0.5, 1]}]})",
         "\"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0.8, 1, 0.2]}]})",
         "\"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, "0", 1, 1]}]})",
         "\"box\" must"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0, 1, 1]},
             {"shape": "rect", "box": [0, 0, 1, 1], "size": 3}]})",
         "shape 1: unknown key \"size\""},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0, 1, 1], "fill": 7}]})",
         "shape 0: \"fill\" must be"},
        {R"({"kind": "picture", "shapes": [{"shape": "rect", "box": [0, 0, 1, 1], "caption": []}]})",
         "shape 0: \"caption\" must be a string"},
        {R"("button")", "a look must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        Log log;
        LookBook book(log);
        // The case is spliced in as the value of "Odd" beside a valid look. False therefore means
        // that something in the file was refused, not that nothing was loaded.
        EXPECT_FALSE(book.addFile(
            "bad.json", std::string(R"({"good": {"kind": "plain"}, "Odd": )") + c.look + "}"));
        EXPECT_EQ(book.find("Odd"), nullptr) << "the bad look is left out";
        EXPECT_NE(book.find("good"), nullptr) << "the rest of the file still counts";
        // Must be an ASSERT, because back() on an empty list is undefined.
        ASSERT_EQ(log.errorCount(), 1);
        const std::string& line = log.lines().back().text;
        EXPECT_NE(line.find("bad.json"), std::string::npos) << line;
        EXPECT_NE(line.find("\"Odd\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(book.errors().size(), 1u);
    }
}

TEST(LookBook, TooManyShapesAreRefused) {
    std::string shapes;
    // The <= makes one shape more than the limit.
    for (size_t i = 0; i <= LookBook::kMaxShapes; ++i)
        shapes += std::string(i ? "," : "") + R"({"shape": "rect", "box": [0, 0, 1, 1]})";
    LookBook book;
    EXPECT_FALSE(
        book.addFile("many.json", R"({"many": {"kind": "picture", "shapes": [)" + shapes + "]}}"));
    EXPECT_EQ(book.find("many"), nullptr);
    // Only the commas between shapes are directly followed by a brace, so this cuts the last shape
    // and leaves exactly kMaxShapes. The same book then accepts it: an earlier refusal does not
    // spoil the result of a later file.
    shapes.erase(shapes.rfind(",{"));
    EXPECT_TRUE(
        book.addFile("most.json", R"({"most": {"kind": "picture", "shapes": [)" + shapes + "]}}"));
    EXPECT_EQ(book.find("most")->shapes.size(), LookBook::kMaxShapes);
}

TEST(LookBook, AFileThatIsNotAnObjectOfLooksIsSkippedWhole) {
    // The sixth text holds a valid look before a stray trailing comma, and even that look is
    // dropped. The last one has the byte 0xFF, which never occurs in UTF-8.
    for (const char* text :
         {"", "{", "not json", "[1, 2]", "\"Bg01\"", "{\"a\": {\"kind\": \"plain\"},}",
          "{\"a\": {\"kind\": \"pl\xff\"}}"}) {
        SCOPED_TRACE(text);
        Log log;
        LookBook book(log);
        EXPECT_FALSE(book.addFile("broken.json", text));
        EXPECT_EQ(book.size(), 0u);
        ASSERT_EQ(log.errorCount(), 1);
        EXPECT_NE(log.lines().back().text.find("broken.json"), std::string::npos);
    }
}

TEST(LookBook, ANameInTwoFilesKeepsItsFirstLook) {
    TempDir dir;
    // Written before a.json, so creation order and name order disagree and only sorting by name
    // lets a.json win.
    dir.write("b.json", R"({"Bg01": {"kind": "background", "caption": "二番目"}})");
    dir.write("a.json", R"({"Bg01": {"kind": "background", "caption": "一番目"},
                            "Button_Move": {"kind": "button"}})");
    dir.write("c.json", "{");
    dir.write("notes.txt", "not a look file");
    // Its name ends in .json, so the extension alone cannot decide what is read.
    std::filesystem::create_directory(dir.path / "d.json");  // a folder, not a file
    Log log;
    const LookBook book = LookBook::load(dir.path, log);
    ASSERT_TRUE(book.find("Bg01"));
    EXPECT_EQ(book.find("Bg01")->caption, "一番目") << "files are read in name order";
    EXPECT_TRUE(book.find("Button_Move"));
    // One error for the repeated Bg01 and one for c.json; the text file and the folder add none.
    EXPECT_EQ(log.errorCount(), 2) << joined(book.errors());
    EXPECT_TRUE(log.contains("b.json: sprite \"Bg01\": already given in a.json"));
    EXPECT_TRUE(log.contains("c.json: not JSON"));
}

TEST(LookBook, AMissingFolderIsAnEmptyBookLoggedOnce) {
    TempDir dir;
    Log log;
    const LookBook book = LookBook::load(dir.path / "Looks", log);
    EXPECT_EQ(book.size(), 0u);
    EXPECT_EQ(book.find("Bg01"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning) << "the game still plays";
    EXPECT_NE(log.lines()[0].text.find("Looks"), std::string::npos);
    // The missing folder counts as an error in the book although the log has it only as a warning.
    EXPECT_EQ(LookBook::load(dir.path / "Looks").errors().size(), 1u) << "without a log too";
}

TEST(LookBook, ContrastRatioFollowsTheWcagFormula) {
    struct Case {
        Color32 a, b;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, whichever colour
    // comes first. White on black gives 1.05 / 0.05 = 21; red has luminance 0.2126, so against
    // white it gives 1.05 / 0.2626, about 4.0.
    const Case cases[] = {
        {kBlack, kWhite, 21.0},
        {kWhite, kBlack, 21.0},
        {{128, 128, 128, 255}, {128, 128, 128, 255}, 1.0},
        {{118, 118, 118, 255}, kWhite, 4.54},  // the lightest grey that passes on white
        {{255, 0, 0, 255}, kWhite, 4.0},
        {{0, 0, 255, 255}, kBlack, 2.44},
    };
    for (const Case& c : cases) EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01);
}

TEST(LookBook, ATintMultipliesTheColourAndTheAlphaMultipliesItsAlpha) {
    struct Case {
        Color32 color, tint;
        float alpha;
        Color32 expected;
    };
    // Channels are scaled by tint / 255: 200 * 128 / 255 = 100.4 gives 100. Alpha rounds to
    // nearest, as 255 * 0.5 = 127.5 gives 128 where truncation would give 127, and a factor of 2
    // stops at 255 instead of wrapping.
    const Case cases[] = {
        {{200, 100, 50, 255}, kWhite, 1.0f, {200, 100, 50, 255}},
        {{200, 100, 50, 255}, kBlack, 1.0f, {0, 0, 0, 255}},
        {{200, 100, 50, 255}, {128, 255, 0, 255}, 1.0f, {100, 100, 0, 255}},
        {{200, 100, 50, 255}, kWhite, 0.5f, {200, 100, 50, 128}},
        {{200, 100, 50, 128}, kWhite, 0.5f, {200, 100, 50, 64}},
        {{200, 100, 50, 255}, kWhite, 2.0f, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        const Color32 got = tinted(c.color, c.tint, c.alpha);
        // The casts make byte-sized channels print as numbers rather than characters.
        EXPECT_EQ(got, c.expected)
            << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
}
