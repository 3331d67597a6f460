/*
 * Composes the status row for a given width. statusLine lists wordings from richest to shortest,
 * and fitted takes the first that fits or cuts the last. The richest wording is returned too,
 * whatever was shown. A message, a selection or neither decides which list is used.
 */
#include "bytegrid/core/StatusText.h"

#include "bytegrid/core/HexDigits.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace bytegrid {

namespace {

std::string capitalised(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string countOf(std::uint64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The first candidate that fits; else the last one cut, with the mark where there is room.
StatusLine fitted(const std::vector<std::string>& candidates, std::size_t width) {
    // candidates must not be empty, and must run from richest to shortest, because the first fit
    // wins and the front one is returned as whole.
    for (const std::string& text : candidates) {
        if (text.size() <= width) {
            return {text, candidates.front(), false};
        }
    }
    const std::string& last = candidates.back();
    const std::size_t mark = std::strlen(StatusLine::kCutMark);
    // The mark counts towards the width: "No buffer" in 8 cells becomes "No bu...". In 3 cells or
    // fewer there is no room for text beside the mark, so the text alone is cut.
    std::string shown =
        width <= mark ? last.substr(0, width) : last.substr(0, width - mark) + StatusLine::kCutMark;
    return {std::move(shown), candidates.front(), true};
}

} // namespace

StatusLine statusLine(const StatusInfo& info, int cells) {
    // A negative width would turn into a huge size_t and everything would seem to fit.
    const auto width = static_cast<std::size_t>(cells < 0 ? 0 : cells);
    if (!info.hasBuffer) {
        return fitted({"No buffer"}, width);
    }
    const auto hex = [&info](std::uint64_t offset) {
        return hexNumber(offset, info.offsetDigits, info.upperCase);
    };
    const std::string at = hex(info.offset);
    const std::string decimal = " (" + std::to_string(info.offset) + ")";
    const std::string mode = info.readOnly ? "Read-only" : info.insertMode ? "Insert" : "Overwrite";
    // An empty selection counts as none, which also keeps s.end - 1 below from wrapping at 0.
    const bool selected = info.selection && !info.selection->empty();
    // First and last byte, as the address column writes them, and how many.
    const ByteRange s = selected ? *info.selection : ByteRange{};
    // The end is exclusive but the last byte is shown: 10 up to 20 hex reads "00000010 to
    // 0000001F", 16 bytes.
    const std::string range = selected ? hex(s.begin) + " to " + hex(s.end - 1) : "";
    const std::string count = countOf(s.size());
    // The message takes the mode's place, so no wording in this branch names the mode.
    if (!info.message.empty()) {
        // A result (a match found after going round) keeps the selection beside it.
        const std::string message = "  " + capitalised(info.message);
        std::vector<std::string> candidates;
        if (selected) {
            candidates.push_back("Offset " + at + decimal + "  Selected " + range + " (" + count +
                                 ")" + message);
            candidates.push_back(at + "  Selected " + range + " (" + count + ")" + message);
        }
        // These follow the wordings with the selection, so in a narrow row the selection gives way
        // before the message does.
        candidates.insert(candidates.end(), {"Offset " + at + decimal + message,
                                             at + decimal + message, at + message});
        return fitted(candidates, width);
    }
    if (!selected) {
        // For offset 20 hex in overwrite mode these take 31, 24, 19 and 8 cells, so a row of 30
        // drops the word "Offset" and one of 18 shows the offset alone.
        return fitted({"Offset " + at + decimal + "  " + mode, at + decimal + "  " + mode,
                       at + "  " + mode, at},
                      width);
    }
    // The mode is given up before the range and the count; further down, the range and the count
    // are each tried alone before the bare offset.
    return fitted(
        {
            "Offset " + at + decimal + "  Selected " + range + " (" + count + ")  " + mode,
            at + decimal + "  Selected " + range + " (" + count + ")  " + mode,
            at + "  Selected " + range + " (" + count + ")",
            at + "  " + range + " (" + count + ")",
            at + "  " + range,
            at + "  Selected " + count,
            at,
        },
        width);
}

} // namespace bytegrid
