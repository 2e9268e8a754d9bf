/*
 * Parses the table source language into talks of numbered rows and collects errors with their line
 * numbers. Each line goes through Parser::readLine to a directive or a row; a row starts from its
 * talk's default cells, then takes its text and its attributes, and is checked against the table
 * kind. Rows wait in a pending list until the talk closes, because only then is it known which row
 * is last and needs its own control word. Parsing goes on after an error so that one run reports
 * as many problems as possible, and the table is fit for use only when there are no errors.
 */
#include "tools/tablec/TableSource.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <span>

#include "engine/ScriptWords.h"

namespace tables {
namespace {

namespace ctl = ScriptWords::Control;

struct ColumnName {
    int column;
    std::string_view name;
};

// The source's attribute name of each column, in column order.
constexpr ColumnName kColumnNames[] = {
    {col::kColText, "text"},
    {col::kColSpeaker, "speaker"},
    {col::kColFace, "face"},
    {col::kColPose, "pose"},
    {col::kColHand, "hand"},
    {col::kColSave, "save"},
    {col::kColControl, "control"},
    {col::kColEffect, "effect"},
    {col::kColSound, "se"},
    {col::kColSpeed, "speed"},
    {col::kColSpeaker2, "portrait2"},
    {col::kColStill, "still"},
    {col::kColBg, "bg"},
    {col::kColMusic, "music"},
    {col::kColPrompt, "prompt"},
    {col::kColPersonFirst, "chartab"},
};
// Together the two asserts prove that entry c describes column c, which lets columnName index the
// array directly instead of searching it.
static_assert(std::size(kColumnNames) == col::kColumns);
static_assert([] {
    for (int c = 0; c < col::kColumns; ++c)
        if (kColumnNames[c].column != c) return false;
    return true;
}());

struct ControlWord {
    std::string_view source;
    std::string_view cell;
};

// The source's flag for each of the engine's control words; "end" is the empty word that
// closes a talk.
constexpr ControlWord kControlWords[] = {
    {"next", ctl::kNext},
    {"end", ctl::kEnd},
    {"question", ctl::kQuestion},
    {"teiji", ctl::kPresent},
    {"mujyun", ctl::kContradiction},
    {"stgend", ctl::kStageEnd},
    {"endding", ctl::kEnding},
    {"gameover", ctl::kGameOver},
};
// Compares only the counts: a control word added to the engine's list stops the build until it
// gets a source flag here.
static_assert(std::size(kControlWords) == std::size(ScriptWords::kControlWords));

// The opening scene reads a row's speaker cell as its colour (1 red, 2 white) and knows only
// the typing speeds; any other value would be silently ignored there.
constexpr std::string_view kOpeningColours[] = {"1", "2"};
constexpr std::string_view kOpeningSpeeds[] = {ScriptWords::Speed::kHigh, ScriptWords::Speed::kLow,
                                               ScriptWords::Speed::kNormal};
// The only columns the opening scene reads besides the control word.
constexpr int kOpeningColumns[] = {col::kColText, col::kColSpeaker, col::kColControl,
                                   col::kColSpeed};

// How a value is tested before it goes into its cell. Speaker also accepts an alias, Text takes
// whatever has no line break, and RowNumber only compares and writes no cell.
enum class Check { Number, Speaker, Word, Name, Text, RowNumber };

struct ValueAttribute {
    std::string_view name;
    int column;  // -1: not a column (the row-number check)
    Check check;
    // Read only for Check::Word. It's a view, so the word array it points to must outlive the
    // table.
    std::span<const std::string_view> words;
};

const ValueAttribute kValueAttributes[] = {
    {"speaker", col::kColSpeaker, Check::Speaker, {}},
    {"face", col::kColFace, Check::Number, {}},
    {"pose", col::kColPose, Check::Number, {}},
    {"hand", col::kColHand, Check::Number, {}},
    // Words the engine acts on. Any other word is silently ignored in the game, so a typo here
    // would only show up as a missing sound or effect; refuse it instead.
    {"effect", col::kColEffect, Check::Word, ScriptWords::kEffectWords},
    {"se", col::kColSound, Check::Word, ScriptWords::kScriptSoundEffects},
    {"speed", col::kColSpeed, Check::Word, ScriptWords::kSpeedWords},
    {"portrait2", col::kColSpeaker2, Check::Number, {}},
    {"still", col::kColStill, Check::Name, {}},
    {"bg", col::kColBg, Check::Name, {}},
    {"music", col::kColMusic, Check::Word, ScriptWords::kMusicWords},
    {"prompt", col::kColPrompt, Check::Text, {}},
    {"row", -1, Check::RowNumber, {}},
};

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// A CR or LF in a cell would split the row in the CSV; returns why, or an empty string.
std::string lineBreakProblem(std::string_view cell, std::string_view column) {
    const std::string where = " inside a cell (" + std::string(column) + ")";
    if (cell.find('\n') != std::string_view::npos)
        return "line feed" + where + "; write @ for a line break";
    // A trailing CR of a CRLF source line is already gone by now, so one found here is inside the
    // line or came from the \r escape.
    if (cell.find('\r') != std::string_view::npos) return "carriage return" + where;
    return {};
}

// Far more than a talk window shows (about 1,300 Japanese characters); a longer cell is a
// pasted file or a lost closing quote, not a line of dialogue.
constexpr size_t kMaxCellBytes = 4096;

std::string lengthProblem(std::string_view cell, std::string_view column) {
    // Counts bytes, not characters: a Japanese character usually takes three in UTF-8.
    if (cell.size() <= kMaxCellBytes) return {};
    return "the " + std::string(column) + " cell is " + std::to_string(cell.size()) +
           " bytes; a cell holds at most " + std::to_string(kMaxCellBytes);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigits(std::string_view s) {
    // An empty string is not a number, and neither is one with a sign, a space or a decimal point.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> toInt(std::string_view s) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the conversion below can't
    // overflow or fail. Leading zeros count towards the nine, and "007" gives 7.
    if (!isDigits(s) || s.size() > 9) return std::nullopt;
    int value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

bool contains(std::span<const std::string_view> words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool contains(std::span<const int> columns, int column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// Index of the first byte that is not part of well-formed UTF-8, or npos.
size_t firstBadUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        // The smallest code point that needs this many bytes. Anything lower is an overlong form,
        // which UTF-8 forbids: C0 80 decodes to 0, below 0x80.
        unsigned min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000;
        } else {
            return i;
        }
        // The sequence runs past the end of the text. This test keeps the loop below from reading
        // outside the view.
        if (i + extra >= s.size()) return i;
        // Keeps the payload bits of the lead byte: five, four or three for one, two or three
        // following bytes. E3 81 82 starts with 3, becomes 0xC1 after the second byte and 0x3042
        // after the third.
        unsigned cp = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Also refuses values above the Unicode range and the surrogates, which are not characters
        // on their own.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += extra + 1;
    }
    return std::string_view::npos;
}

// A double-quoted value starting at s[pos]; on success pos is past the closing quote.
bool readQuoted(std::string_view s, size_t& pos, std::string& out, std::string& error) {
    // Steps over the opening quote, which the caller has already seen. The decoded text is
    // appended to out, so out should be empty on entry.
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            ++pos;
            continue;
        }
        // A backslash as the last character escapes nothing, so the string counts as unterminated.
        if (pos + 1 >= s.size()) break;
        switch (s[pos + 1]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                // Decoded to a real line feed, which the cell checks then refuse with the advice
                // to write @ instead.
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                error = std::string("unknown escape '\\") + s[pos + 1] + "'";
                return false;
        }
        pos += 2;
    }
    error = "unterminated quoted string";
    return false;
}

// One attribute as written. A missing value means a bare flag such as save or next; an empty
// string means name="" was written, which clears a default. The two must stay apart.
struct Token {
    std::string name;
    std::optional<std::string> value;
};

// Attributes up to a row's '|' (pos ends just past it), or, for a talk header, up to the end
// of the line or a '#' that starts a comment.
bool readAttributes(std::string_view s, size_t& pos, std::vector<Token>& out, std::string& error,
                    bool row) {
    // Each pass skips blanks, then either stops or reads one attribute. For a row, "face=3 next |
    // Hello" gives face with the value 3 and next without one, and leaves pos at " Hello".
    while (true) {
        while (pos < s.size() && isSpace(s[pos])) ++pos;
        if (pos >= s.size()) {
            if (!row) return true;
            error = "a row needs '|' between its attributes and its text";
            return false;
        }
        if (s[pos] == '|' && row) {
            ++pos;
            return true;
        }
        // Tested only where an attribute could start: in "speaker=3 # note" the note is dropped,
        // but in "speaker=3#note" it belongs to the value.
        if (s[pos] == '#' && !row) return true;
        Token token;
        while (pos < s.size() && !isSpace(s[pos]) && s[pos] != '=' && s[pos] != '|') {
            token.name += s[pos++];
        }
        if (token.name.empty()) {
            error = "an attribute name is missing before '='";
            return false;
        }
        if (pos < s.size() && s[pos] == '=') {
            ++pos;
            std::string value;
            // Quotes are needed for a value with blanks or '|' in it, and for an empty one.
            if (pos < s.size() && s[pos] == '"') {
                if (!readQuoted(s, pos, value, error)) return false;
            } else {
                while (pos < s.size() && !isSpace(s[pos]) && s[pos] != '|') value += s[pos++];
                // Refused so that a forgotten value isn't taken for clearing the cell; that has to
                // be written as name="".
                if (value.empty()) {
                    error = "'" + token.name + "=' needs a value";
                    return false;
                }
            }
            token.value = std::move(value);
        }
        out.push_back(std::move(token));
    }
}

// Holds the state of one parse, from the first line to the final checks across talks. Run it once
// per object, since run moves the result out.
class Parser {
  public:
    Parser(std::string_view file, const ParseOptions& options) : file_(file), options_(options) {}

