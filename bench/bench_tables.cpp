// Script-table loading speed. A chapter's scripts are read when the chapter starts, so the
// reader is measured against two yardsticks: a plain std::regex port of the original pattern
// (what we must clearly beat) and a bare line-feed scan (the floor for touching every byte).
// Both are taken on a script-sized table; the reader and the scan are also taken from 1,000 to
// 1,000,000 rows, to show the reader's cost grows with the rows and nothing else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "services/lib/MyCSV.h"

namespace {

constexpr int kRows = 5000;
constexpr int kCols = 16;
constexpr double kRegexTarget = 50;  // at least this many times faster than the regex port
constexpr double kScanTarget = 4;    // at most this many times the time of the bare scan
// Per row, no size may cost more than this many times the cheapest size.
constexpr double kLinearTarget = 2;
constexpr int kSizes[] = {1000, kRows, 100000, 1000000};

// A script-like table: a line of dialogue in column 0, a command and a few short arguments,
// most columns empty, now and then a quoted field holding commas or doubled quotes.
std::string makeTable(int rows) {
    static const char* const kLines[] = {
        "「異議あり！」",
        "証人は、事件の夜に被告人を見たと言っています。",
        "……それは、本当ですか？",
        "この証拠品を見てください。弁護士バッジです。",
        "なるほど。では、あなたが見た人物は誰だったのですか？",
        "裁判長、弁護側はこの証言に矛盾があると考えます！",
        "",
        "待った！",
        "被告人は、その時刻に現場にいなかったはずです。なぜなら――",
        "ふむ……。",
    };
    static const char* const kCmds[] = {"Talk", "Show", "Wait", "Bgm", "Se", "Face", "Move", ""};
    static const char* const kArgs[] = {"1", "0", "L", "R", "bg03", "naruhodo", "120", "on"};
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    std::string t;
    t.reserve(static_cast<size_t>(rows) * 120);
    t += "Text";
    for (int c = 1; c < kCols; ++c) t += ",Col" + std::to_string(c);
    t += "\r\n";
    for (int r = 1; r < rows; ++r) {
        t += kLines[next() % std::size(kLines)];
        t += ',';
        t += kCmds[next() % std::size(kCmds)];
        for (int c = 2; c < kCols; ++c) {
            t += ',';
            const uint32_t roll = next() % 100;
            if (c == 3 && roll < 8)
                t += "\"証拠品,弁護士バッジ,写真\"";
            else if (c == 4 && roll < 4)
                t += "\"彼は\"\"違う\"\"と言った\"";
            else if (roll < 18)
                t += kArgs[next() % std::size(kArgs)];
        }
        t += "\r\n";
    }
    return t;
}

const std::string& table(int rows = kRows) {
    static std::map<int, std::string> tables;
    auto it = tables.find(rows);
    if (it == tables.end()) it = tables.emplace(rows, makeTable(rows)).first;
    return it->second;
}

using RegexGrid = std::vector<std::vector<std::optional<std::string>>>;

// The pattern as a straightforward port would write it: ECMAScript has no explicit capture,
// so the quoted and bare alternatives get ordinary groups and the one that matched is used.
RegexGrid regexGrid(std::string_view text) {
    static const std::regex re(R"re((?:(?=[,\r\n]+)|"((?:[^"]|"")+)"|([^,\r\n]+)),?)re");
    auto values = [](const char* b, const char* e) {
        std::vector<std::string> out;
        for (std::cregex_iterator it(b, e, re), end; it != end; ++it) {
            const std::cmatch& m = *it;
            if (m[1].matched)
                out.push_back(m[1].str());
            else if (m[2].matched)
                out.push_back(m[2].str());
            else
                out.emplace_back();
        }
        return out;
    };
    auto unquote = [](std::string v) {
        for (size_t p = 0; (p = v.find("\"\"", p)) != std::string::npos; ++p) v.erase(p, 1);
        return v;
    };
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    RegexGrid grid;
    if (lines.empty()) return grid;
    const std::vector<std::string> header =
        values(lines[0].data(), lines[0].data() + lines[0].size());
    const size_t width = header.empty() ? 0 : header.size() - 1;
    grid.assign(lines.size(), std::vector<std::optional<std::string>>(width));
    for (size_t r = 0; r < lines.size(); ++r) {
        std::vector<std::string> v = values(lines[r].data(), lines[r].data() + lines[r].size());
        for (size_t c = 0; c + 1 < v.size() && c < width; ++c) grid[r][c] = unquote(v[c]);
    }
    return grid;
}

void setCounters(benchmark::State& state, int rows = kRows) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(table(rows).size()));
    state.counters["rows"] = rows;
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(rows) * kCols,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

size_t scanLines(const std::string& t) {
    size_t lines = 0;
    const char* p = t.data();
    const char* const end = p + t.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
        ++lines;
        ++p;
    }
    return lines;
}

void BM_MyCSV(benchmark::State& state) {
    const std::string& t = table();
    for (auto _ : state) {
        MyLib::CsvGrid g = MyLib::MyCSV::SplitCsvGrid(t);
        benchmark::DoNotOptimize(g);
    }
    setCounters(state);
    state.SetLabel(std::to_string(t.size() / 1024) + " KiB, " + std::to_string(kRows) + "x" +
                   std::to_string(kCols) + " CRLF");
}
BENCHMARK(BM_MyCSV)->Unit(benchmark::kMicrosecond);

void BM_RegexPort(benchmark::State& state) {
    const std::string& t = table();
    for (auto _ : state) {
        RegexGrid g = regexGrid(t);
        benchmark::DoNotOptimize(g);
    }
    setCounters(state);
    // Tell whether the baseline really did the same job.
    const MyLib::CsvGrid real = MyLib::MyCSV::SplitCsvGrid(t);
    const RegexGrid port = regexGrid(t);
    int diff = 0;
    for (int r = 0; r < real.rows(); ++r)
        for (int c = 0; c < real.cols(); ++c)
            if (real.str(r, c) != port[static_cast<size_t>(r)][static_cast<size_t>(c)]) ++diff;
    state.SetLabel(diff == 0 ? "same grid as MyCSV" : std::to_string(diff) + " cells differ");
}
BENCHMARK(BM_RegexPort)->Unit(benchmark::kMicrosecond);

void BM_MemchrLines(benchmark::State& state) {
    const std::string& t = table();
    for (auto _ : state) benchmark::DoNotOptimize(scanLines(t));
    setCounters(state);
    state.SetLabel("line count only");
}
BENCHMARK(BM_MemchrLines)->Unit(benchmark::kMicrosecond);

// The same two at every size; each pair runs back to back so both see the same machine.
void BM_MyCSVRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& t = table(rows);
    for (auto _ : state) {
        MyLib::CsvGrid g = MyLib::MyCSV::SplitCsvGrid(t);
        benchmark::DoNotOptimize(g);
    }
    setCounters(state, rows);
}

