#include "services/lib/MyCSV.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// The small scanning steps are forced inline: left as calls, their results round-trip
// through memory for every value. The quoted-run search is rare and stays out of line.
#if defined(__GNUC__)
#define MYCSV_HOT inline __attribute__((always_inline))
#define MYCSV_COLD __attribute__((noinline))
#else
#define MYCSV_HOT inline
#define MYCSV_COLD
#endif

namespace MyLib {

namespace {

// Far beyond any script; stops a malformed file (a huge header times many line feeds) from
// asking for gigabytes of cells.
constexpr size_t kMaxCells = size_t{1} << 25;

constexpr uint32_t kAbsentLength = UINT32_MAX;

// Tables from this size on get their buffer in large pages where the system offers them.
// Smaller buffers are usually recycled heap memory, already mapped, where the large
// alignment would only force fresh mappings.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargeTable = size_t{32} << 20;

// Cells past the grid's end that fillRows may write: a run of empty values is stored in
// blocks of this many.
constexpr size_t kSpareCells = 8;

// Where a line ends. A grid line is scanned in place inside the whole text and ends at its
// LF. A line given to SplitCsvLine ends at its last byte, and an LF inside it counts as a
// line break like CR, as it does in the pattern the tables were written against.
enum class Mode { Grid, Line };

inline const char* findByte(const char* p, const char* end, char c) {
    return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
}

#if defined(__SSE2__)
inline unsigned eqMask(__m128i v, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
#endif

// First byte in [p, end) that is a comma, CR, LF or double quote, or `end`. Dialogue columns
// are long runs of plain UTF-8, so they are skipped sixteen bytes at a time.
MYCSV_HOT const char* findMark(const char* p, const char* const end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned m = eqMask(v, ',') | eqMask(v, '\r') | eqMask(v, '\n') | eqMask(v, '"');
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == ',' || c == '\r' || c == '\n' || c == '"') break;
    }
    return p;
}

// First double quote in [p, end), or (grid lines) the LF ending the line, or `end`.
template <Mode mode>
inline const char* findQuote(const char* p, const char* const end) {
    if constexpr (mode == Mode::Line) {
        const char* q = findByte(p, end, '"');
        return q != nullptr ? q : end;
    } else {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned m = eqMask(v, '"') | eqMask(v, '\n');
            if (m != 0) return p + __builtin_ctz(m);
            p += 16;
        }
#endif
        for (; p < end; ++p)
            if (*p == '"' || *p == '\n') break;
        return p;
    }
}

// `p` is at a double quote. Returns the quote that closes the quoted run opened there, or
// nullptr when none opens. `innerPair` tells whether the content holds a doubled quote.
// The run takes units greedily (any non-quote byte, or two quotes); the first lone quote
// closes it. A run that reaches the line end backs off to the first quote of its last pair,
// as the backtracking pattern does.
template <Mode mode>
MYCSV_COLD const char* closeQuotedRun(const char* p, const char* end, bool& innerPair) {
    const char* q = p + 1;
    const char* lastPair = nullptr;
    const char* pairBefore = nullptr;
    for (;;) {
        const char* r = findQuote<mode>(q, end);
        if (r == end || *r != '"') {
            // At least one unit must stay inside the run.
            if (lastPair == nullptr || lastPair == p + 1) return nullptr;
            innerPair = pairBefore != nullptr;
            return lastPair;
        }
        if (r + 1 < end && r[1] == '"') {
            pairBefore = lastPair;
            lastPair = r;
            q = r + 2;
            continue;
        }
        if (r == p + 1) return nullptr;  // opening quote directly followed by a lone one
        innerPair = lastPair != nullptr;
        return r;
    }
}

// One field value, and where the next one starts.
struct Value {
    const char* begin;
    const char* next;
    size_t length;
    bool hasQuote;  // holds a double quote, so "" must be reduced when stored
};

