// Feeds arbitrary bytes to the table reader and checks what every reader of a grid relies on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "services/lib/MyCSV.h"

namespace {

// Traps instead of using assert, so a broken rule still stops the run in a build that defines
// NDEBUG.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Takes quotes in pairs from the left, so a""b becomes a"b and three quotes in a row become two.
// Values from SplitCsvLine need this before they can be compared with grid cells.
std::string reduceQuotes(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        out += v[i];
        if (v[i] == '"' && i + 1 < v.size() && v[i + 1] == '"') ++i;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Log log;
    const MyLib::CsvGrid g = MyLib::MyCSV::SplitCsvGrid(text, &log, "fuzz");
    // The wording of the log message selects this branch, so the two must change together.
    if (log.contains("too large")) {
        check(g.rows() == 0 && g.cols() == 0);
        return 0;
    }

    // Only a newline completes a row: "a\nb" must give one row, and the trailing b is not in the
    // grid.
    size_t lfs = 0;
    for (char c : text) lfs += c == '\n';
    check(static_cast<size_t>(g.rows()) == lfs);
    check(g.cols() >= 0);

    // Every cell in range reads without fault, and a present one lies in the grid's buffer.
    const std::string_view buf = g.storage();
    for (int r = 0; r < g.rows(); ++r) {
        for (int c = 0; c < g.cols(); ++c) {
            const MyLib::Cell cell = g.at(r, c);
            if (!cell) continue;
            // The size test comes first because the unsigned subtraction after it would wrap for a
            // cell longer than the buffer.
            check(cell->data() >= buf.data() && cell->size() <= buf.size() &&
                  cell->data() - buf.data() <=
                      static_cast<std::ptrdiff_t>(buf.size() - cell->size()));
            // The volatile sink keeps the compiler from dropping the reads.
            volatile char sink = 0;
            for (char ch : *cell) sink = sink ^ ch;
        }
    }
    for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {g.rows(), 0}, {0, g.cols()}})
        check(!g.at(r, c) && !g.str(r, c));

    // The grid must be what its lines give, one value at a time.
    std::vector<std::string_view> lines;
    // N newlines give N + 1 lines, so lines[0] exists even for empty input and every row index has
    // its line.
    for (size_t start = 0;;) {
        const size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string_view::npos ? lf : lf - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    const size_t headerValues = MyLib::MyCSV::SplitCsvLine(lines[0]).size();
    // The last value of the header line is not a column: three values must give two columns.
    check(static_cast<size_t>(g.cols()) == (headerValues == 0 ? 0 : headerValues - 1));
    check(log.errorCount() >= (headerValues == 0 ? 1 : 0));
    for (int r = 0; r < g.rows(); ++r) {
        std::vector<std::string> v = MyLib::MyCSV::SplitCsvLine(lines[static_cast<size_t>(r)]);
        if (!v.empty()) v.pop_back();
        for (int c = 0; c < g.cols(); ++c) {
            const auto cell = g.str(r, c);
            // A row shorter than the header must report its missing cells as absent, not as empty
            // text.
            if (static_cast<size_t>(c) < v.size())
                check(cell && *cell == reduceQuotes(v[static_cast<size_t>(c)]));
            else
                check(!cell);
        }
    }
    return 0;
}
