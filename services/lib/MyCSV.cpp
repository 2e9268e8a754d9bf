#include "services/lib/MyCSV.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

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
// through memory for every value.
#if defined(__GNUC__)
#define MYCSV_HOT inline __attribute__((always_inline))
#else
#define MYCSV_HOT inline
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

// Spans past a row of spans that buildRow may write: cells are stored in blocks of up to
// eight, and a row's last block may run past it.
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
inline const char* closeQuotedRun(const char* p, const char* end, bool& innerPair) {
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

// The grid is read in windows of text, each in two passes. The first classifies the window's
// 64-byte blocks: it keeps each block's commas and LFs as bits in the grid's mask and lists,
// as offsets from the text's start, each LF (`lf`) with the number of commas and LFs before it
// in the window (`rowSep`), and every double quote or CR that does not end a line (`odd`).
// The second goes through the rows the window ends: a row with nothing odd in it keeps only
// where it ends; any other has its separators listed from the mask (`sep`) and its cells
// built from them. A window is a few kilobytes, so its lists stay in the first-level cache.
constexpr size_t kWindowBlocks = 64;
// Entries the lists may be written or read past their count: separators are listed eight at
// a time, and cells are built from eight entries at a time.
constexpr size_t kListSlack = 64;
constexpr size_t kListCapacity = 1 + 64 * kWindowBlocks + kListSlack;
constexpr uint32_t kNoMark = UINT32_MAX;

// The marks of one 64-byte block, bit i for byte i.
struct Marks {
    uint64_t comma;
    uint64_t lf;
    uint64_t cr;
    uint64_t quote;
};

// Appends base + the index of every set bit of `bits` to `out` and returns the new end. They
// are written eight at a time whatever their number, so a block costs a branch per eight
// marks and not one per mark; the writes past the count are overwritten by the next block.
MYCSV_HOT uint32_t* appendBitsOneByOne(uint32_t* out, uint32_t base, uint64_t bits) {
    const auto count = static_cast<size_t>(std::popcount(bits));
    uint32_t* const next = out + count;
    size_t i = 0;
    do {
#pragma GCC unroll 8
        for (size_t j = 0; j < 8; ++j) {
            // countr_zero(0) is 64: harmless for the entries past the count.
            out[i + j] = base + static_cast<uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
        i += 8;
    } while (i < count);
    return next;
}

// The instructions every x86-64 has (SSE2), or plain code elsewhere.
struct Portable {
    // buildRow, kept out of the loop over a window's rows: inlined there, it would take the
    // registers the plain rows need. Defined after it.
    template <class Span>
    static size_t row(const char* begin, const char* end, const uint32_t* s, const uint32_t* lfAt,
                      const uint32_t*& odd, size_t width, Span* row, char* out);

    MYCSV_HOT static Marks marks(const char* p) {
        Marks m{0, 0, 0, 0};
#if defined(__SSE2__)
        for (size_t i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            m.comma |= uint64_t{eqMask(v, ',')} << (16 * i);
            m.lf |= uint64_t{eqMask(v, '\n')} << (16 * i);
            m.cr |= uint64_t{eqMask(v, '\r')} << (16 * i);
            m.quote |= uint64_t{eqMask(v, '"')} << (16 * i);
        }
#else
        for (int i = 0; i < 64; ++i) {
            const uint64_t bit = uint64_t{1} << i;
            if (p[i] == ',') m.comma |= bit;
            if (p[i] == '\n') m.lf |= bit;
            if (p[i] == '\r') m.cr |= bit;
            if (p[i] == '"') m.quote |= bit;
        }
#endif
        return m;
    }

    MYCSV_HOT static uint32_t* appendBits(uint32_t* out, uint32_t base, uint64_t bits) {
        return appendBitsOneByOne(out, base, bits);
    }

    MYCSV_HOT static void copyBlock(char* to, const char* from) {
        std::memcpy(to, from, 64);
    }

    // Entries from p on below q; the entries rise, and one at or above q follows.
    MYCSV_HOT static size_t countBelow(const uint32_t* p, uint32_t q) {
        size_t n = 0;
        while (p[n] < q) ++n;
        return n;
    }

    // Cells 0 to at least m-1 of a row from the separators around them: cell j lies between
    // sep[j] and sep[j + 1]. Written four at a time; the ones past m are written again later.
    template <class Span>
    MYCSV_HOT static void cells(const uint32_t* sep, size_t m, Span* row) {
#if defined(__SSE2__)
        const __m128i one = _mm_set1_epi32(1);
        for (size_t j = 0; j < m; j += 4) {
            const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sep + j));
            const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sep + j + 1));
            const __m128i start = _mm_add_epi32(prev, one);
            const __m128i len = _mm_sub_epi32(cur, start);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), _mm_unpacklo_epi32(start, len));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j + 2),
                             _mm_unpackhi_epi32(start, len));
        }
#else
        for (size_t j = 0; j < m; ++j) row[j] = Span{sep[j] + 1, sep[j + 1] - sep[j] - 1};
#endif
    }

    // Absent cells from `row` on, at least n of them, four at a time.
    template <class Span>
    MYCSV_HOT static void absent(Span* row, size_t n) {
        size_t j = 0;
        do {
            for (size_t k = 0; k < 4; ++k) row[j + k] = Span{0, kAbsentLength};
            j += 4;
        } while (j < n);
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// The indices of the set bits of each byte value, lowest first.
struct BitIndex {
    alignas(8) uint8_t at[256][8];
};

constexpr BitIndex makeBitIndex() {
    BitIndex t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned n = 0;
        for (uint8_t i = 0; i < 8; ++i)
            if ((b >> i) & 1u) t.at[b][n++] = i;
    }
    return t;
}

