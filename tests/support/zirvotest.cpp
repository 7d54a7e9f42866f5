#include "support/zirvotest.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace zirvo::test {

Window1 *freshMainWindow()
{
    App *app = App::instance();
    if (Window1 *old = app->existingMainWindow()) {
        old->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Window1 *w = app->mainWindow();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("main window did not become active");
    return w;
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

QString frequencyTag(const QString &frequency)
{
    return QStringLiteral("The calculations will only be displayed every ") + frequency +
           QStringLiteral(" calculations. ");
}

QRect wrappedTextNeeds(const QLabel *label)
{
    return QFontMetrics(label->font())
        .boundingRect(QRect(0, 0, label->width(), 100000), int(label->alignment()) | Qt::TextWordWrap, label->text());
}

} // namespace zirvo::test
