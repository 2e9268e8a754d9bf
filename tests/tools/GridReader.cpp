/*
 * Turns CSV text into a grid of optional cells. readGrid cuts the text at line feeds, splitLine
 * breaks each line into values, and reduceQuotes is applied as a value is stored. The last value
 * of each line is dropped, because a carriage return before the line feed adds an empty one:
 * "a,b\r" splits into a, b and an empty value, which leaves two cells. The first line fixes the
 * width and is also row 0.
 */
#include "tests/tools/GridReader.h"

namespace gridreader {
namespace {

bool isBreak(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// Every pair of quotes becomes one, pairs taken left to right.
std::string reduceQuotes(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        // Three quotes in a row become two: one for the pair and one for the quote left over.
        if (value[i] == '"' && i + 1 < value.size() && value[i + 1] == '"') ++i;
    }
    return out;
}

}  // namespace

std::vector<std::string> splitLine(std::string_view line) {
    std::vector<std::string> values;
    size_t pos = 0;
    const size_t n = line.size();
    while (pos < n) {
        const char c = line[pos];
        if (c == ',') {
            values.emplace_back();
            ++pos;
            continue;
        }
        if (c == '\r') {
            values.emplace_back();
            ++pos;  // an empty match; the scan resumes at the next character
            continue;
        }
        if (c == '"') {
            // Units: a non-quote character or a pair of quotes, taken greedily.
            size_t j = pos + 1;
            size_t lastPair = std::string_view::npos;
            while (j < n) {
                if (line[j] != '"') {
                    ++j;
                } else if (j + 1 < n && line[j + 1] == '"') {
                    lastPair = j;
                    j += 2;
                } else {
                    break;
                }
            }
            size_t close = std::string_view::npos;
            // The run must hold something: "" before a comma falls through to the unquoted scan
            // and ends up as one quote.
            if (j < n && j > pos + 1) {
                close = j;  // the first lone quote closes the run
            } else if (j >= n && lastPair != std::string_view::npos && lastPair > pos + 1) {
                // For "a"" at the end of a line the value is a, and the quote left over becomes
                // the next value.
                close = lastPair;  // no closing quote: back off to the last pair's first quote
            }
            if (close != std::string_view::npos) {
                values.emplace_back(line.substr(pos + 1, close - pos - 1));
                pos = close + 1;
                if (pos < n && line[pos] == ',') ++pos;
                continue;
            }
        }
        size_t end = pos;
        while (end < n && !isBreak(line[end])) ++end;
        values.emplace_back(line.substr(pos, end - pos));
        pos = end;
        if (pos < n && line[pos] == ',') ++pos;
    }
    return values;
}

Grid readGrid(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            // Pushed even when empty, so lines[0] exists for empty text too.
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    Grid grid;
    const auto header = splitLine(lines[0]);
    grid.width = header.empty() ? 0 : header.size() - 1;
    // The piece after the last line feed is not counted as a row.
    const size_t rows = lines.size() - 1;
    // Cells start absent, and a short line leaves its remaining cells that way.
    grid.rows.assign(rows, std::vector<Cell>(grid.width));
    for (size_t r = 0; r < rows; ++r) {
        auto values = splitLine(lines[r]);
        if (!values.empty()) values.pop_back();
        if (values.size() > grid.width) grid.valid = false;
        for (size_t c = 0; c < values.size() && c < grid.width; ++c) {
            grid.rows[r][c] = reduceQuotes(values[c]);
        }
    }
    return grid;
}

}  // namespace gridreader