alignas(64) constexpr BitIndex kBitIndex = makeBitIndex();

// How far each byte value's entries move a list's end, in bytes.
struct BitBytes {
    uint64_t of[256];
};

constexpr BitBytes makeBitBytes() {
    BitBytes t{};
    for (unsigned b = 0; b < 256; ++b) t.of[b] = 4 * static_cast<uint64_t>(std::popcount(b));
    return t;
}

alignas(64) constexpr BitBytes kBitBytes = makeBitBytes();

#define MYCSV_AVX2_TARGET "avx2,bmi,bmi2,popcnt"
// Not forced inline: the templates that call these carry no target of their own. The one
// function built for the target takes them all in (see fillRowsAvx2).
#define MYCSV_AVX2 inline __attribute__((target(MYCSV_AVX2_TARGET)))

// The same with 32-byte vectors, for the processors that have them.
struct Avx2 {
    // buildRow, kept out of the loop over a window's rows: inlined there, it would take the
    // registers the plain rows need. Defined after it.
    template <class Span>
    static size_t row(const char* begin, const char* end, const uint32_t* s, const uint32_t* lfAt,
                      const uint32_t*& odd, size_t width, Span* row, char* out);

    MYCSV_AVX2 static uint64_t eq64(__m256i lo, __m256i hi, char c) {
        const __m256i k = _mm256_set1_epi8(c);
        const auto l = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, k)));
        const auto h = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, k)));
        return uint64_t{l} | (uint64_t{h} << 32);
    }

    MYCSV_AVX2 static Marks marks(const char* p) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        return {eq64(lo, hi, ','), eq64(lo, hi, '\n'), eq64(lo, hi, '\r'), eq64(lo, hi, '"')};
    }

    MYCSV_AVX2 static size_t countBelow(const uint32_t* p, uint32_t q) {
        // Unsigned order through signed compares: both sides with the top bit flipped.
        const __m256i flip = _mm256_set1_epi32(INT32_MIN);
        const __m256i limit = _mm256_xor_si256(_mm256_set1_epi32(static_cast<int>(q)), flip);
        size_t n = 0;
        for (;;) {
            const __m256i v =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n)), flip);
            const auto below = static_cast<unsigned>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, v))));
            if (below != 0xFFu) return n + static_cast<size_t>(std::countr_one(below));
            n += 8;
        }
    }

    MYCSV_AVX2 static void copyBlock(char* to, const char* from) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), hi);
    }

    // As the plain appendBits, but eight bits at a time from a table: taking the bits one by
    // one is a chain of dependent steps, each waiting for the one before.
    MYCSV_AVX2 static uint32_t* appendBits(uint32_t* out, uint32_t base, uint64_t bits) {
        __m256i at = _mm256_set1_epi32(static_cast<int>(base));
        const __m256i eight = _mm256_set1_epi32(8);
        // The mask's bytes are read back from memory: a load per byte costs less than
        // shifting and masking each out of the register, and both tables take them as
        // indices as they are.
        alignas(8) uint8_t bytes[8];
        std::memcpy(bytes, &bits, sizeof bytes);
        asm("" : "+m"(bytes));
        auto* o = reinterpret_cast<char*>(out);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const unsigned b = bytes[k];
            const __m256i v = _mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitIndex.at[b])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_add_epi32(v, at));
            o += kBitBytes.of[b];
            at = _mm256_add_epi32(at, eight);
            // Kept a running sum: left alone, the compiler makes each block's eight offsets
            // anew from constants.
            asm("" : "+x"(at));
        }
        return reinterpret_cast<uint32_t*>(o);
    }

    template <class Span>
    MYCSV_AVX2 static void cells(const uint32_t* sep, size_t m, Span* row) {
        const __m256i one = _mm256_set1_epi32(1);
        for (size_t j = 0; j < m; j += 8) {
            const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sep + j));
            const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sep + j + 1));
            const __m256i start = _mm256_add_epi32(prev, one);
            const __m256i len = _mm256_sub_epi32(cur, start);
            // Interleaved within each 16-byte half: cells 0, 1, 4, 5 and 2, 3, 6, 7.
            const __m256i lo = _mm256_unpacklo_epi32(start, len);
            const __m256i hi = _mm256_unpackhi_epi32(start, len);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j),
                                _mm256_permute2x128_si256(lo, hi, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j + 4),
                                _mm256_permute2x128_si256(lo, hi, 0x31));
        }
    }

    template <class Span>
    MYCSV_AVX2 static void absent(Span* row, size_t n) {
        // An absent cell: offset 0, length kAbsentLength.
        constexpr uint64_t kAbsentCell = uint64_t{kAbsentLength} << 32;
        const __m256i v = _mm256_set1_epi64x(static_cast<long long>(kAbsentCell));
        size_t j = 0;
        do {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), v);
            j += 4;
        } while (j < n);
    }
};
#endif

// A window's lists (see kWindowBlocks); each holds kListCapacity entries.
struct Lists {
    uint32_t* sep;  // one row's separators, listed when it goes the general way
    uint32_t* rowSep;
    uint32_t* lf;  // where each of the window's rows ends
    uint32_t* odd;
    size_t rows;  // rowSep entries: the rows the window ends
};

