// SPDX-License-Identifier: MIT
// The real message boxes: a message that comes while one is open never opens a box on top of it.
#include "support/zirvotest.h"

#include "filedialogs/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace zirvo;

namespace {

QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void messagesWhileABoxIsOpenJoinTheNext_data();
    void messagesWhileABoxIsOpenJoinTheNext();
};

void TestMessages::messagesWhileABoxIsOpenJoinTheNext_data()
{
    QTest::addColumn<int>("arriving"); // messages that come while the first box is open
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("as many as are kept") << StandardDialogs::kMostWaiting;
    QTest::newRow("5000") << 5000;
}

void TestMessages::messagesWhileABoxIsOpenJoinTheNext()
{
    QFETCH(int, arriving);
    StandardDialogs dialogs;
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Zirvo"));
    parent.show();
    QStringList shown;  // each box's text, as it opened
    int mostAtOnce = 0; // boxes open at the same time
    // Each box, once open: the arriving messages (first box only), then OK.
    std::function<void()> answer = [&] {
        const QList<QMessageBox *> boxes = openBoxes();
        if (boxes.isEmpty()) {
            QTimer::singleShot(10, &parent, answer); // with the parent, the timers go
            return;
        }
        shown << boxes.first()->text();
        if (shown.size() == 1)
            for (int i = 0; i < arriving; ++i)
                dialogs.message(&parent, QStringLiteral("failure %1").arg(i));
        mostAtOnce = std::max(mostAtOnce, int(openBoxes().size()));
        boxes.first()->accept();
        if (shown.size() == 1 && arriving > 0)
            QTimer::singleShot(10, &parent, answer);
    };
    QTimer::singleShot(10, &parent, answer);
    dialogs.message(&parent, QStringLiteral("first"));

    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(shown.first(), QStringLiteral("first"));
    QCOMPARE(shown.size(), arriving > 0 ? 2 : 1);
    QVERIFY(openBoxes().isEmpty());
    if (arriving > 0) {
        const QString joined = shown.at(1);
        const int kept = std::min(arriving, int(StandardDialogs::kMostWaiting));
        for (int i = 0; i < kept; ++i)
            QVERIFY2(joined.contains(QStringLiteral("failure %1").arg(i)), qPrintable(joined));
        QVERIFY(!joined.contains(QStringLiteral("failure %1").arg(kept)));
        const QString more = arriving > kept ? QStringLiteral("\u2026and %1 more.").arg(arriving - kept) : QString();
        QVERIFY2(more.isEmpty() ? !joined.contains(QStringLiteral("more.")) : joined.endsWith(more),
                 qPrintable(joined));
    }
}

ZIRVO_TEST_MAIN(TestMessages)
#include "test_messages.moc"
