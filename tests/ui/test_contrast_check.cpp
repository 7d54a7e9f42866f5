// SPDX-License-Identifier: MIT
// The contrast check itself, on a label of the windows' size of text in known colours: it tells
// what a person can read from what they cannot.
#include "contrastcheck.h"
#include "support/zirvotest.h"

using namespace zirvo;
using namespace zirvo::test;

class TestContrastCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useFusionStyle(); }
    void checkTellsReadableFromNot_data();
    void checkTellsReadableFromNot();
};

void TestContrastCheck::checkTellsReadableFromNot_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("readable");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
    QTest::newRow("white on the dark scheme's window") << QColor(Qt::white) << QColor(0x22, 0x20, 0x20) << true;
    QTest::newRow("#595959 on white: 7:1") << QColor(0x59, 0x59, 0x59) << QColor(Qt::white) << true;
    QTest::newRow("#999999 on white: 2.8:1") << QColor(0x99, 0x99, 0x99) << QColor(Qt::white) << false;
    QTest::newRow("#333333 on the dark scheme's window")
        << QColor(0x33, 0x33, 0x33) << QColor(0x22, 0x20, 0x20) << false;
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
}

void TestContrastCheck::checkTellsReadableFromNot()
{
    // The measure itself, on a label of the windows' size of text in known colours.
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, readable);
    QWidget window;
    window.resize(200, 40);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    window.setPalette(p);
    window.setAutoFillBackground(true);
    auto *label = new QLabel(QStringLiteral("Calculation #: 12"), &window);
    label->setGeometry(10, 10, 180, 20);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ContrastCheck c(&window);
    c.checkWindow();
    QCOMPARE(c.checked(), 1);
    QVERIFY2(c.failures().isEmpty() == readable, qPrintable(c.failures().join(u'\n')));
}

ZIRVO_TEST_MAIN(TestContrastCheck)
#include "test_contrast_check.moc"
