#pragma once
// Answers the file dialogs and message boxes of saving and opening in place of a person, records
// what was asked, and fails the running test on a dialog it did not expect.

#include "files/dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zirvo::test {

class FakeDialogs : public Dialogs {
public:
    enum class Kind { Save, Open, Message };
    struct Call {
        Kind kind;
        FileDialogSettings settings; // file dialogs
        QString text;                // messages
    };

    // The answers of the next file dialogs, in order ("" is Cancel). A file dialog with no answer
    // left fails the test.
    QStringList answers;
    // How many messages may come; one more fails the test.
    int messagesAllowed = 0;
    // Runs while a file dialog is up, as the calculation goes on behind a modal dialog.
    std::function<void()> whileOpen;

    QList<Call> calls;
    QList<Call> messages() const;

    QString getSaveFileName(QWidget *parent, const FileDialogSettings &settings) override;
    QString getOpenFileName(QWidget *parent, const FileDialogSettings &settings) override;
    void message(QWidget *parent, const QString &text) override;

private:
    QString answer(Kind kind, const FileDialogSettings &settings);
};

// The program-wide stand-in that every window test starts with: it has no answers, so any file
// dialog or message box fails the test that caused it instead of waiting for a person.
FakeDialogs &unexpectedDialogs();

} // namespace zirvo::test