// The value starting at p. Needs p < end, and for grid lines *p != LF.
template <Mode mode>
MYCSV_HOT Value nextValue(const char* p, const char* const end) {
    const char c = *p;
    if (c == ',' || c == '\r' || (mode == Mode::Line && c == '\n')) {
        // Empty value. A comma is consumed with it; a line break is not, but the next value
        // starts a byte later all the same.
        return {p, p + 1, 0, false};
    }
    if (c == '"') {
        bool innerPair = false;
        if (const char* close = closeQuotedRun<mode>(p, end, innerPair)) {
            const char* next = close + 1;
            if (next < end && *next == ',') ++next;
            return {p + 1, next, static_cast<size_t>(close - p - 1), innerPair};
        }
    }
    // Bare run up to the next comma or line break; quotes are ordinary bytes here.
    const char* q = p;
    bool hasQuote = false;
    for (;;) {
        q = findMark(q, end);
        if (q == end || *q != '"') break;
        hasQuote = true;
        ++q;
    }
    const char* next = q;
    if (next < end && *next == ',') ++next;
    return {p, next, static_cast<size_t>(q - p), hasQuote};
}

// Copies [s, s+n) to d with every "" turned into ", pairs taken left to right.
inline size_t copyReducingQuotes(const char* s, size_t n, char* d) {
    const char* const e = s + n;
    char* o = d;
    while (s < e) {
        const char* q = findByte(s, e, '"');
        if (q == nullptr) {
            std::memcpy(o, s, static_cast<size_t>(e - s));
            o += e - s;
            break;
        }
        const size_t k = static_cast<size_t>(q - s) + 1;
        std::memcpy(o, s, k);
        o += k;
        s = q + 1;
        if (s < e && *s == '"') ++s;
    }
    return static_cast<size_t>(o - d);
}

// Number of values of the grid line starting at p.
inline size_t countValues(const char* p, const char* end) {
    size_t n = 0;
    while (p < end && *p != '\n') {
        p = nextValue<Mode::Grid>(p, end).next;
        ++n;
    }
    return n;
}

// Which bytes of one 64-byte block of the text are marks (comma, CR, LF, double quote),
// commas, and "stops": LF (a row ends) or double quote (the value goes the general way).
struct BlockBits {
    uint64_t marks;
    uint64_t comma;
    uint64_t stop;
};

MYCSV_HOT BlockBits blockBits(const char* base, const char* const end) {
    alignas(16) char tail[64];
    const char* src = base;
    if (end - base < 64) {
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, base, static_cast<size_t>(end - base));
        src = tail;
    }
    uint64_t comma = 0;
    uint64_t cr = 0;
    uint64_t stop = 0;
#if defined(__SSE2__)
    for (std::ptrdiff_t i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * i));
        comma |= uint64_t{eqMask(v, ',')} << (16 * i);
        cr |= uint64_t{eqMask(v, '\r')} << (16 * i);
        stop |= uint64_t{eqMask(v, '\n') | eqMask(v, '"')} << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        const char c = src[i];
        if (c == ',') comma |= bit;
        if (c == '\r') cr |= bit;
        if (c == '\n' || c == '"') stop |= bit;
    }
#endif
    return {comma | cr | stop, comma, stop};
}

// The cursor over the text's 64-byte blocks, shared by both ways of reading a row. Blocks are
// 64-byte steps from the text's start, so a block's bits are worked out once however many
// rows it holds.
struct Blocks {
    const char* begin;
    const char* end;
    const char* base;  // start of the block in `bb`
    BlockBits bb;

    Blocks(const char* b, const char* e) : begin(b), end(e), base(b), bb(blockBits(b, e)) {}

    // Moves to the block holding p.
    MYCSV_HOT void seek(const char* p) {
        const char* const want = begin + (static_cast<size_t>(p - begin) & ~size_t{63});
        if (want != base) {
            base = want;
            bb = blockBits(base, end);
        }
    }
};

