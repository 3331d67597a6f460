// The resource lookup functions over a module's resource table. A resource handle is the
// table's entry, and the loaded resource is its bytes, which live as long as the image.
#include "platform/win/ResourceTable.h"
#include "platform/win/WinUser.h"

namespace {

const win::Module& moduleOrProgram(HMODULE hModule) {
    return hModule ? *hModule : win::Module::program();
}

HRSRC toHandle(const win::ResourceEntry* entry) {
    return reinterpret_cast<HRSRC>(entry);
}

const win::ResourceEntry* toEntry(HRSRC hResInfo) {
    return reinterpret_cast<const win::ResourceEntry*>(hResInfo);
}

} // namespace

HRSRC FindResource(HMODULE hModule, LPCTSTR name, LPCTSTR type) {
    return toHandle(moduleOrProgram(hModule).resources().find(
        win::ResourceName::fromPointer(type), win::ResourceName::fromPointer(name)));
}

// A neutral language takes the resource in any language; any other language must match.
HRSRC FindResourceEx(HMODULE hModule, LPCTSTR type, LPCTSTR name, LANGID language) {
    const auto* entry = moduleOrProgram(hModule).resources().find(
        win::ResourceName::fromPointer(type), win::ResourceName::fromPointer(name), language);
    if (entry && language != MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL) &&
        entry->language != language) {
        return nullptr;
    }
    return toHandle(entry);
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
    return hResInfo ? toEntry(hResInfo)->data.data() : nullptr;
}

// Resources are read-only; the pointer is not const only because the interface says so.
LPVOID LockResource(HGLOBAL hResData) {
    return const_cast<void*>(hResData);
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
    return hResInfo ? static_cast<DWORD>(toEntry(hResInfo)->data.size()) : 0;
}

// The process has one module, the program; no other module can be named.
HMODULE GetModuleHandle(LPCTSTR name) {
    return name ? nullptr : &win::Module::program();
}
