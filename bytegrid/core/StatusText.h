// The status row under the rows: where the cursor is (in hex always, in decimal too where room
// allows), what is selected, the mode, and the last refusal. Plain C++ so that what shows at
// each width can be checked without painting.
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
    std::string message; // the last refusal, or empty
};

// The richest text that fits cells characters, from
//   "Offset 0000001F (31)  Selected 4 bytes  Overwrite"
// down to "0000001F OVR", and at last the hex offset cut to the width. A message takes the
// place of the selection. Without a buffer: "No buffer".
[[nodiscard]] std::string formatStatus(const StatusInfo& info, int cells);

} // namespace bytegrid
