// SPDX-License-Identifier: MIT
#include "support/fakedialogs.h"

#include "app/app.h"
#include "support/appprobe.h"

#include <QTest>

namespace zirvo::test {

QList<FakeDialogs::Call> FakeDialogs::messages() const
{
    QList<Call> out;
    for (const Call &c : calls)
        if (c.kind == Kind::Message)
            out << c;
    return out;
}

// Records the request before looking for an answer, so calls also holds the dialog that failed the
// test.
QString FakeDialogs::answer(Kind kind, const FileDialogSettings &settings)
{
    calls << Call{kind, settings, QString()};
    if (answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog \"%1\"").arg(settings.title)), __FILE__,
                     __LINE__);
        // qFail only marks the test as failed and returns here, so the caller still needs a
        // result: the empty name reads as Cancel.
        return QString();
    }
    // Runs before the answer is taken, so the hook may still change the next answer but must leave
    // at least one in the list.
    if (whileOpen)
        whileOpen();
    return answers.takeFirst();
}

QString FakeDialogs::getSaveFileName(QWidget *, const FileDialogSettings &settings)
{
    return answer(Kind::Save, settings);
}

QString FakeDialogs::getOpenFileName(QWidget *, const FileDialogSettings &settings)
{
    return answer(Kind::Open, settings);
}

void FakeDialogs::message(QWidget *, const QString &text)
{
    calls << Call{Kind::Message, {}, text};
    // The count drops after the comparison: with 1 allowed, the first message passes and leaves 0,
    // and the second fails.
    if (messagesAllowed-- <= 0)
        QTest::qFail(qPrintable(QStringLiteral("unexpected message \"%1\"").arg(text)), __FILE__, __LINE__);
}

QString ProgramDialogs::getSaveFileName(QWidget *parent, const FileDialogSettings &settings)
{
    // Looked up at each call, so an install takes effect from the next dialog.
    return current().getSaveFileName(parent, settings);
}

QString ProgramDialogs::getOpenFileName(QWidget *parent, const FileDialogSettings &settings)
{
    return current().getOpenFileName(parent, settings);
}

void ProgramDialogs::message(QWidget *parent, const QString &text)
{
    current().message(parent, text);
}

ProgramDialogs &programDialogs()
{
    // A test main that gave the application other dialogs has no use for this: bad_cast.
    return dynamic_cast<ProgramDialogs &>(AppProbe::dialogs(*App::instance()));
}

} // namespace zirvo::test