void BM_MemchrRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& t = table(rows);
    for (auto _ : state) benchmark::DoNotOptimize(scanLines(t));
    setCounters(state, rows);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : kSizes) b->Arg(rows);
}
BENCHMARK(BM_MyCSVRows)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemchrRows)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the mean CPU time of each benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Colour only on a terminal, so logs and pipes get plain text.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // CPU time: on a busy machine the wall clock also counts other programs' turns.
            const double ns =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& [sum, n] = times_[run.benchmark_name()];
            sum += ns;
            ++n;
        }
    }
    std::optional<double> ns(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.second == 0) return std::nullopt;
        return it->second.first / it->second.second;
    }

  private:
    std::map<std::string, std::pair<double, int>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto real = reporter.ns("BM_MyCSV");
    const auto regex = reporter.ns("BM_RegexPort");
    const auto scan = reporter.ns("BM_MemchrLines");
    std::printf("\ntable: %zu bytes, %d rows x %d columns\n", table().size(), kRows, kCols);
    if (real) std::printf("MyCSV::SplitCsvGrid  %12.1f us\n", *real / 1e3);
    if (regex) std::printf("std::regex port      %12.1f us\n", *regex / 1e3);
    if (scan) std::printf("memchr line scan     %12.1f us\n", *scan / 1e3);
    // The summary lines every bench program prints: "what: value  [target T]  ok|MISSED".
    bool ok = real && regex && scan;
    if (real) std::printf("table reader: %.0f us for a %dx%d table\n", *real / 1e3, kRows, kCols);
    if (real && regex) {
        const bool met = *regex / *real >= kRegexTarget;
        std::printf(
            "reader vs regex: %.1fx faster than the std::regex port  [target >= %.0fx]  %s\n",
            *regex / *real, kRegexTarget, met ? "ok" : "MISSED");
        ok = ok && met;
    }
    if (real && scan) {
        const bool met = *real / *scan <= kScanTarget;
        std::printf("reader vs scan: %.1fx the time of a memchr line scan  [target <= %.0fx]  %s\n",
                    *real / *scan, kScanTarget, met ? "ok" : "MISSED");
        ok = ok && met;
    }
    // Per row at every size, and the scan ratio at the large script size.
    double cheapest = 0, dearest = 0;
    std::string perRow;
    for (int rows : kSizes) {
        const auto r = reporter.ns("BM_MyCSVRows/" + std::to_string(rows));
        const auto m = reporter.ns("BM_MemchrRows/" + std::to_string(rows));
        if (!r || !m) continue;
        const double ns = *r / rows;
        cheapest = cheapest == 0 ? ns : std::min(cheapest, ns);
        dearest = std::max(dearest, ns);
        perRow += (perRow.empty() ? "" : ", ") + std::to_string(static_cast<int>(ns + 0.5)) +
                  " ns at " + std::to_string(rows);
        if (rows == 100000) {
            const bool met = *r / *m <= kScanTarget;
            std::printf(
                "reader vs scan at 100000 rows: %.1fx the time of a memchr line scan  "
                "[target <= %.0fx]  %s\n",
                *r / *m, kScanTarget, met ? "ok" : "MISSED");
            ok = ok && met;
        }
    }
    if (cheapest > 0) {
        const bool met = dearest / cheapest <= kLinearTarget;
        std::printf("reader per row: %s rows; dearest %.1fx the cheapest  [target <= %.0fx]  %s\n",
                    perRow.c_str(), dearest / cheapest, kLinearTarget, met ? "ok" : "MISSED");
        ok = ok && met;
    }
    return ok ? 0 : 1;
}
