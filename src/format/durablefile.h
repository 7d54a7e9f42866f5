// SPDX-License-Identifier: MIT
#pragma once
// Writing a file so that it is either the new bytes whole, on the disk, or what was there before:
// the one way Zirvo writes every file it makes (a saved calculation, an exported run or chart).

#include <QByteArray>
#include <QString>

#include <functional>

namespace zirvo {

// Writes the bytes atomically and durably: an existing file is replaced whole, keeping its
// permissions, and the new file and its folder are on the disk before true is returned; every
// write is checked, so a full disk is reported ("No space left on device") and never leaves a cut
// file. On failure (the reason in *error) whatever was there stays as it was. A symbolic link is
// followed and the file it leads to is replaced, except a link another user put in a shared folder
// such as /tmp, which is refused wherever it stands on the way (WalkedPath); a folder, a pipe or a
// device is refused.
// mayCommit, when given, is asked just before the new file takes the old one's place; when it says
// no, the write stops there and whatever was there stays.
bool writeFileDurably(const QString &path, const QByteArray &bytes, QString *error,
                      const std::function<bool()> &mayCommit = {});

// Where the file system allows it, the new file has no name until it is complete, so nothing is
// left behind when the program dies half-way; elsewhere a temporary name beside the target is
// used. Tests turn the first way off to run the second on any file system.
void setUnnamedSaveFilesAllowed(bool allowed);

} // namespace zirvo
