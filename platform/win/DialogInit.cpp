// Control creation data: items of a 16-bit control id, a 16-bit message and a 32-bit length
// followed by that many bytes, ending with a 16-bit zero.
#include "platform/win/DialogInit.h"

#include "platform/win/BinaryReader.h"

namespace win {

Expected<std::vector<DialogInitItem>> parseDialogInit(std::span<const std::byte> bytes) {
    BinaryReader reader(bytes, "dialog init data");
    std::vector<DialogInitItem> items;
    for (;;) {
        reader.setScope("item " + std::to_string(items.size() + 1));
        if (reader.remaining() < 2) {
            return reader.fail("control id", "the list ends without its terminating zero");
        }
        DialogInitItem item;
        WIN_TRY(item.controlId, reader.readU16("control id"));
        if (item.controlId == 0) {
            return items;
        }
        WIN_TRY(item.message, reader.readU16("message"));
        DWORD length = 0;
        WIN_TRY(length, reader.readU32("data length"));
        std::span<const std::byte> data;
        WIN_TRY(data, reader.readBytes(length, "data"));
        item.data.assign(data.begin(), data.end());
        items.push_back(std::move(item));
    }
}

} // namespace win
