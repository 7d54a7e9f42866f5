// SPDX-License-Identifier: MIT
#include "ui/icon.h"

#include "ui/resources.h"

#include <QString>

namespace zirvo {

// Assembles one icon from six square PNG resources, 16 to 256 pixels, after making sure the
// resources are loaded.
QIcon programIcon()
{
    ensureResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/zirvo.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace zirvo
