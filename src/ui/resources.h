// SPDX-License-Identifier: MIT
#pragma once
// The program's own resources (the About pictures and the icon) compiled into it.

namespace zirvo {

// Registers the resources with Qt. The windows' library is static, so the resources' object file
// is only linked when something refers to it; every reader of a ":/" path calls this first.
void ensureResources();

} // namespace zirvo
