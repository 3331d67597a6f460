// Path helpers of the layer's file classes. Inside the layer only.
#pragma once

#include "platform/afx/String.h"

namespace afx::detail {

// The path made absolute against the current folder, without resolving links; empty stays
// empty.
[[nodiscard]] CString AbsolutePath(const CString& path);

// The folder part of a path, "" when it has none.
[[nodiscard]] CString ParentFolder(const CString& path);

} // namespace afx::detail