    ParseResult run(std::string_view text) {
        // Drops a UTF-8 byte order mark, which would otherwise stick to the first word and hide a
        // 'table' directive.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        int number = 0;
        size_t start = 0;
        // Start may equal the size after a final LF; the last line is then empty and readLine
        // ignores it.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++number;
            // Read the line anyway, so the rest of its talk is not reported as broken too.
            if (firstBadUtf8(line) != std::string_view::npos) error(number, "not valid UTF-8");
            readLine(line, number);
            if (end == text.size()) break;
            start = end + 1;
        }
        // No header follows the last talk to close it, so it's closed here. This must come before
        // checkSteps, which looks only at closed talks.
        closeTalk();
        checkSteps();
        // Reported only when nothing else is wrong, since a refused talk 1 has its own error
        // already.
        if (result_.table.kind == TableKind::Opening && !openingTalkSeen_ && result_.ok()) {
            error(kindLine_, "an opening table needs 'talk 1' with its lines");
        }
        return std::move(result_);
    }

  private:
    // A row waiting for its talk to close, with what its cells alone can't tell.
    struct Pending {
        SourceRow row;
        // Needed because the word end is stored as an empty cell, just like no control word at
        // all.
        bool hasControl = false;
        bool refused = false;  // already reported
    };

    void error(int line, std::string message) {
        result_.errors.push_back(Diagnostic{std::string(file_), line, std::move(message)});
    }

