// SPDX-License-Identifier: MIT
#pragma once
// Answers the file dialogs and message boxes of saving and opening in place of a person, records
// what was asked, and fails the running test on a dialog it did not expect.

#include "filedialogs/dialogs.h"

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

// The dialogs a test program's application is given. Each goes to the ones the running test
// installed, else to a FakeDialogs with no answers, so that any file dialog or message box fails
// the test that caused it instead of waiting for a person.
class ProgramDialogs : public Dialogs {
public:
    // nullptr: back to the one with no answers.
    void install(Dialogs *dialogs) { m_installed = dialogs; }

    QString getSaveFileName(QWidget *parent, const FileDialogSettings &settings) override;
    QString getOpenFileName(QWidget *parent, const FileDialogSettings &settings) override;
    void message(QWidget *parent, const QString &text) override;

private:
    Dialogs &current() { return m_installed ? *m_installed : m_unexpected; }

    Dialogs *m_installed = nullptr;
    FakeDialogs m_unexpected;
};

// The running test program's, as its application object has them.
ProgramDialogs &programDialogs();

} // namespace zirvo::test
