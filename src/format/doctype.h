// SPDX-License-Identifier: MIT
#pragma once
// The document type of saved calculations, as the dialogs, drops and the desktop know it. Linux
// file systems keep no type or creator code for a file: the extension and the MIME type say it all.

#include <QLatin1String>
#include <QString>

namespace zirvo {

struct DocumentType {
    QLatin1String name;      // what the dialogs filter on
    QLatin1String extension; // with its point
    QLatin1String mimeType;  // the type packaging/ teaches the desktop
    QLatin1String filter;    // a file dialog's name filter for the type
};

inline constexpr DocumentType kPiDocument{
    QLatin1String("pi"),
    QLatin1String(".pi"),
    QLatin1String("application/x-zirvo-pi"),
    QLatin1String("pi (*.pi)"),
};

// Whether a file name carries the type's extension. The desktop's glob for the type ignores
// case, so this does too.
inline bool hasPiExtension(const QString &fileName)
{
    return fileName.endsWith(kPiDocument.extension, Qt::CaseInsensitive);
}

} // namespace zirvo