constexpr size_t roundToBlock(size_t n) {
    return (n + 63) & ~size_t{63};
}

// The lists' write positions while a window's blocks are read.
struct ListEnds {
    uint32_t seps;  // commas and LFs so far, and the entry before the window's first row
    uint32_t* rowSep;
    uint32_t* lf;
    uint32_t* odd;
    uint64_t* mask;         // the grid's separator bits, a word per block
    std::string_view text;  // the whole table, for the rare look past a block
};

// One block's marks into the mask and the lists. `from` leaves the bytes before a row's start
// out of the lists (only in a window's first block); `copy` says the block is not yet in the
// grid's text.
template <class Isa>
MYCSV_HOT void listBlock(const char* src, uint32_t at, uint64_t from, bool copy, char* const out,
                         ListEnds& e) {
    const Marks m = Isa::marks(src);
    if (copy) Isa::copyBlock(out + at, src);
    // The whole block's, also in a window's first: it was written the same before.
    e.mask[at >> 6] = m.comma | m.lf;
    const uint64_t seps = (m.comma | m.lf) & from;
    const uint64_t lf = m.lf & from;
    // A CR is ordinary only right before an LF; one in a block's last byte is looked at
    // with the odd marks, so that other blocks need not look into the next.
    const uint64_t odds = (m.quote | (m.cr & ~(m.lf >> 1))) & from;

    // Each LF, and how many separators come before it: those before this block plus this
    // block's below it. Two are written whatever their number, as in appendBits.
    const uint32_t first = e.seps;
    const auto lfs = static_cast<size_t>(std::popcount(lf));
    uint64_t l = lf;
    for (size_t i = 0; i < 2; ++i) {
        e.rowSep[i] = first + static_cast<uint32_t>(std::popcount(seps & ((l & (0 - l)) - 1)));
        e.lf[i] = at + static_cast<uint32_t>(std::countr_zero(l));
        l &= l - 1;
    }
    for (size_t i = 2; i < lfs; ++i) {
        e.rowSep[i] = first + static_cast<uint32_t>(std::popcount(seps & ((l & (0 - l)) - 1)));
        e.lf[i] = at + static_cast<uint32_t>(std::countr_zero(l));
        l &= l - 1;
    }
    e.rowSep += lfs;
    e.lf += lfs;
    e.seps = first + static_cast<uint32_t>(std::popcount(seps));
    // One branch per block with quotes, not one per quote.
    if (odds != 0) [[unlikely]] {
        if (odds == uint64_t{1} << 63 && (m.quote >> 63) == 0 && e.text.size() - at > 64 &&
            e.text[at + 64] == '\n')
            return;
        // Few: a quoted value has two. Two are written whatever their number.
        uint64_t o = odds;
        e.odd[0] = at + static_cast<uint32_t>(std::countr_zero(o));
        o &= o - 1;
        e.odd[1] = at + static_cast<uint32_t>(std::countr_zero(o));
        o &= o - 1;
        uint32_t* const oddEnd = e.odd + std::popcount(odds);
        for (uint32_t* p = e.odd + 2; p < oddEnd; ++p) {
            *p = at + static_cast<uint32_t>(std::countr_zero(o));
            o &= o - 1;
        }
        e.odd = oddEnd;
    }
}

// The first pass over the blocks from the one holding `a` (a row's first byte) to the
// window's end. Bytes before `a` are left out. The blocks' separator bits go to `mask`, and
// the blocks from `copied` on are also copied to the grid's
// text (whose size is the text's rounded up to whole blocks): the copy costs nothing more
// than the loads the marks need anyway. Blocks before `copied` are never written again, as
// values reduced in place may lie there.
template <class Isa>
MYCSV_HOT void listMarks(const char* const begin, const char* const end, const char* a,
                         char* const out, uint64_t* const mask, size_t& copied, Lists& lists) {
    const auto offset = static_cast<size_t>(a - begin);
    const char* base = begin + (offset & ~size_t{63});
    const char* const stop = end - base > static_cast<std::ptrdiff_t>(64 * kWindowBlocks)
                                 ? base + 64 * kWindowBlocks
                                 : end;
    ListEnds e{1,         lists.rowSep, lists.lf,
               lists.odd, mask,         {begin, static_cast<size_t>(end - begin)}};
    // The blocks wholly inside the text go the short way: only the window's first block may
    // start before the row, and only the text's last block is short.
    const char* const fullStop = base + ((stop - base) & ~std::ptrdiff_t{63});
    uint64_t from = ~uint64_t{0} << (offset & 63);
    if (base < fullStop) {
        const auto at = static_cast<uint32_t>(base - begin);
        listBlock<Isa>(base, at, from, at >= copied, out, e);
        base += 64;
        from = ~uint64_t{0};
        for (; base < fullStop; base += 64) {
            const auto at2 = static_cast<uint32_t>(base - begin);
            listBlock<Isa>(base, at2, ~uint64_t{0}, at2 >= copied, out, e);
        }
    }
    if (base < stop) [[unlikely]] {
        // The text's last bytes, short of a block. Zero bytes are no marks.
        alignas(32) char tail[64];
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, base, static_cast<size_t>(stop - base));
        const auto at = static_cast<uint32_t>(base - begin);
        listBlock<Isa>(tail, at, from, at >= copied, out, e);
    }
    *e.odd = kNoMark;
    lists.rows = static_cast<size_t>(e.rowSep - lists.rowSep);
    copied = std::max(copied, roundToBlock(static_cast<size_t>(stop - begin)));
}