// The common row: no double quote, no CR but one right before its LF, and no more commas than
// the header has fields. Then its fields are the segments between its commas and its line
// end, the last one only when the line ends in CR LF and the segment is not empty (the pattern
// gives that segment and an empty value at the CR, then the line's last value is dropped).
// Writes the row's cells and returns the byte after its LF, or nullptr when the row is not of
// that kind (nothing is then known to be written right and the general way redoes the row).
// The row's first byte is `a`, in the block `blk` holds; the row has a LF.
template <class Span>
MYCSV_HOT const char* fastRow(Blocks& blk, const char* a, size_t width, Span* const row,
                              size_t& fields) {
    const char* const begin = blk.begin;
    const char* seg = a;  // start of the current segment
    size_t i = 0;         // fields written
    uint64_t from = ~uint64_t{0} << (static_cast<size_t>(a - blk.base) & 63);
    for (;;) {
        const uint64_t stops = blk.bb.stop & from;
        const uint64_t cr = (blk.bb.marks & ~blk.bb.comma & ~blk.bb.stop) & from;
        const uint64_t firstStop = stops & (0 - stops);  // lowest stop bit, or 0
        const uint64_t before = firstStop == 0 ? ~uint64_t{0} : firstStop - 1;
        uint64_t commas = blk.bb.comma & from & before;
        if (i + static_cast<size_t>(__builtin_popcountll(commas)) > width) return nullptr;
        const uint64_t crBefore = cr & before;
        // A CR is only taken when it is the last byte before the LF.
        if (crBefore != 0 && (firstStop == 0 || crBefore != (firstStop >> 1))) {
            if (firstStop != 0 || crBefore != (uint64_t{1} << 63)) return nullptr;
            // A CR in the block's last byte: fine if the next block starts with the LF.
            if (blk.base + 64 >= blk.end || blk.base[64] != '\n') return nullptr;
        }
        // Each comma ends the segment since the previous one. The commas are taken eight at a
        // time whatever their number, so the loop's length hardly varies and costs no
        // mispredicted branch: steps past the last comma write cells that are written again
        // (the row checked above leaves room for them), and the segment start is set right
        // from the last comma after.
        if (commas != 0) {
            const uint32_t baseAt = static_cast<uint32_t>(blk.base - begin);
            const size_t count = static_cast<size_t>(__builtin_popcountll(commas));
            const unsigned last = 63u - static_cast<unsigned>(__builtin_clzll(commas));
            Span* const o = row + i;
            uint32_t start = static_cast<uint32_t>(seg - begin);
            uint64_t m = commas;
            for (size_t done = 0; done < count; done += 8) {
                for (size_t j = 0; j < 8; ++j) {
                    // countr_zero(0) is 64: harmless for the cells written past the end.
                    const uint32_t at = baseAt + static_cast<uint32_t>(std::countr_zero(m));
                    o[done + j] = Span{start, at - start};
                    start = at + 1;
                    m &= m - 1;
                }
            }
            i += count;
            seg = blk.base + last + 1;
        }
        if (firstStop == 0) {
            blk.base += 64;  // stays inside the text: the row's LF is still ahead
            blk.bb = blockBits(blk.base, blk.end);
            from = ~uint64_t{0};
            continue;
        }
        const char* const stop = blk.base + __builtin_ctzll(firstStop);
        if (*stop == '"') [[unlikely]] {
            // Taken here only as a plain quoted value: at a value's start, closed by a lone
            // quote before the line end, nothing doubled inside, followed by a comma or CR LF.
            // Its cell is the text between the quotes. Anything else goes the general way.
            if (stop != seg || crBefore != 0 || i >= width) return nullptr;
            const char* const close = findQuote<Mode::Grid>(stop + 1, blk.end);
            if (close == blk.end || *close != '"' || close == stop + 1 || close[1] == '"')
                return nullptr;
            // The row's LF is after the closing quote, so close[1] and close[2] are inside.
            const Span cell{static_cast<uint32_t>(stop + 1 - begin),
                            static_cast<uint32_t>(close - stop - 1)};
            if (close[1] == ',') {
                row[i++] = cell;
                seg = close + 2;
                blk.seek(seg);
                from = ~uint64_t{0} << (static_cast<size_t>(seg - blk.base) & 63);
                continue;
            }
            if (close[1] != '\r' || close[2] != '\n') return nullptr;
            // Values: the quoted one, then the empty one at the CR, dropped as the line's last.
            row[i] = cell;
            fields = i + 1;
            for (size_t c = i + 1; c < width; ++c) row[c] = Span{0, kAbsentLength};
            return close + 3;
        }
        const char* const lf = stop;
        const bool crlf = lf > a && lf[-1] == '\r';
        const char* const segEnd = crlf ? lf - 1 : lf;
        // i <= width, and the entry after the row is the next row's or a spare one.
        row[i] = Span{static_cast<uint32_t>(seg - begin), static_cast<uint32_t>(segEnd - seg)};
        size_t n = i + (segEnd > seg ? 1 : 0);
        n = crlf ? n : (n == 0 ? 0 : n - 1);
        fields = n;
        for (size_t c = n < width ? n : width; c < width; ++c) row[c] = Span{0, kAbsentLength};
        return lf + 1;
    }
}

