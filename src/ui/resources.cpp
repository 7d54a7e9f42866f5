// SPDX-License-Identifier: MIT
#include "ui/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace zirvo {

void ensureResources()
{
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

} // namespace zirvo