// The row starting at `a` read value by value without the lists, for a row longer than a
// window. Each value is written at its index (clamped to the spare entry after the row), so
// the line's last value, which is no field, is overwritten by the absent cells after it.
// Returns the byte after the row's LF.
template <class Span>
MYCSV_HOT const char* slowRow(const char* const begin, const char* const end, const char* a,
                              size_t width, Span* const row, char* const out, size_t& fields) {
    size_t seen = 0;
    const char* p = a;
    while (*p != '\n') {
        const Value v = nextValue<Mode::Grid>(p, end);
        const auto at = static_cast<uint32_t>(v.begin - begin);
        const size_t n = v.hasQuote ? copyReducingQuotes(v.begin, v.length, out + at) : v.length;
        row[seen < width ? seen : width] = Span{at, static_cast<uint32_t>(n)};
        ++seen;
        p = v.next;
    }
    fields = seen == 0 ? 0 : seen - 1;
    for (size_t c = fields < width ? fields : width; c < width; ++c)
        row[c] = Span{0, kAbsentLength};
    return p + 1;
}

// The rest of a row from `pos`, value by value, where the row is not plain: `next` is the
// first separator from pos on and `odd` the first odd mark. A segment between separators
// with nothing odd in it is a plain value; where something odd is, one value goes the general
// way and may run over separators (commas inside quotes). Returns the row's values in all.
template <class Span>
MYCSV_HOT size_t oddTail(const char* const begin, const char* const end, uint32_t pos,
                         const uint32_t* next, const uint32_t* odd, size_t seen, size_t width,
                         Span* const row, char* const out) {
    auto put = [&](uint32_t at, uint32_t length) {
        row[seen < width ? seen : width] = Span{at, length};
        ++seen;
    };
    for (;;) {
        const uint32_t segEnd = *next;
        if (*odd >= segEnd) {
            if (begin[segEnd] == ',') {
                put(pos, segEnd - pos);
                pos = segEnd + 1;
                ++next;
                continue;
            }
            // The LF: the segment before it, then the empty value at a CR ending the line.
            const uint32_t crlf = segEnd > pos && begin[segEnd - 1] == '\r' ? 1 : 0;
            if (segEnd - crlf != pos) put(pos, segEnd - crlf - pos);
            if (crlf != 0) put(segEnd - 1, 0);
            return seen;
        }
        const Value v = nextValue<Mode::Grid>(begin + pos, end);
        const auto at = static_cast<uint32_t>(v.begin - begin);
        put(at, static_cast<uint32_t>(v.hasQuote ? copyReducingQuotes(v.begin, v.length, out + at)
                                                 : v.length));
        pos = static_cast<uint32_t>(v.next - begin);
        while (*next < pos) ++next;
        while (*odd < pos) ++odd;
        if (begin[pos] == '\n') return seen;
    }
}

// One row's cells. `s` points at the separator before the row in `sep`, `lfAt` at the row's
// LF there, and `odd` at the first odd mark from the row's start on; it is left past the row.
// Returns the row's field count.
//
// A plain stretch of the row has its values between its separators, each comma ending one;
// at CR LF the pattern also gives an empty value at the CR. The line's last value is dropped,
// so the segment after the last comma is a field only when it is not empty and the line ends
// in CR LF, and with a bare LF and an empty last segment the value before the last comma is
// dropped too. An odd mark sends the value it lies in the general way; the cells before it
// are still taken from the separators, and so are those after it when the value ends in a
// comma.
template <class Isa, class Span>
MYCSV_HOT size_t buildRow(const char* const begin, const char* const end, const uint32_t* s,
                          const uint32_t* const lfAt, const uint32_t*& odd, size_t width,
                          Span* const row, char* const out) {
    const uint32_t lf = *lfAt;
    size_t seen = 0;  // values so far
    auto clamp = [width](size_t i) { return i < width ? i : width; };
    while (*odd < lf) [[unlikely]] {
            // The plain values before the segment the mark lies in.
            const size_t before = Isa::countBelow(s + 1, *odd);
            const size_t at = clamp(seen);
            Isa::cells(s, std::min(before, width - at), row + at);
            seen += before;
            s += before;
            const uint32_t valueAt = s[0] + 1;  // wraps to 0 before the first row
            if (const uint32_t q = *odd; q == valueAt && begin[q] == '"') {
                // A quoted value that opens the value and closes right before a comma, read
                // from the marks alone: its quotes are the odd marks, pairs next to each other.
                uint32_t c = odd[1];
                size_t i = 1;
                while (c < lf && begin[c] == '"' && odd[i + 1] == c + 1 && begin[c + 1] == '"') {
                    i += 2;
                    c = odd[i];
                }
                if (c < lf && begin[c] == '"' && begin[c + 1] == ',' && (i > 1 || c > q + 1)) {
                    const uint32_t len = c - q - 1;
                    row[clamp(seen)] = Span{
                        q + 1,
                        static_cast<uint32_t>(
                            i > 1 ? copyReducingQuotes(begin + q + 1, len, out + q + 1) : len)};
                    ++seen;
                    odd += i + 1;
                    s += Isa::countBelow(s + 1, c + 2);
                    continue;
                }
            }
            const Value v = nextValue<Mode::Grid>(begin + valueAt, end);
            const auto from = static_cast<uint32_t>(v.begin - begin);
            const size_t n =
                v.hasQuote ? copyReducingQuotes(v.begin, v.length, out + from) : v.length;
            row[clamp(seen)] = Span{from, static_cast<uint32_t>(n)};
            ++seen;
            const auto pos = static_cast<uint32_t>(v.next - begin);
            s += Isa::countBelow(s + 1, pos);
            odd += Isa::countBelow(odd, pos);
            if (s[0] + 1 != pos) [[unlikely]] {
                // The value did not end in a comma: the rest goes value by value.
                seen = oddTail(begin, end, pos, s + 1, odd, seen, width, row, out);
                while (*odd < lf) ++odd;
                const size_t fields = seen == 0 ? 0 : seen - 1;
                for (size_t c = clamp(fields); c < width; ++c) row[c] = Span{0, kAbsentLength};
                return fields;
            }
        }
    const auto n = static_cast<size_t>(lfAt - s) - 1;  // commas left
    const uint32_t lastStart = s[n] + 1;
    // The byte before the LF is the last segment's unless that is empty, and then it is a
    // separator, never a CR; the first row's LF may be the text's first byte.
    const uint32_t crlf = begin[lf - (lf != 0 ? 1 : 0)] == '\r' ? 1 : 0;
    const uint32_t lastLen = lf - crlf - lastStart;
    const size_t values = seen + n + (lastLen != 0 ? 1 : 0) + crlf;
    const size_t fields = values == 0 ? 0 : values - 1;
    const size_t at = clamp(seen);
    const size_t m = std::min(n, width - at);
    Isa::cells(s, m, row + at);
    // Chosen without a branch: whether the last segment is a field hardly follows a pattern.
    const uint32_t isField = fields > seen + n ? ~uint32_t{0} : 0;
    row[at + m] = Span{lastStart & isField, (lastLen & isField) | ~isField};
    // A row with all its columns has every cell written now; only a short one has more.
    const size_t filled = clamp(fields);
    if (filled < at + m || at + m + 1 < width) [[unlikely]]
        Isa::absent(row + filled, width - filled);
    return fields;
}