    void needKind(int line) {
        // Said once per source, not again for each line that follows.
        if (kindSet_ || kindMissingReported_) return;
        kindMissingReported_ = true;
        error(line,
              "a table source starts with 'table common', 'table think' or 'table stage' "
              "('table opening' for the opening)");
    }

    void readLine(std::string_view line, int number) {
        const std::string_view body = trim(line);
        // A line whose first character is '#' is a comment, also between the rows of a talk.
        if (body.empty() || body.front() == '#') return;
        const size_t wordEnd = std::min(body.find_first_of(" \t"), body.size());
        const std::string_view word = body.substr(0, wordEnd);
        // Directives take a trailing comment; rows do not (their text runs to the line's end).
        std::string_view rest = body.substr(wordEnd);
        // A talk header is left whole here because a quoted value in it may contain '#';
        // readAttributes finds its comment.
        if (word == "table" || word == "speaker") rest = trim(rest.substr(0, rest.find('#')));
        // Comes before needKind, since this is the very line that one asks for.
        if (word == "table") return tableDirective(rest, number);
        needKind(number);
        if (word == "speaker") return speakerDirective(rest, number);
        if (word == "talk") return talkDirective(rest, number);
        rowLine(body, number);
    }

    void tableDirective(std::string_view rest, int line) {
        if (kindSet_) return error(line, "'table' given twice");
        // The kind decides what headers and rows may hold, so it can't change once some have been
        // read.
        if (seenContent_) return error(line, "'table' must come before everything else");
        if (rest == "common") {
            result_.table.kind = TableKind::Common;
        } else if (rest == "think") {
            result_.table.kind = TableKind::Think;
        } else if (rest == "stage") {
            result_.table.kind = TableKind::Stage;
        } else if (rest == "opening") {
            result_.table.kind = TableKind::Opening;
        } else {
            return error(line, "unknown table kind '" + std::string(rest) +
                                   "' (common, think, stage or opening)");
        }
        kindSet_ = true;
        kindLine_ = line;
    }

