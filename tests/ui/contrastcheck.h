// SPDX-License-Identifier: MIT
#pragma once
// The contrast of what a window draws, as WCAG 2 measures it: each text or graphic is rendered
// with and without, and the pixels it changed are compared with what they are without it.
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/disclosuretriangle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zirvo::test {

// Fusion draws with the palette it is given; other styles may paint their own colours.
inline void useFusionStyle()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

constexpr double kText = 4.5;    // WCAG 2, 1.4.3: text
constexpr double kGraphic = 3.0; // WCAG 2, 1.4.11: graphics a person needs to see

// WCAG 2's relative luminance of an sRGB colour.
inline double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the text (or graphic) adds to the pixels of `area`: the strongest contrast between a
// pixel it changed and that pixel without it. No changed pixel at all means it cannot be seen.
inline double addedContrast(const QImage &with, const QImage &without, const QRect &area)
{
    double best = 1.0;
    const QRect r = area & with.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
    return best;
}

// The most common colour of `area`; with `only`, of the pixels where `image` differs from it.
inline QRgb commonColour(const QImage &image, const QRect &area, const QImage *only = nullptr)
{
    const QRect r = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!only || only->pixel(x, y) != image.pixel(x, y))
                ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return qRgb(0, 0, 0);
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                            [](auto a, auto b) { return a.second < b.second; })
        ->first;
}

// Where what is behind the text is one colour (a menu item, a selection): the strongest contrast
// of a pixel of `area` against the area's most common colour. With `only`, only the pixels that
// differ from it count (a selection: the pixels that the selection and its text changed).
inline double againstCommonColour(const QImage &image, const QRect &area, const QImage *only = nullptr)
{
    const QRgb common = commonColour(image, area, only);
    const QRect r = area & image.rect();
    double best = 1.0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!only || only->pixel(x, y) != image.pixel(x, y))
                best = std::max(best, contrast(image.pixel(x, y), common));
    return best;
}

class ContrastCheck {
public:
    explicit ContrastCheck(QWidget *window) : m_window(window) {}

