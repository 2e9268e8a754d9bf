// Puts arbitrary bytes where the preference store keeps its file and loads it. Whatever the
// bytes, the load must not crash, must report a file it could not fully read, must keep what it
// did read through a save and a reload, and the save must keep the unreadable file aside.
#include <stdlib.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/store/FileStore.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::PrefValue;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// One folder for this process, emptied before each input and removed at exit. In RAM when the
// machine has a RAM folder: every save syncs the file and the folder, which on a disk would make
// the syncs most of the run.
class ScratchDir {
  public:
    ScratchDir() {
        std::error_code ec;
        fs::path base = std::getenv("TMPDIR") ? fs::temp_directory_path(ec) : fs::path("/dev/shm");
        if (ec || !fs::is_directory(base, ec)) base = fs::temp_directory_path();
        std::string pattern = (base / "gentou-fuzz-store-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& fresh() {
        for (const auto& e : fs::directory_iterator(path_)) fs::remove_all(e.path());
        return path_;
    }

  private:
    fs::path path_;
};

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out));
}

// What the file format documented in FileStore.h says these bytes hold.
struct Expected {
    bool readable = false;  // the document as a whole: JSON, version 1, a "values" object
    bool badEntries = false;
    std::map<std::string, PrefValue> values;
};

bool entryValue(const json& entry, PrefValue& out) {
    if (!entry.is_object() || entry.size() != 1) return false;
    const auto it = entry.begin();
    const std::string& kind = it.key();
    const json& x = *it;
    if (kind == "i" && x.is_number_integer()) {
        // int64 holds every int, and an unsigned above int64's range is never an int.
        if (x.is_number_unsigned() && x.get<std::uint64_t>() > INT32_MAX) return false;
        const auto v = x.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (kind == "f" && x.is_number()) {
        const double d = x.get<double>();
        if (!(d >= -FLT_MAX && d <= FLT_MAX)) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (kind == "f" && x.is_string()) {
        const std::string& s = x.get_ref<const std::string&>();
        if (s == "nan")
            out = NAN;
        else if (s == "inf")
            out = INFINITY;
        else if (s == "-inf")
            out = -INFINITY;
        else
            return false;
        return true;
    }
    if (kind == "s" && x.is_string()) {
        out = x.get<std::string>();
        return true;
    }
    return false;
}

Expected expect(std::string_view bytes) {
    Expected e;
    const json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return e;
    const auto version = doc.find("version");
    const auto values = doc.find("values");
    if (version == doc.end() || !version->is_number_integer() || *version != 1) return e;
    if (values == doc.end() || !values->is_object()) return e;
    e.readable = true;
    for (const auto& [key, entry] : values->items()) {
        PrefValue v;
        if (entryValue(entry, v))
            e.values[key] = std::move(v);
        else
            e.badEntries = true;
    }
    return e;
}

// Floats compare bit for bit (a lost sign of zero is a lost value); any NaN equals any NaN,
// since the file holds only "nan".
bool same(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
    }
    return a == b;
}

bool holds(const platform::PreferenceStore& store, const std::map<std::string, PrefValue>& want) {
    const auto keys = store.keys();
    if (keys.size() != want.size()) return false;
    for (const auto& key : keys) {
        const auto it = want.find(key);
        const PrefValue* v = store.find(key);
        if (it == want.end() || !v || !same(*v, it->second)) return false;
    }
    return true;
}

std::map<std::string, PrefValue> contents(const platform::PreferenceStore& store) {
    std::map<std::string, PrefValue> out;
    for (const auto& key : store.keys()) out[key] = *store.find(key);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchDir scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path dir = scratch.fresh();
    const fs::path file = dir / "prefs.json";
    const fs::path aside = dir / "prefs.json.corrupt";
    writeBytes(file, bytes);

    const Expected want = expect(bytes);
    const bool corrupt = !want.readable || want.badEntries;

    platform::Log log;
    platform::FileStore loaded(file, log);
    check((log.errorCount() > 0) == corrupt);
    check(holds(loaded, want.readable ? want.values : std::map<std::string, PrefValue>{}));
    // Loading alone never touches the file.
    check(readBytes(file) == bytes && !fs::exists(aside));

    const auto kept = contents(loaded);
    check(loaded.save());
    // An unreadable file is moved aside whole before the first save replaces it.
    check(fs::exists(aside) == corrupt);
    if (corrupt) check(readBytes(aside) == bytes);

    platform::Log again;
    platform::FileStore reloaded(file, again);
    check(again.errorCount() == 0);
    check(holds(reloaded, kept));
    // A store that loaded clean has nothing to keep aside any more.
    check(reloaded.save());
    check(!fs::exists(dir / "prefs.json.corrupt.1"));
    check(holds(platform::FileStore(file, again), kept) && again.errorCount() == 0);
    return 0;
}