// Fills all rows of the grid from the text. The grid's buffer `out` is a copy of the text, so
// a cell is its value's offset and length and most values cost no copy; a value with doubled
// quotes is reduced in place, into its own stretch of the buffer. `cells` has rows * width +
// kSpareCells entries: the spare ones take writes meant for no cell.
//
// Most rows go through fastRow. The others are read mark by mark: between two marks (comma,
// CR, LF, quote) a quote-free line holds exactly one segment, and the scan position after any
// comma or CR is the byte after it. So each comma gives one value (the segment before it),
// each CR gives the segment if it is not empty and then an empty value, and the LF gives the
// segment if not empty. Each step writes its cells at `seen` (clamped to the spare entries)
// and then counts only those that are values; a cell written but not counted is overwritten
// later. A run of commas is taken in one step. A quote sends one value through nextValue.
//
// The line's last value is not a field: it is taken back when the row ends, which is
// cheaper than holding each value back one step.
//
// Templated on the grid's private span type, which only the reader may name.
template <class Span, class OnWideRow>
MYCSV_HOT void fillRows(const char* const begin, const char* const end, size_t rows, size_t width,
                        Span* const cells, char* const out, OnWideRow&& onWideRow) {
    if (rows == 0) return;
    Blocks blk(begin, end);
    const char* a = begin;  // where the row (then the next segment) starts
    Span* row = cells;

    auto offset = [begin](const char* p) { return static_cast<uint32_t>(p - begin); };
    auto slot = [&](size_t i) { return row + (i < width ? i : width); };

    for (size_t r = 0; r < rows; ++r, row += width) {
        blk.seek(a);
        size_t fields = 0;
        if (const char* next = fastRow(blk, a, width, row, fields)) [[likely]] {
            if (fields > width) onWideRow(r, fields);
            a = next;
            continue;
        }

        blk.seek(a);
        uint64_t bits = blk.bb.marks & (~uint64_t{0} << (static_cast<size_t>(a - blk.base) & 63));
        size_t seen = 0;  // values of this row so far
        for (;;) {
            while (bits == 0) {
                blk.base += 64;  // stays inside the text: this row's LF is still ahead
                blk.bb = blockBits(blk.base, end);
                bits = blk.bb.marks;
            }
            const BlockBits& bb = blk.bb;
            const unsigned idx = static_cast<unsigned>(__builtin_ctzll(bits));
            const char* const s = blk.base + idx;
            const uint32_t len = static_cast<uint32_t>(s - a);

            if ((bb.stop >> idx) & 1) [[unlikely]] {
                if (*s == '\n') {
                    if (len != 0) *slot(seen++) = Span{offset(a), len};
                    fields = seen == 0 ? 0 : seen - 1;
                    for (size_t c = fields < width ? fields : width; c < width; ++c)
                        row[c] = Span{0, kAbsentLength};
                    if (fields > width) onWideRow(r, fields);
                    a = s + 1;
                    break;
                }
                // A double quote: this value, quoted run or bare, goes the general way.
                const Value v = nextValue<Mode::Grid>(a, end);
                const uint32_t at = offset(v.begin);
                const size_t n =
                    v.hasQuote ? copyReducingQuotes(v.begin, v.length, out + at) : v.length;
                *slot(seen++) = Span{at, static_cast<uint32_t>(n)};
                a = v.next;
                blk.seek(a);
                bits = blk.bb.marks & (~uint64_t{0} << (static_cast<size_t>(a - blk.base) & 63));
                continue;
            }

            *slot(seen) = Span{offset(a), len};
            if ((bb.comma >> idx) & 1) {
                // The comma ends the segment's value; the commas right after it are empty
                // values.
                ++seen;
                const uint64_t y = bb.comma >> idx;
                const uint64_t run = y & ~(y + 1);  // the commas from s on, as low bits
                const size_t k = ~y == 0 ? 64 : static_cast<size_t>(__builtin_ctzll(~y));
                // Stored in whole blocks (at least one, so a lone comma costs no branch); a
                // block may run into the next row or the spare entries, which are written
                // again later.
                const Span empties[2] = {Span{offset(s), 0}, Span{offset(s), 0}};
                size_t i = 0;
                do {
                    Span* const e = slot(seen + i);
                    for (size_t j = 0; j < kSpareCells; j += 2)
                        std::memcpy(e + j, empties, sizeof empties);
                    i += kSpareCells;
                } while (i + 1 < k);
                seen += k - 1;
                a = s + k;
                bits &= ~(run << idx);
            } else {
                // A CR: the segment if any, then an empty value.
                seen += len != 0;
                *slot(seen++) = Span{offset(s), 0};
                a = s + 1;
                bits &= bits - 1;
            }
        }
    }
}

