// ResourceTable::parse over arbitrary images: a table or an error, never a crash. Every entry's
// data lies inside the image, and every entry can be found again by its type, name and
// language.
#include "FuzzInput.h"

#include "platform/win/ResourceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = fuzz::Bytes(data, size);
    const auto parsed = win::ResourceTable::parse(image);
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    for (const win::ResourceEntry& entry : parsed->entries()) {
        fuzz::Require(fuzz::Inside(entry.data, image), "entry data inside the image");
        const win::ResourceEntry* found = parsed->find(entry.type, entry.name, entry.language);
        fuzz::Require(found != nullptr, "every entry can be found");
        fuzz::Require(found->language == entry.language, "an exact language match is preferred");
    }
    return 0;
}
