// SPDX-License-Identifier: MIT
#pragma once
// The file dialogs and message boxes of saving and opening, behind one small interface so that
// tests can answer them instead of a person (no modal dialog may open in a test).

#include <QString>
#include <QStringList>

class QWidget;

namespace zirvo {

struct FileDialogSettings {
    QString title;
    QString prompt;        // the label of the file-name field; empty: the dialog's own
    QString suggestedName; // empty: none
    QString filter;        // a name filter, "pi (*.pi)"
    QString defaultSuffix; // added to a name typed without an extension (saving only), "pi"
    QString folder;        // where the dialog starts
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen path, or an empty string when the user cancels.
    virtual QString getSaveFileName(QWidget *parent, const FileDialogSettings &settings) = 0;
    virtual QString getOpenFileName(QWidget *parent, const FileDialogSettings &settings) = 0;
    // A modal message with an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
};

// The real thing: QFileDialog and QMessageBox. A message that comes while a box is open (a
// hand-over's failure, from inside that box's event loop) is not shown in a box of its own on top:
// it waits, with any others, for the box to close and then they come in one box. So boxes never
// nest, and any number of messages costs one box and a bounded list.
class StandardDialogs : public Dialogs {
public:
    QString getSaveFileName(QWidget *parent, const FileDialogSettings &settings) override;
    QString getOpenFileName(QWidget *parent, const FileDialogSettings &settings) override;
    void message(QWidget *parent, const QString &text) override;

    // Messages kept whole for the next box; those beyond are counted.
    static constexpr int kMostWaiting = 10;

private:
    QString takeWaiting();

    bool m_boxOpen = false;
    QStringList m_waiting;
    int m_notKept = 0;
};

} // namespace zirvo