// Line feeds in [p, end): each byte lane counts its matches, summed before a lane could wrap.
MYCSV_HOT size_t countLineFeeds(const char* p, const char* const end) {
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const size_t steps = std::min<size_t>(static_cast<size_t>(end - p) / 16, 255);
        __m128i lanes = zero;
        for (size_t i = 0; i < steps; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        n += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

// The scan leans on bit counts; x86-64 has the instructions only past its base level, and
// without them each count is a library call. So the scan is built twice and picked at run
// time.
#if defined(__x86_64__) && defined(__GNUC__)
#define MYCSV_BIT_TARGET __attribute__((target("popcnt,bmi,bmi2")))

bool hasBitInstructions() {
    static const bool ok = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2");
    return ok;
}

bool hasAvx2() {
    static const bool ok = __builtin_cpu_supports("avx2");
    return ok;
}

__attribute__((target("avx2"))) size_t countLineFeedsAvx2(const char* p, const char* end) {
    size_t n = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (end - p >= 32) {
        const size_t steps = std::min<size_t>(static_cast<size_t>(end - p) / 32, 255);
        __m256i lanes = zero;
        for (size_t i = 0; i < steps; ++i, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(v, lf));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        n += static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 3));
    }
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

template <class Span, class OnWideRow>
MYCSV_BIT_TARGET void fillRowsBits(const char* begin, const char* end, size_t rows, size_t width,
                                   Span* cells, char* out, OnWideRow&& onWideRow) {
    fillRows(begin, end, rows, width, cells, out, onWideRow);
}
#endif

size_t lineFeeds(const char* p, const char* end) {
#if defined(MYCSV_BIT_TARGET)
    if (hasAvx2()) return countLineFeedsAvx2(p, end);
#endif
    return countLineFeeds(p, end);
}

template <class Span, class OnWideRow>
void readRows(const char* begin, const char* end, size_t rows, size_t width, Span* cells, char* out,
              OnWideRow&& onWideRow) {
#if defined(MYCSV_BIT_TARGET)
    if (hasBitInstructions()) return fillRowsBits(begin, end, rows, width, cells, out, onWideRow);
#endif
    fillRows(begin, end, rows, width, cells, out, onWideRow);
}

std::string tableLabel(std::string_view tableName) {
    std::string s = "MyCSV: table '";
    s.append(tableName.empty() ? std::string_view("(unnamed)") : tableName);
    s.append("'");
    return s;
}

}  // namespace

void CsvGrid::allocate(size_t slots, size_t textSize) {
    slots_ = slots;
    textSize_ = textSize;
    // Left uninitialised (Span's constructor writes nothing): every byte is written after.
    const size_t textSlots = (textSize + sizeof(Span) - 1) / sizeof(Span);
    const size_t bytes = (slots + textSlots) * sizeof(Span);
    if (bytes == 0) {
        buf_.reset();
        return;
    }
    // A large table is written once, front to back, into fresh memory: with small pages
    // half its loading time is page faults. Aligned to a large page and marked, the system
    // can map it in large pages instead.
    const size_t align = bytes >= kLargeTable ? kLargePage : alignof(Span);
    void* raw = ::operator new (bytes, std::align_val_t{align});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (align == kLargePage) madvise(raw, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
#endif
    // Span is trivially copyable: the memory holds spans as soon as they are written.
    buf_ = std::unique_ptr<Span[], Free>(static_cast<Span*>(raw), Free(align));
}

void CsvGrid::Free::operator()(Span* p) const {
    ::operator delete (static_cast<void*>(p), std::align_val_t{align});
}

CsvGrid::CsvGrid(const CsvGrid& other) : rows_(other.rows_), cols_(other.cols_) {
    allocate(other.slots_, other.textSize_);
    if (buf_) {
        std::memcpy(buf_.get(), other.buf_.get(), slots_ * sizeof(Span));
        std::memcpy(text(), other.text(), textSize_);
    }
}

CsvGrid& CsvGrid::operator=(const CsvGrid& other) {
    if (this != &other) *this = CsvGrid(other);
    return *this;
}

CsvGrid::CsvGrid(CsvGrid&& other) noexcept
    : rows_(other.rows_),
      cols_(other.cols_),
      slots_(other.slots_),
      textSize_(other.textSize_),
      buf_(std::move(other.buf_)) {
    other.rows_ = other.cols_ = 0;
    other.slots_ = other.textSize_ = 0;
}

CsvGrid& CsvGrid::operator=(CsvGrid&& other) noexcept {
    if (this != &other) {
        rows_ = other.rows_;
        cols_ = other.cols_;
        slots_ = other.slots_;
        textSize_ = other.textSize_;
        buf_ = std::move(other.buf_);
        other.rows_ = other.cols_ = 0;
        other.slots_ = other.textSize_ = 0;
    }
    return *this;
}

Cell CsvGrid::at(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return std::nullopt;
    const Span& s =
        buf_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
    if (s.length == kAbsent) return std::nullopt;
    return std::string_view(text() + s.offset, s.length);
}

std::optional<std::string> CsvGrid::str(int row, int col) const {
    const Cell c = at(row, col);
    if (!c) return std::nullopt;
    return std::string(*c);
}

bool CsvGrid::is(int row, int col, std::string_view s) const {
    const Cell c = at(row, col);
    return c && *c == s;
}

int CsvGrid::replaceInCell(int row, int col, char from, char to) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return 0;
    const Span& s =
        buf_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
    if (s.length == kAbsent) return 0;
    int n = 0;
    char* p = text() + s.offset;
    for (uint32_t i = 0; i < s.length; ++i) {
        if (p[i] == from) {
            p[i] = to;
            ++n;
        }
    }
    return n;
}

