// Control creation data (resource type 240): a list of (control id, message, data) items.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>
#include <vector>

namespace win {

struct DialogInitItem {
    WORD controlId = 0;
    WORD message = 0;
    std::vector<std::byte> data;
};

// Items up to the terminating 16-bit zero.
Expected<std::vector<DialogInitItem>> parseDialogInit(std::span<const std::byte> bytes);

} // namespace win