    void speakerDirective(std::string_view rest, int line) {
        // Set even if the line turns out to be wrong, so a later 'table' line is still refused as
        // too late.
        seenContent_ = true;
        const size_t eq = rest.find('=');
        if (eq == std::string_view::npos) return error(line, "write 'speaker NAME = KEY'");
        const std::string name(trim(rest.substr(0, eq)));
        const std::string_view key = trim(rest.substr(eq + 1));
        if (name.empty() || name.find_first_of(" \t|\"") != std::string::npos) {
            return error(line, "a speaker name is one word without '|' or quotes");
        }
        if (isDigits(name))
            return error(line, "a speaker name may not be a number: it would hide that key");
        if (!isDigits(key))
            return error(line, "a speaker key is a number, not '" + std::string(key) + "'");
        // emplace keeps the first definition when the name is already there.
        if (!speakers_.emplace(name, std::string(key)).second) {
            return error(line, "speaker '" + name + "' defined twice");
        }
    }

    void talkDirective(std::string_view rest, int line) {
        seenContent_ = true;
        // Closing the previous talk first brings lastUsedRow_ up to date for the tests below. It
        // happens even if this header is refused.
        closeTalk();
        skipRows_ = true;  // the rows of a refused talk would only repeat its error
        rest = trim(rest);
        // The number ends at a blank or '#', so "talk 12# note" still gives 12.
        const std::string_view number =
            rest.substr(0, std::min(rest.find_first_of(" \t#"), rest.size()));
        const auto first = toInt(number);
        if (!first) return error(line, "write 'talk N' with N the talk's first row");
        // Values given on the header hold for every row of the talk unless a row sets its own.
        Pending header;
        size_t pos = number.size();
        std::vector<Token> tokens;
        std::string problem;
        if (!readAttributes(rest, pos, tokens, problem, false)) return error(line, problem);
        for (const Token& token : tokens) {
            // Flags have no value, so control words, save and chartab can't become defaults for a
            // whole talk. A row number makes no sense there either.
            if (!token.value || token.name == "row") {
                return error(line, "a talk header takes values such as speaker=..., not '" +
                                       token.name + "'");
            }
        }
        // The values are checked here once, so a bad default is reported at the header and not at
        // each row that inherits it.
        if (!applyAttributes(tokens, header, problem)) return error(line, problem);
        if (*first == 0) return error(line, "row 0 is the header; talks start at row 1");
        if (result_.table.kind == TableKind::Opening) {
            // The opening scene shows row 1 first and steps row by row to the first end.
            if (openingTalkSeen_) {
                return error(line, "an opening table is one talk; continue the rows of talk 1");
            }
            openingTalkSeen_ = true;
            if (*first != 1) return error(line, "the opening is talk 1: the scene starts at row 1");
        }
        if (*first > options_.maxRow) {
            return error(line, "row " + std::to_string(*first) + " is past the last allowed row " +
                                   std::to_string(options_.maxRow));
        }
        // A repeated first row would also fail the next test; this one exists to name the line of
        // the first use.
        for (const Talk& talk : result_.table.talks) {
            if (talk.firstRow == *first) {
                return error(line, "talk " + std::to_string(*first) +
                                       " is repeated (first at line " + std::to_string(talk.line) +
                                       ")");
            }
        }
        // Rows only go up, which layOut relies on. After a talk at row 10 with three rows, 12 is
        // refused and 13 is accepted.
        if (*first <= lastUsedRow_) {
            return error(line, "row " + std::to_string(*first) + " goes backwards: rows up to " +
                                   std::to_string(lastUsedRow_) + " are already used");
        }
        // From here on the header is accepted, and skipRows_ is cleared so its rows are read.
        current_.emplace();
        current_->firstRow = *first;
        current_->line = line;
        defaults_ = header.row.cells;
        pending_.clear();
        skipRows_ = false;
    }

