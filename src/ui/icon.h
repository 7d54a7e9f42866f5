// SPDX-License-Identifier: MIT
#pragma once
// The program's icon: the pi sign on a white tile, in every size the desktop asks for.

#include <QIcon>

namespace zirvo {

QIcon programIcon();

} // namespace zirvo
