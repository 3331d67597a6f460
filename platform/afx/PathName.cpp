/*
 * Turns path strings into other path strings through std::filesystem, without requiring that the
 * file exists.
 */
#include "platform/afx/PathName.h"

#include <filesystem>

namespace afx::detail {

CString AbsolutePath(const CString& path) {
    if (path.IsEmpty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.str(), error);
    // Normalising is purely textual: "/a/link/../b" becomes "/a/b" even when link points
    // elsewhere.
    return error ? path : CString(absolute.lexically_normal().string());
}

CString ParentFolder(const CString& path) {
    return CString(std::filesystem::path(path.str()).parent_path().string());
}

} // namespace afx::detail
