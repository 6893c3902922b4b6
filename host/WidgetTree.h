#pragma once

#include <cstdio>
#include <string>

class QWidget;

namespace host {

// How many rows of a list the window tree shows as its text.
inline constexpr int kTreeListRows = 10;

// One line of the window tree: a JSON object with, in this order, depth, class (our class name
// without its namespace, else the Qt class), name (window name), id (child id, 0 when none),
// text (caption, or the first rows of a list joined with "\n", a row's cells with "\t"), x, y,
// w, h (relative to the parent), visible, enabled and accessible (accessible name).
std::string DescribeWindow(const QWidget& window, int depth);

// Writes the tree below `root` (depth 0) depth first, one line per window, children in their
// stacking order; windows of their own (dialogs, tooltips) and the parts Qt builds inside its
// widgets (names starting with "qt_") are left out.
void PrintWindowTree(const QWidget& root, std::FILE* out);

}  // namespace host