    void rowLine(std::string_view body, int line) {
        seenContent_ = true;
        if (!current_) {
            // The header above was refused and has its error, so its rows are passed over
            // silently.
            if (skipRows_) return;
            if (!orphanReported_) error(line, "a row outside a talk (start one with 'talk N')");
            orphanReported_ = true;
            return;
        }
        Pending pending;
        // Starts from the header's values; the row's own attributes then overwrite or clear them.
        pending.row.cells = defaults_;
        pending.row.line = line;
        // Numbers follow from position: the third row of talk 10 is row 12. It must be set before
        // applyAttributes, which compares row=N with it.
        pending.row.number = current_->firstRow + static_cast<int>(pending_.size());
        // Reports the row but still reads it, so its other mistakes show up in the same run.
        if (pending.row.number > options_.maxRow) {
            error(line, "row " + std::to_string(pending.row.number) +
                            " is past the last allowed row " + std::to_string(options_.maxRow));
        }
        size_t pos = 0;
        std::vector<Token> tokens;
        std::string problem;
        // The order matters: readAttributes leaves pos where the text begins, and checkRow needs
        // all cells filled in. The first step that fails ends the chain and sets the message.
        if (!readAttributes(body, pos, tokens, problem, true) ||
            !readText(body.substr(pos), pending, problem) ||
            !applyAttributes(tokens, pending, problem) || !checkRow(pending, problem)) {
            error(line, problem);
            pending.hasControl = true;  // one message per broken row is enough
            pending.refused = true;
        }
        // A refused row is kept too, so the rows after it keep their numbers and their row=N
        // checks still hold.
        pending_.push_back(std::move(pending));
    }

    bool readText(std::string_view rest, Pending& pending, std::string& problem) {
        rest = trim(rest);
        // Empty at this point, because no header attribute can set the text. readQuoted appends to
        // it and depends on that.
        std::string& text = pending.row.cells[col::kColText];
        if (rest.empty() || rest.front() != '"') {
            // Unquoted text is taken as it stands, so '#', '|' and backslashes in it are ordinary
            // characters. Only blanks at the ends are lost; quotes keep them.
            text = rest;
            return true;
        }
        size_t pos = 0;
        if (!readQuoted(rest, pos, text, problem)) return false;
        if (!trim(rest.substr(pos)).empty()) {
            problem = "text that starts with '\"' must be one quoted string";
            return false;
        }
        return true;
    }

