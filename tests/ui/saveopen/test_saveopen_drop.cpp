// SPDX-License-Identifier: MIT
// Opening a saved calculation by dropping it on the window.
#include "saveopenfixture.h"

using namespace zirvo;
using namespace zirvo::test;

// Sends drag and drop events to the main window and checks which it takes, which it refuses and
// what a refusal leaves unchanged. The tests work on the window and the fake dialogs that the
// fixture sets up in init(). dragEnter() looks at the offer alone, while the other two go on to
// the drop and then compare the window's state. Where a message is expected, messagesAllowed is
// set before the drop.
class TestDrop : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void dragEnter_data();
    void dragEnter();
    void dropRefusals_data();
    void dropRefusals();
    void dropTakesACopy();
};

void TestDrop::dragEnter_data()
{
    QTest::addColumn<bool>("urls");
    QTest::addColumn<Qt::DropActions>("actions");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file, copy or move") << true << (Qt::CopyAction | Qt::MoveAction) << true;
    QTest::newRow("file, link only") << true << Qt::DropActions(Qt::LinkAction) << true;
    // Move alone is refused, though the same file is taken when copy or link is on offer.
    QTest::newRow("file, move only") << true << Qt::DropActions(Qt::MoveAction) << false;
    QTest::newRow("text only") << false << Qt::DropActions(Qt::CopyAction) << false;
}

void TestDrop::dragEnter()
{
    QFETCH(bool, urls);
    QFETCH(Qt::DropActions, actions);
    QFETCH(bool, accepted);
    QMimeData data;
    if (urls)
        data.setUrls({QUrl::fromLocalFile(path("a.pi"))});
    else
        data.setText(QStringLiteral("3.14"));
    // The event keeps a pointer to data and does not own it, so data has to outlive sendEvent().
    QDragEnterEvent enter(QPoint(150, 150), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_w, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QVERIFY(enter.dropAction() != Qt::MoveAction);
}

void TestDrop::dropRefusals_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("not a local file") << QList<QUrl>{QUrl("https://example.org/saved.pi")};
    QTest::newRow("not .pi") << QList<QUrl>{QUrl::fromLocalFile(path("notes.txt"))};
    QTest::newRow("only the first item counts")
        << QList<QUrl>{QUrl::fromLocalFile(path("notes.txt")), QUrl::fromLocalFile(path("saved.pi"))};
}

void TestDrop::dropRefusals()
{
    QFETCH(QList<QUrl>, urls);
    // Both files hold the same two lines, so notes.txt differs from a file that loads by its name
    // alone.
    putFile(path("notes.txt"), "3.1\n21\n");
    putFile(path("saved.pi"), "3.1\n21\n");
    step(1);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    QVERIFY(!drop(urls));
    // The message waits until the drop has returned.
    QVERIFY(m_fake.messages().isEmpty());
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(m_fake.messages().first().text, QStringLiteral("Only .pi files are accepted"));
    QCOMPARE(snapshot(), before);

    // The drop event itself, without the drag that led to it.
    QMimeData data;
    data.setText(QStringLiteral("3.14"));
    m_fake.messagesAllowed = 1;
    m_w->DropObject(&data);
    QTRY_COMPARE(m_fake.messages().size(), 2);
    QCOMPARE(m_fake.messages().last().text, QStringLiteral("Only .pi files are accepted"));
    QCOMPARE(snapshot(), before);
}

void TestDrop::dropTakesACopy()
{
    // A move would let the drag source delete the file it handed over.
    putFile(path("saved.pi"), "3.1\n21\n");
    // Starts at a value the test does not expect, so CopyAction has to come from the drop.
    Qt::DropAction taken = Qt::IgnoreAction;
    QVERIFY(drop({QUrl::fromLocalFile(path("saved.pi")), QUrl::fromLocalFile(path("notes.txt"))},
                 Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, &taken));
    QCOMPARE(taken, Qt::CopyAction);
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));
    // A refusal is shown after the drop has returned, so pending events run before the list is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(m_fake.messages().isEmpty());
}

ZIRVO_TEST_MAIN(TestDrop)
#include "test_saveopen_drop.moc"
