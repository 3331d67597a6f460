// The resources of a module: a compiled resource image (.res) indexed by type, name and
// language, and the module registry that the lookup functions of WinUser.h use.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/ResourceName.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace win {

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    LANGID language = 0;
    WORD memoryFlags = 0;
    std::span<const std::byte> data; // into the image, which outlives the table
};

class ResourceTable {
public:
    // Parses a .res image: a sequence of DWORD-aligned entries, the first the empty one.
    static Expected<ResourceTable> parse(std::span<const std::byte> image);

    [[nodiscard]] const std::vector<ResourceEntry>& entries() const { return m_entries; }
    // Exact language match first, then any language for the type and name.
    [[nodiscard]] const ResourceEntry* find(const ResourceName& type, const ResourceName& name,
                                            std::optional<LANGID> language = {}) const;

private:
    std::vector<ResourceEntry> m_entries;
};

// The program's module. Its resource image is registered once, at static initialisation, by the
// generated file that embeds it; a malformed image leaves the module with no resources.
class Module {
public:
    static Module& program();
    void setImage(std::span<const std::byte> image);
    [[nodiscard]] const ResourceTable& resources() const { return m_table; }
    [[nodiscard]] const Error* imageError() const { return m_error ? &*m_error : nullptr; }

private:
    ResourceTable m_table;
    std::optional<Error> m_error;
};

// Called from the generated embedding file.
struct ProgramResourceRegistrar {
    explicit ProgramResourceRegistrar(std::span<const std::byte> image) {
        Module::program().setImage(image);
    }
};

} // namespace win
