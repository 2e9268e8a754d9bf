/*
 * Keeps preferences in memory and mirrors them to one JSON file. The constructor reads the file's
 * bytes, checks the document and puts each good entry into values_; after that the file is touched
 * only by save(). keepOldFile_ links the two halves: loading sets it when something on disk could
 * not be understood, and save() then moves that file aside before replacing it. Saving builds the
 * full text first, writes it to a temp file, and swaps it in by rename.
 */
#include "platform/store/FileStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string sysError(int err) {
    return std::strerror(err);
}

// A bare file name such as "prefs.json" has no parent path, and an empty path can be neither
// created nor opened as a folder, so it becomes ".".
fs::path folderOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// write() may take only part of the data, so the view shrinks by what was accepted until nothing
// is left. On false, errno still holds the reason, which save() puts in its message.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Empty string on success, else why the entry was rejected.
std::string readEntry(const json& entry, PrefValue& out) {
    // The size check also guarantees that begin() below points at a real member.
    if (!entry.is_object() || entry.size() != 1)
        return "expected an object with exactly one of \"i\", \"f\" or \"s\"";
    const auto it = entry.begin();
    const std::string& kind = it.key();
    const json& x = it.value();
    if (kind == "i") {
        // The library parses non-negative integers as unsigned, so 3 is handled here and -3 below.
        // This test must come first because is_number_integer() is true for unsigned values too.
        // 2147483648 is refused here instead of wrapping to a negative int.
        if (x.is_number_unsigned()) {
            const auto u = x.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return "\"i\" is out of range";
            out = static_cast<int>(u);
            return {};
        }
        if (x.is_number_integer()) {
            const auto v = x.get<std::int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return "\"i\" is out of range";
            out = static_cast<int>(v);
            return {};
        }
        return "\"i\" is not an integer";
    }
    if (kind == "f") {
        if (x.is_number()) {
            const double d = x.get<double>();
            // Checked as a double before narrowing: 1e39 does not fit a float and is refused.
            // Written as a negated comparison so that a NaN would fail it as well.
            if (!(std::fabs(d) <= FLT_MAX)) return "\"f\" is out of range";
            out = static_cast<float>(d);
            return {};
        }
        if (x.is_string()) {
            const auto& s = x.get_ref<const std::string&>();
            if (s == "nan")
                out = std::numeric_limits<float>::quiet_NaN();
            else if (s == "inf")
                out = std::numeric_limits<float>::infinity();
            else if (s == "-inf")
                out = -std::numeric_limits<float>::infinity();
            else
                return "\"f\" is not a number";
            return {};
        }
        return "\"f\" is not a number";
    }
    if (kind == "s") {
        if (!x.is_string()) return "\"s\" is not a string";
        out = x.get<std::string>();
        return {};
    }
    return "unknown kind \"" + kind + "\"";
}

// The inverse of readEntry(): the kind names and the three special float strings must match in
// both, or saved values will be skipped at the next load.
json writeEntry(const PrefValue& value) {
    json entry = json::object();
    if (const int* i = std::get_if<int>(&value)) {
        entry["i"] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
        // JSON has no NaN or infinity; nlohmann would write null and lose the value.
        if (std::isnan(*f))
            entry["f"] = "nan";
        else if (std::isinf(*f))
            entry["f"] = *f > 0 ? "inf" : "-inf";
        else
            entry["f"] = static_cast<double>(*f);  // printed with enough digits to round-trip
    } else {
        entry["s"] = std::get<std::string>(value);
    }
    return entry;
}

}  // namespace

FileStore::FileStore(fs::path file, Log& log) : file_(std::move(file)), log_(log) {
    load();
}

// Lies in the same folder as the file itself, because rename() cannot cross file systems.
// removeStaleTempFiles() relies on this name pattern to find the writer's pid.
fs::path FileStore::tempFile() const {
    fs::path tmp = file_;
    tmp += ".tmp." + std::to_string(::getpid());
    return tmp;
}

void FileStore::load() {
    std::string bytes;
    if (readFile(bytes)) parse(bytes);
}

