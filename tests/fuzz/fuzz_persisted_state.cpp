// The grid's persisted state over arbitrary streams: a state or an error, never a crash. A
// stream that is accepted is exactly the serialisation of what it was read as, so Load and
// Save of the state agree byte for byte.
#include "FuzzInput.h"

#include "bytegrid/component/PersistedState.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto stream = fuzz::Bytes(data, size);
    const auto parsed = bytegrid::parsePersistedState(stream);
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    const auto written = bytegrid::serialisePersistedState(*parsed);
    fuzz::Require(std::equal(written.begin(), written.end(), stream.begin(), stream.end()),
                  "an accepted stream is written back unchanged");
    const auto again = bytegrid::parsePersistedState(written);
    fuzz::Require(again && *again == *parsed, "a written state reads back equal");
    return 0;
}
