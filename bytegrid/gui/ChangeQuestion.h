// The question the grid asks before a change that its undo history cannot hold: "This change
// cannot be undone. Do it anyway?", Yes or No, No the default, in a box owned by the grid's
// window. A test answers it through the view's setter instead.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace bytegrid {

// Whether to go ahead; given the question's text.
using ChangeQuestion = std::function<bool(const QString& question)>;

inline constexpr const char* kIrreversibleQuestion = "This change cannot be undone. Do it anyway?";

// The question box over owner's window; true only for Yes.
[[nodiscard]] bool askInBox(QWidget* owner, const QString& question);

} // namespace bytegrid