// False when there is nothing to parse: no file, or one we could not read (already logged).
bool FileStore::readFile(std::string& bytes) {
    // Logs the reason and marks the file to be kept, then returns false so that callers can end
    // with `return reject(...)`.
    auto reject = [&](const std::string& why) {
        log_.error("prefs: cannot read " + quoted(file_) + ": " + why + "; starting empty");
        keepOldFile_ = true;
        return false;
    };
    // O_NONBLOCK so a FIFO in the file's place cannot hang the game.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return false;  // first run
        keepOldFile_ = err != ENOTDIR;    // ENOTDIR: there is no file to keep
        log_.error("prefs: cannot open " + quoted(file_) + ": " + sysError(err) +
                   "; starting empty");
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    // Asks about the open descriptor, not the path, so the file that is checked is the one that
    // gets read.
    if (::fstat(fd, &st) != 0) return reject(sysError(errno));
    if (S_ISDIR(st.st_mode)) return reject("it is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return reject("it is not a regular file");

    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return reject(sysError(errno));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return true;
}

void FileStore::parse(const std::string& bytes) {
    auto reject = [&](const std::string& why) {
        log_.error("prefs: ignoring " + quoted(file_) + ": " + why + "; starting empty");
        keepOldFile_ = true;
    };
    if (bytes.empty()) return reject("the file is empty");

    json doc;
    try {
        doc = json::parse(bytes);
    } catch (const json::parse_error& e) {
        // Not e.what(): it quotes the bad bytes, which may be binary garbage.
        return reject("not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception&) {
        // Covers errors other than syntax, such as a number like 1e999 that is too large for a
        // double.
        return reject("not valid JSON");
    }

    if (!doc.is_object()) return reject("the top level is not an object");
    const auto version = doc.find("version");
    // The type must be an integer: 1.0 is a float to the library and is refused.
    if (version == doc.end() || !version->is_number_integer())
        return reject("no integer \"version\"");
    if (*version != kFormatVersion) return reject("unsupported version " + version->dump());
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return reject("\"values\" is not an object");

    for (const auto& [key, entry] : values->items()) {
        PrefValue value;
        const std::string why = readEntry(entry, value);
        if (!why.empty()) {
            log_.error("prefs: " + quoted(file_) + ": skipping key \"" + key + "\": " + why);
            // One bad entry is enough to keep the whole file, since the next save writes only the
            // entries that made it into values_.
            keepOldFile_ = true;
            continue;
        }
        values_.put(key, std::move(value));
    }
}

// Returns true when save() may go ahead with its rename, false when the old file is still in place
// and must not be overwritten. With prefs.json.corrupt taken, the next name tried is
// prefs.json.corrupt.1, up to .corrupt.999.
bool FileStore::moveCorruptAside() {
    // Never overwrite an older copy: it may be the one the player wants back.
    for (int n = 0; n < 1000; ++n) {
        fs::path aside = file_;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        std::error_code ec;
        // symlink_status() does not follow links, so a dangling link counts as taken. A name whose
        // status cannot be determined is skipped too.
        if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            log_.warning("prefs: moved unreadable " + quoted(file_) + " to " + quoted(aside));
            return true;
        }
        const int err = errno;
        if (err == ENOENT) return true;  // gone already: nothing left to keep
        log_.error("prefs: cannot move unreadable " + quoted(file_) + " to " + quoted(aside) +
                   ": " + sysError(err) + "; not saving over it");
        return false;
    }
    log_.error("prefs: cannot move unreadable " + quoted(file_) +
               " aside: too many .corrupt copies; not saving over it");
    return false;
}

// Best effort: a folder that cannot be listed or a file that cannot be removed is passed over
// silently, as neither stops a save.
void FileStore::removeStaleTempFiles() {
    const std::string prefix = file_.filename().string() + ".tmp.";
    std::error_code ec;
    fs::directory_iterator it(folderOf(file_), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most, so the number fits a 32-bit pid_t and stol() cannot overflow.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid()) continue;
        // Only a dead writer's file: a live one may be about to rename it.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (fs::symlink_status(it->path(), ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

bool FileStore::save() {
    const fs::path dir = folderOf(file_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log_.error("prefs: cannot create folder " + quoted(dir) + ": " + ec.message());
        return false;
    }
    if (!sweptTempFiles_) {
        removeStaleTempFiles();
        sweptTempFiles_ = true;
    }

    json values = json::object();
    for (const auto& [key, value] : values_.values()) values[key] = writeEntry(value);
    json doc = json::object();
    doc["version"] = kFormatVersion;
    doc["values"] = std::move(values);
    std::string text;
    try {
        // dump() throws on a string that is not valid UTF-8; the second attempt replaces the bad
        // bytes so the rest of the store still gets saved.
        text = doc.dump(1);
    } catch (const json::type_error&) {
        log_.warning("prefs: a key or string is not valid UTF-8; saving its bad bytes as U+FFFD");
        text = doc.dump(1, ' ', false, json::error_handler_t::replace);
    }
    text += '\n';

    const fs::path tmp = tempFile();
    // The sweep skips this process's own pid, so a leftover under this exact name is truncated and
    // reused here.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Nothing of ours to remove: whatever is at that path was not created by us.
        log_.error("prefs: cannot create " + quoted(tmp) + ": " + sysError(errno));
        return false;
    }
    std::string failed;
    // The data must be on disk before the rename. Otherwise a power cut could leave the new name
    // pointing at missing content.
    if (!writeAll(fd, text))
        failed = "cannot write " + quoted(tmp) + ": " + sysError(errno);
    else if (::fsync(fd) != 0)
        failed = "cannot sync " + quoted(tmp) + ": " + sysError(errno);
    // close() comes first in the condition so it runs even after a failure. It can report a
    // delayed write error, but the first error is the one kept.
    if (::close(fd) != 0 && failed.empty())
        failed = "cannot write " + quoted(tmp) + ": " + sysError(errno);
    if (!failed.empty()) {
        log_.error("prefs: " + failed + "; " + quoted(file_) + " left as it was");
        ::unlink(tmp.c_str());
        return false;
    }

    // Done only after the new text is safely written, so a full disk leaves the unreadable file
    // under its own name.
    if (keepOldFile_ && !moveCorruptAside()) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        log_.error("prefs: cannot replace " + quoted(file_) + " with " + quoted(tmp) + ": " +
                   sysError(errno) + "; left as it was");
        ::unlink(tmp.c_str());
        return false;
    }
    // The file now holds only what this store wrote, so later saves replace it without making
    // another .corrupt copy.
    keepOldFile_ = false;

    // The rename only survives a power cut once the folder itself is on disk.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = dfd < 0 ? errno : 0;
    if (dfd >= 0) {
        if (::fsync(dfd) != 0 && errno != EINVAL) err = errno;  // EINVAL: fs cannot sync folders
        ::close(dfd);
    }
    if (err != 0) {
        log_.error("prefs: wrote " + quoted(file_) + " but cannot sync folder " + quoted(dir) +
                   ": " + sysError(err));
        return false;
    }
    return true;
}

}  // namespace platform
