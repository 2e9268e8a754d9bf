#pragma once

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"

namespace platform {

// A store kept in one JSON file (POSIX only: it relies on rename and fsync).
//
// File format, UTF-8:
//   {"version": 1,
//    "values": {"<key>": {"i": 3} | {"f": 0.5} | {"s": "text"}, ...}}
// Each entry is an object with exactly one member naming its kind. Floats are written with
// enough digits to read back bit for bit; NaN and the infinities, which JSON cannot hold, are
// written as {"f": "nan"}, {"f": "inf"} and {"f": "-inf"}. Unknown top-level members are ignored.
//
// Loading happens once, in the constructor. A missing file is an empty store. A file that cannot
// be read or is not in the format above is logged once and read as empty, and it is left alone
// until the next save moves it aside to <file>.corrupt (or .corrupt.1, ... if that is taken) so
// the player's data can still be recovered by hand. A bad entry in an otherwise good file is
// skipped with one error line; the file is then moved aside on the next save all the same,
// because the entries we could not read are in it.
//
// save() writes the whole store to <file>.tmp.<pid>, fsyncs it, renames it over <file> and
// fsyncs the folder, so a crash at any moment leaves the old store or the new one, never a mix.
// Temp files left behind by writers that died are removed on the first save.
// Bytes that are not UTF-8 in a key or string are saved as U+FFFD, with a warning.
// Two FileStores of one process must not save the same file at the same time: they share the
// temp name.
class FileStore : public PreferenceStore {
  public:
    FileStore(std::filesystem::path file, Log& log);

    const PrefValue* find(std::string_view key) const override { return values_.find(key); }
    void put(std::string_view key, PrefValue value) override { values_.put(key, std::move(value)); }
    void deleteKey(std::string_view key) override { values_.deleteKey(key); }
    void deleteAll() override { values_.deleteAll(); }
    std::vector<std::string> keys() const override { return values_.keys(); }
    // Creates the folder if needed. On failure logs what failed, leaves the old file as it was,
    // removes the temp file and returns false.
    bool save() override;

    const std::filesystem::path& file() const { return file_; }
    // Where save() writes before the rename.
    std::filesystem::path tempFile() const;

  private:
    void load();
    bool readFile(std::string& bytes);
    void parse(const std::string& bytes);
    bool moveCorruptAside();
    void removeStaleTempFiles();

    std::filesystem::path file_;
    Log& log_;
    MemoryStore values_;
    // The file on disk held something we could not read; keep it before overwriting.
    bool keepOldFile_ = false;
    bool sweptTempFiles_ = false;
};

}  // namespace platform