template <class Span>
__attribute__((noinline)) size_t Portable::row(const char* begin, const char* end,
                                               const uint32_t* s, const uint32_t* lfAt,
                                               const uint32_t*& odd, size_t width, Span* row,
                                               char* out) {
    return buildRow<Portable>(begin, end, s, lfAt, odd, width, row, out);
}

#if defined(MYCSV_AVX2_TARGET)
template <class Span>
__attribute__((noinline, flatten, target(MYCSV_AVX2_TARGET))) size_t Avx2::row(
    const char* begin, const char* end, const uint32_t* s, const uint32_t* lfAt,
    const uint32_t*& odd, size_t width, Span* row, char* out) {
    return buildRow<Avx2>(begin, end, s, lfAt, odd, width, row, out);
}
#endif

// Fills all rows of the grid from the text into `sink` (see SplitCsvGrid) and returns their
// number. The grid's text is a copy of the table's, so a cell is its value's offset and
// length and most values cost no copy; a value with doubled quotes is reduced in place, into
// its own stretch of the text. A plain row, with nothing odd and no more commas than the
// header, keeps only where it ends (its cells are found in the mask when read); any other is
// built as spans, from its separators listed again from the mask. Reads every row up to the LF
// at `last`.
template <class Isa, class Sink, class OnWideRow>
MYCSV_HOT size_t fillRows(const char* const begin, const char* const end, const char* const last,
                          size_t width, Sink& sink, uint32_t* const listBuf,
                          OnWideRow&& onWideRow) {
    using RowAt = typename Sink::RowAt;
    Lists lists{listBuf, listBuf + kListCapacity, listBuf + 2 * kListCapacity,
                listBuf + 3 * kListCapacity, 0};
    const char* a = begin;  // the next row's first byte
    size_t r = 0;
    size_t copied = 0;
    while (a <= last) {
        listMarks<Isa>(begin, end, a, sink.text(), sink.mask(), copied, lists);
        sink.reserve(a, r, std::max<size_t>(lists.rows, 1));
        if (lists.rows == 0) [[unlikely]] {
            // A row longer than a window. Its text is copied first, up to a block's end, as
            // its values may be reduced in place.
            const auto lf = static_cast<size_t>(findByte(a, end, '\n') - begin);
            const size_t upTo = roundToBlock(lf + 1);
            const size_t size = static_cast<size_t>(end - begin);
            std::memcpy(sink.text() + copied, begin + copied, std::min(upTo, size) - copied);
            copied = upTo;
            size_t fields = 0;
            const uint32_t first = sink.spanRow();
            a = slowRow(begin, end, a, width, sink.spans() + first, sink.text(), fields);
            sink.rowAt()[r] = RowAt{static_cast<uint32_t>(lf), Sink::kSpanRow | first};
            if (fields > width) onWideRow(r, fields);
            ++r;
            continue;
        }
        const uint32_t* odd = lists.odd;
        RowAt* rowAt = sink.rowAt() + r;  // taken again when a row of spans may move the store
        auto start = static_cast<uint32_t>(a - begin);  // the row's first byte
        uint32_t prev = 0;  // separators before the row's, the entry before it counted
        for (size_t i = 0; i < lists.rows; ++i, ++r) {
            const uint32_t lf = lists.lf[i];
            const uint32_t at = lists.rowSep[i];
            const size_t n = at - prev - 1;  // commas
            if (*odd < lf || n > width) [[unlikely]] {
                const uint32_t first = sink.spanRow();
                rowAt = sink.rowAt() + (r - i);
                // The row's separators, listed from the mask after the offset before the row.
                uint32_t* const s = lists.sep;
                s[0] = start - 1;  // wraps to the top for the first row
                uint32_t* e = s + 1;
                const uint64_t* const mask = sink.mask();
                for (uint32_t w = start >> 6; w <= lf >> 6; ++w) {
                    uint64_t bits = mask[w];
                    if (w == start >> 6) bits &= ~uint64_t{0} << (start & 63);
                    if (w == lf >> 6) bits &= (uint64_t{2} << (lf & 63)) - 1;  // 0 - 1 at 63
                    e = Isa::appendBits(e, w * 64, bits);
                }
                const size_t fields =
                    Isa::row(begin, end, s, e - 1, odd, width, sink.spans() + first, sink.text());
                rowAt[i] = RowAt{lf, Sink::kSpanRow | first};
                if (fields > width) onWideRow(r, fields);
            } else {
                // The byte before the LF is the last segment's unless that is empty, and then
                // it is a separator, never a CR; the first row's LF may be the text's first.
                const uint32_t crlf = begin[lf - (lf != 0 ? 1 : 0)] == '\r' ? 1 : 0;
                rowAt[i] = RowAt{lf, crlf};
                // With as many commas as the header, a last segment before a CR is one field
                // too many (the line's last value, the empty one at the CR, is no field). The
                // segment is empty when a comma, or nothing, comes before the CR.
                if (n == width) [[unlikely]] {
                    if (crlf != 0 && lf - 1 > start && begin[lf - 2] != ',') onWideRow(r, n + 1);
                }
            }
            prev = at;
            start = lf + 1;
        }
        a = begin + start;
    }
    return r;
}

