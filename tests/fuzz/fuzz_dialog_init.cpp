// parseDialogInit over arbitrary bytes: items or an error, never a crash; the items' data
// cannot exceed the input.
#include "FuzzInput.h"

#include "platform/win/DialogInit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = win::parseDialogInit(fuzz::Bytes(data, size));
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    std::size_t total = 0;
    for (const win::DialogInitItem& item : *parsed) {
        total += item.data.size() + 8; // id, message and the 32-bit length
    }
    fuzz::Require(total <= size, "the items fit in the input");
    return 0;
}
