#include "bytegrid/core/StatusText.h"

#include "bytegrid/core/HexDigits.h"

#include <cctype>
#include <vector>

namespace bytegrid {

namespace {

std::string capitalised(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string countOf(std::uint64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

std::string formatStatus(const StatusInfo& info, int cells) {
    const auto width = static_cast<std::size_t>(cells < 0 ? 0 : cells);
    const auto fitted = [width](const std::vector<std::string>& candidates) {
        for (const std::string& text : candidates) {
            if (text.size() <= width) {
                return text;
            }
        }
        return candidates.back().substr(0, width);
    };
    if (!info.hasBuffer) {
        return fitted({"No buffer"});
    }
    const std::string hex = hexNumber(info.offset, info.offsetDigits, info.upperCase);
    const std::string decimal = " (" + std::to_string(info.offset) + ")";
    const std::string mode = info.readOnly ? "Read-only" : info.insertMode ? "Insert" : "Overwrite";
    const std::string shortMode = info.readOnly ? "R/O" : info.insertMode ? "INS" : "OVR";
    if (!info.message.empty()) {
        const std::string message = "  " + capitalised(info.message);
        return fitted(
            {"Offset " + hex + decimal + message, hex + decimal + message, hex + message});
    }
    std::string selected;
    std::string shortSelected;
    if (info.selection) {
        selected = "  Selected " + countOf(info.selection->size());
        shortSelected = "  Sel " + std::to_string(info.selection->size());
    }
    return fitted({
        "Offset " + hex + decimal + selected + "  " + mode,
        "Offset " + hex + decimal + shortSelected + "  " + shortMode,
        hex + decimal + shortSelected + " " + shortMode,
        hex + decimal + " " + shortMode,
        hex + " " + shortMode,
        hex,
    });
}

} // namespace bytegrid
