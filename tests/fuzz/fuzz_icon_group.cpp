// parseIconGroup over arbitrary bytes: a group or an error, never a crash; the choice of an
// entry for the sizes the program asks for returns one of the group's entries or none.
#include "FuzzInput.h"

#include "platform/win/IconResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = win::parseIconGroup(fuzz::Bytes(data, size));
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    fuzz::Require(parsed->entries.size() * 14 <= size, "entries fit in the input");
    for (const int side : {16, 32, 48}) {
        const win::IconGroupEntry* chosen = win::chooseIconEntry(*parsed, side, side);
        fuzz::Require(parsed->entries.empty() == (chosen == nullptr),
                      "an entry is chosen exactly when there is one");
        if (chosen) {
            fuzz::Require(chosen >= parsed->entries.data() &&
                              chosen < parsed->entries.data() + parsed->entries.size(),
                          "the chosen entry is one of the group's");
        }
    }
    return 0;
}
