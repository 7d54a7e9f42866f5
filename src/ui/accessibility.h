// SPDX-License-Identifier: MIT
#pragma once

namespace zirvo {

// Tells screen readers what the program's plain widgets are: a line is a separator, not a
// frame, and the About, Help and Convergence windows are windows, not fillers. Installed once,
// before any window is built.
void installAccessibleRoles();

} // namespace zirvo