    bool applyAttributes(const std::vector<Token>& tokens, Pending& pending, std::string& problem) {
        std::vector<std::string> seen;
        Cells& cells = pending.row.cells;
        for (const Token& token : tokens) {
            const bool isControl =
                std::any_of(std::begin(kControlWords), std::end(kControlWords),
                            [&](const ControlWord& w) { return w.source == token.name; });
            // All control words share one slot, so "next end" is refused just like the same
            // attribute given twice.
            const std::string slot = isControl ? "control word" : token.name;
            if (std::find(seen.begin(), seen.end(), slot) != seen.end()) {
                problem =
                    isControl ? "a row takes one control word" : "'" + token.name + "' given twice";
                return false;
            }
            seen.push_back(slot);
            if (!token.value) {
                if (!applyFlag(token.name, pending, problem)) return false;
                continue;
            }
            const auto* attribute =
                std::find_if(std::begin(kValueAttributes), std::end(kValueAttributes),
                             [&](const ValueAttribute& a) { return a.name == token.name; });
            if (attribute == std::end(kValueAttributes)) {
                // These names are known but only as flags, so "next=1" gets a more exact message
                // than an unknown attribute.
                problem = isControl || token.name == "save" || token.name == "chartab"
                              ? "'" + token.name + "' takes no value"
                              : "unknown attribute '" + token.name + "'";
                return false;
            }
            const std::string& value = *token.value;
            // Tested here as well as in checkRow, since header values don't go through checkRow on
            // their own.
            if (attribute->column >= 0) {
                problem = lineBreakProblem(value, columnName(attribute->column));
                if (!problem.empty()) return false;
            }
            // The row check is left out because it has no column: clearing would index the cells
            // with -1. An empty row value fails at its own case below.
            if (value.empty() && attribute->check != Check::RowNumber) {
                cells[attribute->column].clear();  // name="" clears a talk's default
                continue;
            }
            switch (attribute->check) {
                case Check::Number:
                    if (!isDigits(value)) {
                        problem = "'" + token.name + "' is a number, not '" + value + "'";
                        return false;
                    }
                    break;
                case Check::Speaker:
                    // Aliases are tried before numbers. Only those defined on earlier lines are
                    // known, so a speaker line must stand above its first use.
                    if (auto alias = speakers_.find(value); alias != speakers_.end()) {
                        cells[col::kColSpeaker] = alias->second;
                        continue;
                    }
                    if (!isDigits(value)) {
                        problem =
                            "unknown speaker '" + value + "' (define it with 'speaker NAME = KEY')";
                        return false;
                    }
                    break;
                case Check::Word:
                    if (!contains(attribute->words, value)) {
                        problem = "unknown " + token.name + " word '" + value + "'";
                        return false;
                    }
                    break;
                case Check::Name:
                    if (value.find_first_of(" \t") != std::string::npos) {
                        problem = "'" + token.name + "' names a picture, without spaces";
                        return false;
                    }
                    break;
                case Check::Text:
                    break;
                case Check::RowNumber:
                    // An optional count check for long talks. toInt gives no value for text that
                    // isn't a number, which never equals the row's number, so that is refused too.
                    if (toInt(value) != pending.row.number) {
                        problem = "this is row " + std::to_string(pending.row.number) +
                                  ", not row " + value;
                        return false;
                    }
                    continue;
            }
            // Reached when a case ends with break. The cases that use continue have written their
            // cell already or have none to write.
            cells[attribute->column] = value;
        }
        return true;
    }

    bool applyFlag(const std::string& name, Pending& pending, std::string& problem) {
        Cells& cells = pending.row.cells;
        if (name == "save") {
            cells[col::kColSave] = "1";
            return true;
        }
        if (name == "chartab") {
            cells[col::kColPersonFirst] = "1";
            return true;
        }
        for (const ControlWord& word : kControlWords) {
            if (word.source == name) {
                // For end this writes an empty cell, so hasControl is what records that the word
                // was given.
                cells[col::kColControl] = word.cell;
                pending.hasControl = true;
                return true;
            }
        }
        // Tells a known attribute without its value, such as a bare face, from a misspelled name.
        const bool valued = std::any_of(std::begin(kValueAttributes), std::end(kValueAttributes),
                                        [&](const ValueAttribute& a) { return a.name == name; });
        problem = valued ? "'" + name + "' needs a value" : "unknown attribute '" + name + "'";
        return false;
    }

