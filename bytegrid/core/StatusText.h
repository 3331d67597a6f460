// The status row under the rows: where the cursor is (in hex always, in decimal too where room
// allows), what is selected (its first and last byte and its length), the mode, and the last
// refusal or result. Plain C++ so that what shows at each width can be checked without painting.
#pragma once

#include "bytegrid/core/ByteRange.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytegrid {

struct StatusInfo {
    bool hasBuffer = false;
    std::uint64_t offset = 0; // the cursor's byte
    std::optional<ByteRange> selection;
    bool insertMode = false;
    bool readOnly = false;
    int offsetDigits = 8; // as the address column's
    bool upperCase = true;
    std::string message; // the last refusal or result, or empty
};

struct StatusLine {
    static constexpr const char* kCutMark = "...";
    std::string shown; // what fits the row
    std::string whole; // the richest text, for a tooltip and a reader
    bool cut = false;  // shown is whole's shortest form cut, ending in kCutMark where room allows
};

// The richest text that fits cells characters, from
//   "Offset 00000020 (32)  Selected 00000010 to 0000001F (16 bytes)  Overwrite"
// down to "00000020  Overwrite" and then the hex offset alone; the mode keeps its one name. A
// message takes the place of the selection. Text that does not fit even in its shortest form is
// cut and ends in "...", so that the row shows it was cut. Without a buffer: "No buffer".
[[nodiscard]] StatusLine statusLine(const StatusInfo& info, int cells);
[[nodiscard]] inline std::string formatStatus(const StatusInfo& info, int cells) {
    return statusLine(info, cells).shown;
}

} // namespace bytegrid
