// SPDX-License-Identifier: MIT
#pragma once
// The main window that the tests of running it share: a fresh one for each test, its controls by
// name, and how it looks paused or running. A test class derives from it besides QObject and
// calls setUp() and tearDown() around each test.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "engine/numtext.h"
#include "ui/widgets/chasingarrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace zirvo::test {

// The approximation after n steps from "4" and tier 1, worked out here from the series itself:
// every step reads the text back, divides by 4, subtracts 1/a, adds 1/b and multiplies by 4.
inline QString expectedPi(int steps)
{
    if (steps == 0)
        return QStringLiteral("4");
    QString text = QStringLiteral("4");
    std::int64_t tier = 1;
    for (int i = 0; i < steps; ++i) {
        const double v = textToNumber(text);
        const double a = double(tier + 2);
        const double b = double(tier + 4);
        text = piText(((v / 4 - 1 / a) + 1 / b) * 4);
        tier += 4;
    }
    return text;
}

class RunCommandsFixture {
protected:
    void setUp();
    void tearDown();
    template <typename T = QWidget> T *c(const char *name) const { return control<T>(m_w, QString::fromLatin1(name)); }
    QString text(const char *name) const;
    void verifyLook(bool running);

    Window1 *m_w = nullptr;
};

inline void RunCommandsFixture::setUp()
{
    m_w = freshMainWindow();
}

// The menu bar outlives the window, so a window closed while running would leave the next one
// with its Calculate item hidden.
inline void RunCommandsFixture::tearDown()
{
    if (Window1Probe::isRunning(*m_w))
        m_w->PushButton2_Action();
}

inline QString RunCommandsFixture::text(const char *name) const
{
    if (auto *l = qobject_cast<QLabel *>(c(name)))
        return l->text();
    return c<QLineEdit>(name)->text();
}

inline void RunCommandsFixture::verifyLook(bool running)
{
    const bool fastest = c<QCheckBox>("CheckBox1")->isChecked();
    QCOMPARE(Window1Probe::isRunning(*m_w), running);
    QCOMPARE(c("PushButton1")->isEnabled(), !running);
    QCOMPARE(c("PushButton2")->isEnabled(), running);
    auto *busy = c<ChasingArrows>("ChasingArrows1");
    QCOMPARE(busy->isVisible(), running);
    QCOMPARE(busy->isAnimating(), running);
    QCOMPARE(Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible(), !running);
    QCOMPARE(Window1Probe::menuItems(*m_w).CalculatePause->isVisible(), running);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), c<QSlider>("Slider1")->value());
    QCOMPARE(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive(), running);
    QCOMPARE(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->interval(), 1000);
    if (running)
        QCOMPARE(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning(), fastest);
}

} // namespace zirvo::test