    // What the row's table kind lets it carry.
    bool checkRow(const Pending& pending, std::string& problem) {
        const Cells& cells = pending.row.cells;
        // Looks at all the finished cells, including the text, which no earlier step has tested
        // for line breaks or length.
        for (int c = 0; c < col::kColumns; ++c) {
            problem = lineBreakProblem(cells[c], columnName(c));
            if (problem.empty()) problem = lengthProblem(cells[c], columnName(c));
            if (!problem.empty()) return false;
        }
        const std::string& control = cells[col::kColControl];
        const bool teiji = control == ctl::kPresent;
        const TableKind kind = result_.table.kind;
        auto refuse = [&](std::string message) {
            problem = std::move(message);
            return false;
        };
        if (kind == TableKind::Common) {
            // Rows without a control word pass here; closeTalk gives them next or reports them.
            // The same holds for the opening and think tables below.
            if (pending.hasControl &&
                !ScriptWords::listed(ScriptWords::kCommonControlWords, control)) {
                return refuse("a common table knows only the control words next and end");
            }
            if (!cells[col::kColSave].empty()) return refuse("a common table has no save column");
            if (!cells[col::kColMusic].empty()) return refuse("a common table has no music column");
        }
        if (kind == TableKind::Opening) {
            if (pending.hasControl && control != ctl::kNext && control != ctl::kEnd) {
                return refuse("an opening table knows only the control words next and end");
            }
            // Inherited values count as well, so an unsuitable default in the header refuses each
            // row that doesn't clear it.
            for (int c = 0; c < col::kColumns; ++c) {
                if (cells[c].empty() || contains(kOpeningColumns, c)) continue;
                return refuse("the opening reads no '" + std::string(columnName(c)) +
                              "' column (only the text, speaker and speed)");
            }
            // Compares the final key, not the word in the source: with "speaker red = 1" defined
            // above, speaker=red is accepted.
            if (!cells[col::kColSpeaker].empty() &&
                !contains(kOpeningColours, cells[col::kColSpeaker])) {
                return refuse(
                    "an opening row's speaker is its colour: 1 (red) or 2 (white), "
                    "not '" +
                    cells[col::kColSpeaker] + "'");
            }
            if (!cells[col::kColSpeed].empty() &&
                !contains(kOpeningSpeeds, cells[col::kColSpeed])) {
                return refuse("the opening knows only the speeds High, Low and normal, not '" +
                              cells[col::kColSpeed] + "'");
            }
        }
        if (kind == TableKind::Think) {
            if (pending.hasControl &&
                !ScriptWords::listed(ScriptWords::kThinkControlWords, control)) {
                return refuse("a think table knows only the control words next, end and teiji");
            }
            if (!cells[col::kColSave].empty()) {
                return refuse(
                    "think rows carry no save flag: a present step would save the think row "
                    "as a stage save point");
            }
            // If the header sets one of these as a default, the teiji row has to clear it, for
            // example with effect="".
            if (teiji) {
                for (int c : {col::kColEffect, col::kColStill, col::kColBg}) {
                    if (!cells[c].empty()) {
                        return refuse("'" + std::string(columnName(c)) +
                                      "' is not applied on a think teiji row");
                    }
                }
            }
        }
        if (!teiji) {
            // A prompt set in the header reaches every row of the talk, so rows without teiji must
            // clear it with prompt="".
            for (int c : {col::kColPrompt, col::kColPersonFirst}) {
                if (!cells[c].empty()) {
                    return refuse("'" + std::string(columnName(c)) +
                                  "' only applies to a teiji row");
                }
            }
        }
        return true;
    }