// Bytes c in [p, end): each byte lane counts its matches, summed before a lane could wrap.
MYCSV_HOT size_t countBytes(const char* p, const char* const end, char c) {
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(c);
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
    for (; p < end; ++p) n += *p == c;
    return n;
}

#if defined(MYCSV_AVX2_TARGET)
// The wide vectors and the bit instructions are past x86-64's base level, so the reader is
// built twice and the processor picks. A build for one processor (or a sanitizer run that
// wants the plain path) may turn the pick off with MYCSV_PORTABLE.
bool hasAvx2() {
#if defined(MYCSV_PORTABLE)
    return false;
#else
    static const bool ok = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return ok;
#endif
}

__attribute__((target(MYCSV_AVX2_TARGET))) size_t countBytesAvx2(const char* p, const char* end,
                                                                 char c) {
    size_t n = 0;
    const __m256i lf = _mm256_set1_epi8(c);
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
    for (; p < end; ++p) n += *p == c;
    return n;
}

// Flattened: every call in it is inlined, so the vector steps land in code built for them.
template <class Sink, class OnWideRow>
__attribute__((target(MYCSV_AVX2_TARGET), flatten)) size_t fillRowsAvx2(
    const char* begin, const char* end, const char* last, size_t width, Sink& sink,
    uint32_t* listBuf, OnWideRow&& onWideRow) {
    return fillRows<Avx2>(begin, end, last, width, sink, listBuf, onWideRow);
}
#endif

size_t count(const char* p, const char* end, char c) {
#if defined(MYCSV_AVX2_TARGET)
    if (hasAvx2()) return countBytesAvx2(p, end, c);
#endif
    return countBytes(p, end, c);
}

size_t lineFeeds(const char* p, const char* end) {
    return count(p, end, '\n');
}

template <class Sink, class OnWideRow>
size_t readRows(const char* begin, const char* end, const char* last, size_t width, Sink& sink,
                OnWideRow&& onWideRow) {
    // Kept per thread: tables are loaded often, and the lists would otherwise be allocated
    // and cleared each time. They are read a few entries past what the first pass wrote;
    // zeroed once, those entries are never unset memory.
    thread_local const std::unique_ptr<uint32_t[]> listBuf(new uint32_t[4 * kListCapacity]());
#if defined(MYCSV_AVX2_TARGET)
    if (hasAvx2()) return fillRowsAvx2(begin, end, last, width, sink, listBuf.get(), onWideRow);
#endif
    return fillRows<Portable>(begin, end, last, width, sink, listBuf.get(), onWideRow);
}

std::string tableLabel(std::string_view tableName) {
    std::string s = "MyCSV: table '";
    s.append(tableName.empty() ? std::string_view("(unnamed)") : tableName);
    s.append("'");
    return s;
}

}  // namespace

namespace {

// The first n entries of `from` into `to`, which takes its count of entries in use.
template <class Part>
void copyPart(Part& to, const Part& from, size_t n) {
    if (n != 0) std::memcpy(to.data, from.data, n * sizeof(*from.data));
    to.used = from.used;
}

}  // namespace

