// Where the grid's tool windows open and how they look: a window takes neither its owner's font
// nor its palette by itself, so under a desktop theme with a larger font the tools would not
// match the dialog; and a tool must not hide the bytes it works on.
#pragma once

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace bytegrid {

// The tool takes the font and palette of owner, the grid's dialog; call it first in the tool's
// constructor, before anything is measured with the font.
void adoptOwnersLook(QWidget& tool, const QWidget* owner);

// Moves a tool window beside its owner's window (right, left, below, above) where the screen
// has room for it whole; else to the place on the screen that covers the least of keepClear
// (in global pixels: the rows around the grid's cursor), or of the owner when that is empty.
void placeBeside(QWidget& tool, const QWidget& owner, QRect keepClear = {});

// Shows text on a tool's message line, named so that a reader hears "Message: none" when it is
// empty rather than nothing.
void showToolMessage(QLabel& line, const QString& text);

// Closes the tool and gives the focus back to the grid, activating the grid's window first:
// nothing else hands it back without a window manager.
void closeToGrid(QWidget& tool, QWidget* grid);

// The rows around the grid's cursor, in global pixels; empty for anything but a grid.
[[nodiscard]] QRect rowsAroundCursor(const QWidget* grid);

} // namespace bytegrid
