#pragma once
// The file dialogs and message boxes of saving and opening, behind one small interface so that
// tests can answer them instead of a person (no modal dialog may open in a test).

#include <QString>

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

// The real thing: QFileDialog and QMessageBox.
class StandardDialogs : public Dialogs {
public:
    QString getSaveFileName(QWidget *parent, const FileDialogSettings &settings) override;
    QString getOpenFileName(QWidget *parent, const FileDialogSettings &settings) override;
    void message(QWidget *parent, const QString &text) override;
};

} // namespace zirvo
