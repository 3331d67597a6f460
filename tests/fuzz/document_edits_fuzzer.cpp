// Fuzzes the document's edits (a replace of every match and a value's write among them), undo,
// redo and clean state against the plain model of the
// GoogleTest (tests/bytegrid/DocumentModel.h): any difference in content, refusal or Modified
// aborts, as does anything the sanitizers catch.
#include "bytegrid/DocumentModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using bytegrid::Document;
using bytegrid::model::Content;
using bytegrid::model::DocumentModel;
using bytegrid::model::Op;
using bytegrid::model::OpKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Content initial(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    // Few values now and then, so that a replace meets many matches.
    const unsigned values =
        input.ConsumeBool() ? 256 : 2 + input.ConsumeIntegralInRange<unsigned>(0, 2);
    for (std::size_t i = 0; i < initial.size(); ++i) {
        initial[i] = static_cast<unsigned char>((i * 13 + 1) % values);
    }
    SAFEARRAYBOUND bound{static_cast<ULONG>(initial.size()), 0};
    VARIANT owner;
    owner.vt = VT_ARRAY | VT_UI1;
    owner.parray = SafeArrayCreate(VT_UI1, 1, &bound);
    if (!initial.empty()) {
        std::memcpy(owner.parray->pvData, initial.data(), initial.size());
    }
    // Now and then a budget of a few steps, so that the history forgets.
    std::optional<std::uint64_t> budget;
    if (input.ConsumeBool()) {
        budget = input.ConsumeIntegralInRange<std::uint64_t>(
            0, 4 * bytegrid::EditHistory::kStepOverhead + 32);
    }
    const auto shared = std::make_shared<Document>();
    Document& document = *shared;
    document.attach(&owner);
    document.setHistoryBudget(budget);
    bytegrid::EditSession session(shared, std::make_shared<bytegrid::Layout>());
    bytegrid::SearchSession search(session);
    DocumentModel model(initial, budget);
    while (input.remaining_bytes() > 0) {
        Op op;
        op.kind = static_cast<OpKind>(
            input.ConsumeIntegralInRange<int>(0, static_cast<int>(OpKind::WriteValue)));
        op.typing = input.ConsumeBool();
        op.offset = input.ConsumeIntegralInRange<std::uint64_t>(0, document.length() + 2);
        op.count = input.ConsumeIntegralInRange<std::uint64_t>(0, 8);
        if (op.kind == OpKind::ReplaceAll &&
            document.length() > bytegrid::model::kLongestReplaced) {
            op.kind = OpKind::Seal;
        }
        const std::string bytes = input.ConsumeRandomLengthString(16);
        for (const char c : bytes) {
            op.bytes.push_back(static_cast<std::byte>(c));
        }
        if (const std::optional<std::string> mismatch =
                bytegrid::model::applyBoth(document, model, op, &search)) {
            std::fprintf(stderr, "document and model differ: %s\n", mismatch->c_str());
            std::abort();
        }
    }
    (void)VariantClear(&owner);
    return 0;
}