CsvGrid MyCSV::CSVLoad(const platform::TextAsset& asset, platform::Log& log) {
    return SplitCsvGrid(asset.text, &log, asset.name);
}

std::vector<std::string> MyCSV::SplitCsvLine(std::string_view line) {
    std::vector<std::string> values;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        const Value v = nextValue<Mode::Line>(p, end);
        values.emplace_back(v.begin, v.length);
        p = v.next;
    }
    return values;
}

CsvGrid MyCSV::SplitCsvGrid(std::string_view text, platform::Log* log, std::string_view tableName) {
    static_assert(kAbsentLength == CsvGrid::kAbsent);
    CsvGrid grid;
    auto error = [&](const std::string& what) {
        if (log != nullptr) log->error(tableLabel(tableName) + what);
    };
    if (text.empty()) {
        error(" has an empty header line; it has no columns");
        return grid;
    }
    // Offsets are 32-bit, and the top value marks an absent cell.
    if (text.size() >= CsvGrid::kAbsent) {
        error(" is too large (" + std::to_string(text.size()) + " bytes); not loaded");
        return grid;
    }

    const char* const begin = text.data();
    const char* const end = begin + text.size();

    const size_t rows = lineFeeds(begin, end);

    const size_t headerValues = countValues(begin, end);
    size_t width = 0;
    if (headerValues == 0) {
        error(" has an empty header line; it has no columns");
    } else {
        width = headerValues - 1;
    }

    if (rows > static_cast<size_t>(INT_MAX) || width > static_cast<size_t>(INT_MAX) ||
        (width != 0 && rows > kMaxCells / width)) {
        error(" is too large (" + std::to_string(rows) + " rows x " + std::to_string(width) +
              " columns); not loaded");
        return grid;
    }

    // Rows end at a line feed, so a last line without one is not read. Said aloud: an editor
    // that drops the final line end would otherwise lose that row unnoticed.
    const size_t lastLf = rows == 0 ? std::string_view::npos : text.rfind('\n');
    const size_t tail = lastLf == std::string_view::npos ? text.size() : text.size() - lastLf - 1;
    if (tail != 0 && log != nullptr)
        log->warning(tableLabel(tableName) + " has no line end after its last line (row " +
                     std::to_string(rows) + ", " + std::to_string(tail) +
                     " bytes); that line is not read");

    grid.rows_ = static_cast<int>(rows);
    grid.cols_ = static_cast<int>(width);
    // Every cell is written by fillRows. Cells view into the copy of the text; nothing from
    // the last LF on belongs to a cell.
    if (rows == 0) return grid;
    grid.allocate(rows * width + kSpareCells, lastLf);
    std::memcpy(grid.text(), begin, lastLf);

    readRows(begin, end, rows, width, grid.buf_.get(), grid.text(), [&](size_t r, size_t fields) {
        error(" row " + std::to_string(r) + " has " + std::to_string(fields) +
              " fields, header has " + std::to_string(width) + "; dropped the extra fields");
    });
    return grid;
}

}  // namespace MyLib