    // Every text and graphic of the window that a person is meant to read; disabled controls are
    // left out, as WCAG leaves them out ("part of an inactive user interface component").
    void checkWindow()
    {
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(m_window) || !w->isEnabled())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w)) {
                if (!l->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [l](bool on, const QString &t) { l->setText(on ? t : QString()); },
                        l->text());
            } else if (auto *t = qobject_cast<QToolButton *>(w); t && t->arrowType() != Qt::NoArrow) {
                const Qt::ArrowType arrow = t->arrowType();
                checkRemoved(w, w->rect(), kGraphic,
                             [t, arrow](bool on, const QString &) { t->setArrowType(on ? arrow : Qt::NoArrow); });
            } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<DisclosureTriangle *>(w)) {
                if (!b->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [b](bool on, const QString &t) { b->setText(on ? t : QString()); },
                        b->text());
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                if (!e->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [e](bool on, const QString &t) { e->setText(on ? t : QString()); },
                        e->text());
            } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                // The title's strip along the top edge.
                if (!g->title().isEmpty())
                    checkRemoved(
                        w, QRect(0, 0, g->width(), g->fontMetrics().height() + 4), kText,
                        [g](bool on, const QString &t) { g->setTitle(on ? t : QString()); }, g->title());
            } else if (qobject_cast<DisclosureTriangle *>(w) || qobject_cast<ChasingArrows *>(w)) {
                checkRemoved(w, w->rect(), kGraphic, [w](bool on, const QString &) { w->setVisible(on); });
            } else if (auto *m = qobject_cast<QMenuBar *>(w)) {
                checkMenuBar(m);
            } else if (auto *v = qobject_cast<QChartView *>(w)) {
                checkChart(v);
            }
        }
    }

    // The selected text of a field, on the selection's colour.
    void checkSelection(QLineEdit *field)
    {
        field->setFocus();
        // Selected backwards, the cursor stands where it stands in the empty field, so it is no
        // pixel of the difference.
        field->setSelection(int(field->text().size()), -int(field->text().size()));
        const QRect area = onWindow(field, field->rect());
        const QImage selected = grab();
        const QString text = field->text();
        {
            const QSignalBlocker quiet(field);
            field->setText(QString());
        }
        const QImage empty = grab();
        {
            const QSignalBlocker quiet(field);
            field->setText(text);
        }
        record(field->objectName() + QStringLiteral(" (selected)"), againstCommonColour(selected, area, &empty), kText);
    }

    // The items of the window's menus, each opened in turn.
    void checkMenus(QMenuBar *bar)
    {
        for (QAction *a : bar->actions()) {
            QMenu *menu = a->menu();
            menu->popup(m_window->mapToGlobal(QPoint(0, 0)));
            if (!QTest::qWaitForWindowExposed(menu)) {
                m_failures << menu->objectName() + QStringLiteral(": did not open");
                continue;
            }
            const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (QAction *item : menu->actions())
                if (item->isVisible() && item->isEnabled() && !item->isSeparator())
                    record(item->objectName(), againstCommonColour(image, menu->actionGeometry(item)), kText);
            menu->hide();
        }
    }

    int checked() const { return m_checked; }
    const QStringList &failures() const { return m_failures; }
    QWidget *window() const { return m_window; }

    QImage grab() const { return m_window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private:
    using Toggle = std::function<void(bool on, const QString &text)>;

    // `rect` of `w` in the window, cut to what its parents show of it.
    QRect onWindow(QWidget *w, QRect rect) const
    {
        rect.moveTopLeft(w->mapTo(m_window, rect.topLeft()));
        for (QWidget *p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            rect &= QRect(p->mapTo(m_window, QPoint(0, 0)), p->size());
        return rect & m_window->rect();
    }

    // Renders the window with and without the text (or graphic) and compares the two. Nothing
    // runs in between, so nothing else on screen changes.
    void checkRemoved(QWidget *w, const QRect &rect, double needed, const Toggle &toggle, const QString &text = {})
    {
        if (w->hasFocus() && needed == kGraphic) {
            // Hidden, it would hand the focus on, and the other control's look would change too.
            m_failures << w->objectName() + QStringLiteral(": has the focus, cannot be compared without it");
            return;
        }
        // One in a scrolled area is measured whole in sight, not cut by the area's edge.
        for (QWidget *p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scroll->ensureWidgetVisible(w, 0, 0);
        const QRect area = onWindow(w, rect);
        if (area.isEmpty())
            return;
        const QImage with = grab();
        {
            const QSignalBlocker quiet(w);
            toggle(false, text);
        }
        const QImage without = grab();
        {
            const QSignalBlocker quiet(w);
            toggle(true, text);
        }
        record(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u' ' + text
                                         : w->objectName(),
               addedContrast(with, without, area), needed);
    }

    void checkMenuBar(QMenuBar *bar)
    {
        const QImage image = grab();
        for (QAction *a : bar->actions())
            record(a->objectName(), againstCommonColour(image, onWindow(bar, bar->actionGeometry(a))), kText);
    }

    // The chart's texts one kind at a time: each axis's labels and title, and the legend.
    void checkChart(QChartView *view)
    {
        QChart *chart = view->chart();
        const QRect area = onWindow(view, view->rect());
        for (QAbstractAxis *axis : chart->axes()) {
            const QString name = axis->titleText();
            const auto compare = [&](const QString &what, const std::function<void(bool)> &show) {
                const QImage with = grab();
                show(false);
                const QImage without = grab();
                show(true);
                record(QStringLiteral("chart: ") + what, addedContrast(with, without, area), kText);
            };
            compare(name + QStringLiteral(" labels"), [axis](bool on) { axis->setLabelsVisible(on); });
            compare(name + QStringLiteral(" title"), [axis](bool on) { axis->setTitleVisible(on); });
        }
        const QImage with = grab();
        chart->legend()->setVisible(false);
        const QImage without = grab();
        chart->legend()->setVisible(true);
        record(QStringLiteral("chart: legend"), addedContrast(with, without, area), kText);
    }

    void record(const QString &what, double ratio, double needed)
    {
        ++m_checked;
        if (ratio < needed)
            m_failures << QStringLiteral("%1: %2:1").arg(what).arg(ratio, 0, 'f', 2);
    }

    QWidget *m_window;
    int m_checked = 0;
    QStringList m_failures;
};

} // namespace zirvo::test
