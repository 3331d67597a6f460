// The buffer the grid shows. The owner hands over a reference to its own VARIANT, which holds a
// one-dimensional VT_ARRAY | VT_UI1 or nothing; the owner may replace or resize that array at
// any time, so every access reads the VARIANT again and no data pointer is ever kept. Anything
// else in the VARIANT reads as an empty buffer. Reads cannot go past the end: they are clamped
// to the length the array has at the time of the read.
#pragma once

#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace bytegrid {

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // owner may be null (detached). The owner keeps the VARIANT alive while attached.
    void attach(VARIANT* owner) { m_owner = owner; }
    [[nodiscard]] const VARIANT* owner() const { return m_owner; }

    [[nodiscard]] std::uint64_t length() const;
    // Copies the bytes from offset on into out, as many as the buffer has; returns how many.
    std::size_t read(std::uint64_t offset, std::span<std::byte> out) const;
    [[nodiscard]] std::optional<std::byte> byteAt(std::uint64_t offset) const;

    // Changed since the owner last attached or cleared it; edits will set it.
    [[nodiscard]] bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    // The owner's array when it is one the grid can show, else null.
    [[nodiscard]] SAFEARRAY* array() const;

    VARIANT* m_owner = nullptr;
    bool m_modified = false;
};

} // namespace bytegrid