    void closeTalk() {
        if (!current_) return;
        Talk talk = std::move(*current_);
        // Reset before any return, so a talk without rows doesn't stay open. Such a talk is not
        // stored, so each stored talk has at least one row.
        current_.reset();
        if (pending_.empty())
            return error(talk.line, "talk " + std::to_string(talk.firstRow) + " has no rows");
        for (size_t i = 0; i < pending_.size(); ++i) {
            Pending& p = pending_[i];
            const bool last = i + 1 == pending_.size();
            // An empty control cell with hasControl set means a written end. Refused rows are left
            // out, as they set hasControl only to avoid a second message.
            if (result_.table.kind == TableKind::Opening && p.hasControl && !p.refused && !last &&
                p.row.cells[col::kColControl].empty()) {
                error(p.row.line,
                      "the opening ends at its first end; the rows after it would never show");
            }
            if (!p.hasControl) {
                // In a talk of three rows without control words, the first two get next and the
                // third is an error.
                if (i + 1 < pending_.size()) {
                    p.row.cells[col::kColControl] = ctl::kNext;
                } else {
                    // The engine would keep the previous binding and show this row again forever.
                    error(p.row.line, "the last row of talk " + std::to_string(talk.firstRow) +
                                          " needs a control word (end, or what follows)");
                }
            }
            talk.rows.push_back(std::move(p.row));
        }
        pending_.clear();
        // Raises the limit that the next header's first row must exceed.
        lastUsedRow_ = std::max(lastUsedRow_, talk.lastRow());
        result_.table.talks.push_back(std::move(talk));
    }

    // A "Next" at a talk's end must lead into the talk right after it, not into a blank row.
    void checkSteps() {
        const auto& talks = result_.table.talks;
        for (size_t i = 0; i < talks.size(); ++i) {
            // back() is valid because closeTalk stores no talk without rows.
            const SourceRow& last = talks[i].rows.back();
            if (last.cells[col::kColControl] != ctl::kNext) continue;
            // If a talk ends at row 5 with next, the following talk must start at row 6. This
            // needs the whole list of talks, so it can't be done while they are being read.
            if (i + 1 < talks.size() && talks[i + 1].firstRow == last.number + 1) continue;
            error(last.line, "row " + std::to_string(last.number) + " steps with next into row " +
                                 std::to_string(last.number + 1) + ", which is empty");
        }
    }

    // A view of the caller's string, which must last for the whole parse. Each Diagnostic gets its
    // own copy and may outlive it.
    std::string_view file_;
    ParseOptions options_;
    ParseResult result_;
    std::map<std::string, std::string> speakers_;
    // Set only between an accepted header and closeTalk. When it's empty, skipRows_ tells rows of
    // a refused talk from rows with no talk at all.
    std::optional<Talk> current_;
    // The cells of the current talk's header, copied into each of its rows.
    Cells defaults_;
    std::vector<Pending> pending_;
    // Highest row of the closed talks; 0 at first, which leaves row 1 free.
    int lastUsedRow_ = 0;
    bool kindSet_ = false;
    bool kindMissingReported_ = false;
    bool seenContent_ = false;
    bool orphanReported_ = false;
    bool skipRows_ = false;
    bool openingTalkSeen_ = false;
    // Line of the 'table' directive, used to place the error about an opening without its talk, as
    // no talk line exists to point to.
    int kindLine_ = 0;
};

}  // namespace

std::string_view columnName(int column) {
    // A column outside the table gives an empty name instead of reading past the array.
    return column >= 0 && column < col::kColumns ? kColumnNames[column].name : std::string_view();
}

std::string Diagnostic::str() const {
    return file + ":" + std::to_string(line) + ": error: " + message;
}

ParseResult parseTable(std::string_view text, std::string_view file, const ParseOptions& options) {
    // A new Parser for each call, so no aliases, defaults or row counts carry over from one source
    // to the next.
    return Parser(file, options).run(text);
}

}  // namespace tables
