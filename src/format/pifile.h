// SPDX-License-Identifier: MIT
#pragma once
// The saved-calculation file: seven lines of text.
//
//   1  the approximation (pi text)        5  minutes
//   2  tier, in decimal digits            6  hours
//   3  the elapsed-time caption           7  days
//   4  seconds
//
// There is no header or signature, so any text file reads by the same rules: exactly seven lines
// are taken (missing ones are empty, later ones are never read), line 2 is converted to an
// integer and the other lines are kept as they are. Opening a file also asks that lines 1 and 2
// are numbers, so that a text that is not a calculation cannot replace one.

#include "format/durablefile.h"
#include "format/filepath.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace zirvo {

struct SavedCalculation {
    QString pi;
    qint64 tier = 0;
    QString caption; // days:hours:minutes:seconds as the window shows it
    QString seconds;
    QString minutes;
    QString hours;
    QString days;

    friend bool operator==(const SavedCalculation &a, const SavedCalculation &b)
    {
        return a.pi == b.pi && a.tier == b.tier && a.caption == b.caption && a.seconds == b.seconds &&
               a.minutes == b.minutes && a.hours == b.hours && a.days == b.days;
    }
    friend bool operator!=(const SavedCalculation &a, const SavedCalculation &b) { return !(a == b); }
};

// The seven lines read may take at most this many bytes, line ends included. It keeps a huge or
// endless file from being read into memory: reading stops once it is passed.
inline constexpr qint64 kMaxSavedCalculationBytes = 1024 * 1024;

// The file's bytes: UTF-8, every line ended by "\n", line 2 as plain digits.
QByteArray savedCalculationBytes(const SavedCalculation &calc);

// Reads the seven lines from a device open for reading. Lines may end in "\n", "\r\n" or "\r".
// The text is UTF-8, or UTF-16 (little or big endian) when it starts with a UTF-16 byte-order
// mark; a UTF-8 mark in front of line 1 is skipped. The bound is on the bytes read, whatever the
// encoding. Returns false, with a reason for the user in *error, when the device fails, the text
// is UTF-32 or the seven lines do not fit in maxBytes; out is then left alone.
bool readSavedCalculation(QIODevice &device, SavedCalculation &out, QString *error,
                          qint64 maxBytes = kMaxSavedCalculationBytes);

// The same, refusing a text that is not a calculation: line 1 must start with a number (or be the
// "INF", "-INF" or "NAN" a value beyond every double is saved as) and line 2 with a number.
bool readCalculation(QIODevice &device, SavedCalculation &out, QString *error,
                     qint64 maxBytes = kMaxSavedCalculationBytes);

// readCalculation for a file by its path, the way every kind of opening reads. Only regular files
// are read (a folder, a pipe or a device is refused rather than waited on).
bool readSavedCalculationFile(const FilePath &path, SavedCalculation &out, QString *error);

// Writes the file by writeFileDurably (format/durablefile.h).
bool writeSavedCalculationFile(const QString &path, const SavedCalculation &calc, QString *error);

} // namespace zirvo
