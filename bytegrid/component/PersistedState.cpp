/*
 * Converts the grid's settings between the fixed byte record and the decoded struct. Parsing
 * copies the whole record out, settles version and length, then checks the fields one after
 * another while filling a local state; the first failure returns an error, so a caller never
 * receives a half-filled state. Serialising runs the other way without checks, so its caller must
 * keep the values within the ranges the parser accepts, or the result will not load again. A new
 * field needs a line in both directions.
 */
#include "bytegrid/component/PersistedState.h"

#include "bytegrid/component/StreamReader.h"
#include "bytegrid/core/UnitSize.h"

#include <cstring>
#include <string>

namespace bytegrid {

namespace {

// The range is only text for the message; the limits themselves stand in the parser's conditions,
// so the two must change together. The value prints in decimal even where the range is in hex: a
// colour of 0x1000000 reads as 16777216.
Error fieldError(const char* field, unsigned long value, const char* range) {
    return Error{"grid state: " + std::string(field) + " " + std::to_string(value) +
                 " is out of range (" + range + ")"};
}

// A byte of 2 is refused rather than taken as true, so that every accepted flag serialises back to
// the same byte.
bool isFlag(unsigned value) {
    return value <= 1;
}

} // namespace

Expected<PersistedState> parsePersistedState(std::span<const std::byte> stream) {
    StreamReader reader(stream);
    const std::optional<PersistedStateRecord> record = reader.read<PersistedStateRecord>();
    if (!record) {
        return Error{"grid state: stream of " + std::to_string(stream.size()) +
                     " bytes is shorter than the " + std::to_string(sizeof(PersistedStateRecord)) +
                     " of version 1.0"};
    }
    const unsigned major = record->versionMajor.value();
    const unsigned minor = record->versionMinor.value();
    if (major != PersistedState::kVersionMajor || minor != PersistedState::kVersionMinor) {
        return Error{"grid state: unknown format version " + std::to_string(major) + "." +
                     std::to_string(minor) + " (this grid reads 1.0)"};
    }
    // Tested after the version, so a longer stream of another version is reported as an unknown
    // version, not as surplus bytes.
    if (reader.remaining() != 0) {
        return Error{"grid state: " + std::to_string(reader.remaining()) +
                     " bytes follow the version 1.0 record"};
    }

    PersistedState state;
    state.extentWidth = record->extentWidth.value();
    state.extentHeight = record->extentHeight.value();
    if (state.extentWidth > PersistedState::kMaxExtent) {
        return fieldError("extent width", state.extentWidth, "0..1000000");
    }
    if (state.extentHeight > PersistedState::kMaxExtent) {
        return fieldError("extent height", state.extentHeight, "0..1000000");
    }
    state.flags = record->flags.value();
    // For example 0x83 leaves 0x02 once the known bits, 0x89 together, are masked off, and is
    // refused.
    if ((state.flags & ~kKnownStateFlags) != 0) {
        return fieldError("flags", state.flags, "bits 0x01, 0x08, 0x80");
    }
    state.textColour = record->textColour.value();
    state.backColour = record->backColour.value();
    if (state.textColour > 0xFFFFFF) {
        return fieldError("text colour", state.textColour, "0x000000..0xFFFFFF");
    }
    if (state.backColour > 0xFFFFFF) {
        return fieldError("background colour", state.backColour, "0x000000..0xFFFFFF");
    }
    const unsigned border = record->borderStyle.value();
    // Checked before the cast, which would accept any number and yield a BorderStyle without a
    // name.
    if (border > 1) {
        return fieldError("border style", border, "0 or 1");
    }
    state.border = static_cast<BorderStyle>(border);
    const unsigned showAddress = record->showAddress.value();
    const unsigned showAscii = record->showAscii.value();
    const unsigned readOnly = record->readOnly.value();
    if (!isFlag(showAddress)) {
        return fieldError("ShowAddress", showAddress, "0 or 1");
    }
    if (!isFlag(showAscii)) {
        return fieldError("ShowAscii", showAscii, "0 or 1");
    }
    if (!isFlag(readOnly)) {
        return fieldError("read-only", readOnly, "0 or 1");
    }
    state.showAddress = showAddress == 1;
    state.showAscii = showAscii == 1;
    state.readOnly = readOnly == 1;
    state.dataDigits = record->dataDigits.value();
    if (!unitForDigits(state.dataDigits)) {
        return fieldError("DataDigits", static_cast<unsigned long>(state.dataDigits), "2, 4 or 8");
    }
    state.addressDigits = record->addressDigits.value();
    if (state.addressDigits != 4 && state.addressDigits != 8) {
        return fieldError("AddressDigits", static_cast<unsigned long>(state.addressDigits),
                          "4 or 8");
    }
    state.columns = record->columns.value();
    // No test for negatives is needed: the field is unsigned, so 0xFFFF arrives as 65535 and fails
    // here, while 0 passes as automatic.
    if (state.columns > 100) {
        return fieldError("Columns", static_cast<unsigned long>(state.columns), "0..100");
    }
    state.fontHeight = record->fontHeight.value();
    if (state.fontHeight < PersistedState::kMinFontHeight ||
        state.fontHeight > PersistedState::kMaxFontHeight) {
        return fieldError("font height", static_cast<unsigned long>(state.fontHeight), "6..72");
    }
    return state;
}

std::array<std::byte, sizeof(PersistedStateRecord)>
serialisePersistedState(const PersistedState& state) {
    PersistedStateRecord record;
    record.versionMinor.set(PersistedState::kVersionMinor);
    record.versionMajor.set(PersistedState::kVersionMajor);
    record.extentWidth.set(state.extentWidth);
    record.extentHeight.set(state.extentHeight);
    record.flags.set(state.flags);
    record.textColour.set(state.textColour);
    record.backColour.set(state.backColour);
    record.borderStyle.set(static_cast<WORD>(state.border));
    record.showAddress.set(state.showAddress ? 1 : 0);
    record.showAscii.set(state.showAscii ? 1 : 0);
    // The casts to WORD keep the low 16 bits: a count of 65544 would be stored as 8.
    record.dataDigits.set(static_cast<WORD>(state.dataDigits));
    record.addressDigits.set(static_cast<WORD>(state.addressDigits));
    record.columns.set(static_cast<WORD>(state.columns));
    record.fontHeight.set(static_cast<WORD>(state.fontHeight));
    record.readOnly.set(state.readOnly ? 1 : 0);
    std::array<std::byte, sizeof(PersistedStateRecord)> bytes{};
    // The record's fields are byte arrays of alignment 1, so it has no padding and its memory
    // image is already the stream.
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

} // namespace bytegrid
