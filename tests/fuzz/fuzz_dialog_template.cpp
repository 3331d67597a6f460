// DialogTemplate::parse over arbitrary bytes: it returns a template or an error, never crashes.
// A parsed template is parsed again from the same bytes to the same result.
#include "FuzzInput.h"

#include "platform/win/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzz::Bytes(data, size);
    const auto parsed = win::DialogTemplate::parse(bytes);
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    std::size_t creationBytes = 0;
    for (const win::DialogItemTemplate& item : parsed->items) {
        creationBytes +=
            item.creationData.size() + item.title.text.size() + item.windowClass.text.size();
    }
    fuzz::Require(creationBytes <= size * 4, "items hold no more than the input describes");
    const auto again = win::DialogTemplate::parse(bytes);
    fuzz::Require(again && again->items.size() == parsed->items.size() &&
                      again->title == parsed->title,
                  "parsing is deterministic");
    return 0;
}