void CsvGrid::allocate(size_t text, size_t rows, size_t spans, bool keep) {
    // Each part on a cache line of its own.
    auto room = [](size_t bytes) { return (bytes + 63) & ~size_t{63}; };
    const size_t words = (text + 63) / 64;
    const size_t maskAt = room(rows * sizeof(RowAt));
    const size_t spansAt = maskAt + room(words * sizeof(uint64_t));
    const size_t textAt = spansAt + room(spans * sizeof(Span));
    const size_t bytes = textAt + room(text);
    std::unique_ptr<char[], Free> store;
    if (bytes != 0) {
        // A large table is written once, front to back, into fresh memory: with small pages
        // half its loading time is page faults. Aligned to a large page and marked, the
        // system can map it in large pages instead.
        const size_t align = bytes >= kLargeTable ? kLargePage : 64;
        void* raw = ::operator new (bytes, std::align_val_t{align});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (align == kLargePage) madvise(raw, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
#endif
        store = std::unique_ptr<char[], Free>(static_cast<char*>(raw), Free(align));
    }
    char* const base = store.get();
    // Left unset: every entry is written before it is read. The entries are trivially
    // copyable, so the memory holds them as soon as they are written.
    Part<RowAt> newRows{reinterpret_cast<RowAt*>(base), rows, 0};
    Part<uint64_t> newMask{reinterpret_cast<uint64_t*>(base + maskAt), words, 0};
    Part<Span> newSpans{reinterpret_cast<Span*>(base + spansAt), spans, 0};
    Part<char> newText{base + textAt, text, 0};
    if (keep) {
        copyPart(newRows, rowAt_, std::min(rowAt_.capacity, rows));
        copyPart(newMask, mask_, std::min(mask_.capacity, words));
        copyPart(newSpans, spans_, spans_.used);
        copyPart(newText, text_, std::min(text_.capacity, text));
    }
    store_ = std::move(store);
    rowAt_ = newRows;
    mask_ = newMask;
    spans_ = newSpans;
    text_ = newText;
}

CsvGrid::CsvGrid(const CsvGrid& other) : rows_(other.rows_), cols_(other.cols_) {
    allocate(other.text_.used, other.rowAt_.used, other.spans_.used, false);
    copyPart(text_, other.text_, other.text_.used);
    copyPart(mask_, other.mask_, mask_.capacity);
    copyPart(rowAt_, other.rowAt_, other.rowAt_.used);
    copyPart(spans_, other.spans_, other.spans_.used);
}

CsvGrid& CsvGrid::operator=(const CsvGrid& other) {
    if (this != &other) *this = CsvGrid(other);
    return *this;
}

CsvGrid::CsvGrid(CsvGrid&& other) noexcept
    : rows_(std::exchange(other.rows_, 0)),
      cols_(std::exchange(other.cols_, 0)),
      store_(std::move(other.store_)),
      text_(std::exchange(other.text_, {})),
      mask_(std::exchange(other.mask_, {})),
      rowAt_(std::exchange(other.rowAt_, {})),
      spans_(std::exchange(other.spans_, {})) {}

CsvGrid& CsvGrid::operator=(CsvGrid&& other) noexcept {
    if (this != &other) {
        rows_ = std::exchange(other.rows_, 0);
        cols_ = std::exchange(other.cols_, 0);
        store_ = std::move(other.store_);
        text_ = std::exchange(other.text_, {});
        mask_ = std::exchange(other.mask_, {});
        rowAt_ = std::exchange(other.rowAt_, {});
        spans_ = std::exchange(other.spans_, {});
    }
    return *this;
}

std::optional<CsvGrid::Span> CsvGrid::span(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return std::nullopt;
    const RowAt here = rowAt_.data[static_cast<size_t>(row)];
    const auto c = static_cast<uint32_t>(col);
    if ((here.extra & kSpanRow) != 0) {
        const Span s = spans_.data[(here.extra & ~kSpanRow) + c];
        if (s.length == kAbsent) return std::nullopt;
        return s;
    }
    // A plain row: its cells lie between its commas, from the byte after the LF before it.
    // After the last comma comes the line's last value, which is dropped; at CR LF the pattern
    // also gives an empty value at the CR, so there the segment after the last comma is a
    // cell when it is not empty.
    const uint32_t start = row == 0 ? 0 : rowAt_.data[static_cast<size_t>(row) - 1].end + 1;
    const uint32_t n = commas(start, here.end);
    const uint32_t lastStart = n == 0 ? start : comma(start, n - 1) + 1;
    const uint32_t lastLen = here.end - here.extra - lastStart;
    const uint32_t values = n + (lastLen != 0 ? 1 : 0) + here.extra;
    if (c + 1 >= values) return std::nullopt;
    if (c == n) return Span{lastStart, lastLen};
    const uint32_t from = c == 0 ? start : comma(start, c - 1) + 1;
    return Span{from, comma(from, 0) - from};
}

uint32_t CsvGrid::commas(uint32_t from, uint32_t to) const {
    if (from >= to) return 0;
    size_t w = from >> 6;
    const size_t last = (to - 1) >> 6;
    uint64_t bits = mask_.data[w] & (~uint64_t{0} << (from & 63));
    uint32_t n = 0;
    for (; w < last; bits = mask_.data[++w]) n += static_cast<uint32_t>(std::popcount(bits));
    // Up to the bit of byte to - 1; at a word's last bit the mask wraps to all ones.
    bits &= (uint64_t{2} << ((to - 1) & 63)) - 1;
    return n + static_cast<uint32_t>(std::popcount(bits));
}

uint32_t CsvGrid::comma(uint32_t from, uint32_t k) const {
    size_t w = from >> 6;
    uint64_t bits = mask_.data[w] & (~uint64_t{0} << (from & 63));
    for (auto here = static_cast<uint32_t>(std::popcount(bits)); k >= here;
         here = static_cast<uint32_t>(std::popcount(bits))) {
        k -= here;
        bits = mask_.data[++w];
    }
    for (; k > 0; --k) bits &= bits - 1;
    return static_cast<uint32_t>(w * 64) + static_cast<uint32_t>(std::countr_zero(bits));
}

Cell CsvGrid::at(int row, int col) const {
    const std::optional<Span> s = span(row, col);
    if (!s) return std::nullopt;
    return std::string_view(text_.data + s->offset, s->length);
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
    const std::optional<Span> s = span(row, col);
    if (!s) return 0;
    int n = 0;
    char* p = text_.data + s->offset;
    for (uint32_t i = 0; i < s->length; ++i) {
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

    const size_t headerValues = countValues(begin, end);
    size_t width = 0;
    if (headerValues == 0) {
        error(" has an empty header line; it has no columns");
    } else {
        width = headerValues - 1;
    }

    // Every row ends at an LF, so a text this small cannot hold too many cells, and its rows
    // are counted while they are read: a pass of its own over the text would cost a tenth of
    // the reading. A larger one is counted first, so one with too many cells is refused before
    // anything is allocated. A row costs as much as a cell even in a table with no columns.
    const size_t perRow = std::max<size_t>(width, 1);
    const bool mayBeTooLarge =
        text.size() > static_cast<size_t>(INT_MAX) || text.size() > kMaxCells / perRow;
    size_t rows = 0;
    if (mayBeTooLarge) {
        rows = lineFeeds(begin, end);
        if (rows > static_cast<size_t>(INT_MAX) || width > static_cast<size_t>(INT_MAX) ||
            rows > kMaxCells / perRow) {
            error(" is too large (" + std::to_string(rows) + " rows x " + std::to_string(width) +
                  " columns); not loaded");
            return grid;
        }
    }

    const size_t lastLf = text.rfind('\n');
    const size_t tail = lastLf == std::string_view::npos ? text.size() : text.size() - lastLf - 1;
    // Rows end at a line feed, so a last line without one is not read. Said aloud: an editor
    // that drops the final line end would otherwise lose that row unnoticed.
    auto warnTail = [&](size_t rowsRead) {
        if (tail != 0 && log != nullptr)
            log->warning(tableLabel(tableName) + " has no line end after its last line (row " +
                         std::to_string(rowsRead) + ", " + std::to_string(tail) +
                         " bytes); that line is not read");
    };
    grid.cols_ = static_cast<int>(width);
    if (lastLf == std::string_view::npos) {
        warnTail(0);
        return grid;
    }

    // Room for the rows the text's first 16 KB suggest, and an eighth more; a table whose
    // later rows are shorter still gets more as it is read. The rows built as spans are
    // guessed from the quotes there: a quoted value has two. Cells view into the copy of the
    // text; nothing from the last LF on belongs to a cell.
    size_t roomRows = rows;
    constexpr size_t kSample = size_t{16} << 10;
    const size_t sample = std::min(text.size(), kSample);
    const size_t quotes = count(begin, begin + sample, '"') * text.size() / sample;
    if (!mayBeTooLarge) {
        const size_t inSample = lineFeeds(begin, begin + sample);
        const size_t guess = inSample * text.size() / sample;
        roomRows = sample == text.size() ? inSample : std::min(lastLf + 1, guess + guess / 8 + 16);
    }
    grid.allocate(roundToBlock(text.size()), roomRows + 1,
                  (std::min(roomRows, quotes / 2) + 16) * width + kSpareCells, false);
    grid.text_.used = lastLf;

    // Where fillRows writes. Named here, where the grid's parts may be named.
    struct Sink {
        using Span = CsvGrid::Span;
        using RowAt = CsvGrid::RowAt;
        enum : uint32_t { kSpanRow = CsvGrid::kSpanRow };
        CsvGrid& grid;
        const char* end;
        size_t width;

        char* text() { return grid.text_.data; }
        uint64_t* mask() { return grid.mask_.data; }
        RowAt* rowAt() { return grid.rowAt_.data; }
        Span* spans() { return grid.spans_.data; }

        // Room for `rows` more rows after `done`, read from `a` on. The rest of the text is
        // counted when the guess falls short, so the rows grow at most once.
        void reserve(const char* a, size_t done, size_t rows) {
            if (done + rows <= grid.rowAt_.capacity) return;
            const size_t all = done + std::max(rows, lineFeeds(a, end));
            grid.allocate(grid.text_.capacity, all, grid.spans_.capacity, true);
        }

        // Room for one row of spans (and the spare ones it may write past them); returns
        // the index of its first. The whole store may move.
        uint32_t spanRow() {
            const size_t need = grid.spans_.used + width + kSpareCells;
            if (need > grid.spans_.capacity) [[unlikely]]
                grid.allocate(grid.text_.capacity, grid.rowAt_.capacity,
                              std::max(need, 2 * grid.spans_.capacity), true);
            const size_t first = grid.spans_.used;
            grid.spans_.used += width;
            return static_cast<uint32_t>(first);
        }
    };
    Sink sink{grid, end, width};

    // Kept until the rows are counted, to be said after the line-end warning that names
    // their number.
    std::vector<std::pair<size_t, size_t>> wideRows;
    const size_t read =
        readRows(begin, end, begin + lastLf, width, sink, [&](size_t r, size_t fields) {
            if (log != nullptr) wideRows.emplace_back(r, fields);
        });
    grid.rows_ = static_cast<int>(read);
    grid.rowAt_.used = read;
    warnTail(read);
    for (const auto& [r, fields] : wideRows)
        error(" row " + std::to_string(r) + " has " + std::to_string(fields) +
              " fields, header has " + std::to_string(width) + "; dropped the extra fields");
    return grid;
}

}  // namespace MyLib
