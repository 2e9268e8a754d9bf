#pragma once

#include <string>

namespace datacheck {

// One fault the checker found in the committed data.
struct Finding {
    std::string file;     // "Scenes/Game.json", "Resources/File.json", "CSV/common"
    std::string where;    // an object path, or "row 85"
    std::string name;     // the method or word at fault; empty when the fault names none
    std::string message;  // the whole line: "file: where: reason"
};

inline Finding makeFinding(std::string file, std::string where, std::string name,
                           const std::string& reason) {
    std::string message = file + ": " + where + ": " + reason;
    return {std::move(file), std::move(where), std::move(name), std::move(message)};
}

}  // namespace datacheck
