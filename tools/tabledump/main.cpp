// tabledump FILE: prints a script table's grid as JSON, one row per line, null for an
// absent cell. Reader errors go to stderr.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"
#include "services/lib/MyCSV.h"

namespace {

// stdio rather than ifstream: reading a directory must fail, not give an empty table.
bool readFile(const char* path, std::string& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tabledump FILE\n");
        return 2;
    }
    std::string text;
    if (!readFile(argv[1], text)) {
        std::fprintf(stderr, "tabledump: cannot read %s\n", argv[1]);
        return 1;
    }
    // The game's resources drop the byte-order mark before parsing; do the same.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    platform::Log log;
    log.setEcho(true);
    const MyLib::CsvGrid grid = MyLib::MyCSV::SplitCsvGrid(text, &log, argv[1]);

    // Rows are dumped one per line so a diff of two dumps points at the row.
    std::string out = "[";
    bool replaced = false;
    for (int r = 0; r < grid.rows(); ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < grid.cols(); ++c) {
            const MyLib::Cell cell = grid.at(r, c);
            if (cell)
                row.push_back(std::string(*cell));
            else
                row.push_back(nullptr);
        }
        std::string dumped;
        try {
            dumped = row.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        } catch (const nlohmann::json::type_error&) {
            // Invalid UTF-8 in the file: still show the row, with U+FFFD in place.
            dumped = row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            replaced = true;
        }
        out += r ? ",\n " : "\n ";
        out += dumped;
    }
    out += grid.rows() ? "\n]\n" : "]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (replaced)
        std::fprintf(stderr, "tabledump: %s is not valid UTF-8; bad bytes shown as U+FFFD\n",
                     argv[1]);
    return 0;
}
