// SPDX-License-Identifier: MIT
#include "ui/widgets/colours.h"

#include <algorithm>
#include <cmath>

namespace zirvo {

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Black against white is 21:1; between them, black wins on anything lighter than this.
constexpr double kMiddle = 0.18;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kDisabledText(0x9e, 0x9e, 0x9e);

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(const QColor &background)
{
    return luminance(background) < kMiddle;
}

QColor standingOut(const QColor &colour, const QColor &background, double ratio)
{
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    const bool lighter = isDark(background);
    float h = 0, s = 0, l = 0, a = 0;
    colour.toHsl().getHslF(&h, &s, &l, &a);
    h = std::max(h, 0.0f); // a grey has no hue
    for (int step = 0; step < 50; ++step) {
        l = std::clamp(lighter ? l + 0.02f : l - 0.02f, 0.0f, 1.0f);
        const QColor c = QColor::fromHslF(h, s, l, a);
        if (contrastRatio(c, background) >= ratio)
            return c.toRgb();
    }
    return lighter ? kWhite : kBlack;
}

QPalette onWhite(const QPalette &desktop)
{
    QPalette p;
    p.setResolveMask(0);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        p.setColor(role, kWhite);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        p.setColor(role, kBlack);
        p.setColor(QPalette::Disabled, role, kDisabledText);
    }
    p.setColor(QPalette::PlaceholderText, QColor(0x76, 0x76, 0x76));
    // The desktop's selection colour, darkened or lightened where its own text would not be read
    // on it (Fusion's light blue under white text is 3.7:1). The fields' digits are small and
    // thin: their smoothed strokes never reach the full text colour, so the colours themselves
    // aim at 7:1 (WCAG's enhanced level) for the strokes to reach 4.5:1.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = desktop.color(group, QPalette::HighlightedText);
        p.setColor(group, QPalette::Highlight,
                   standingOut(desktop.color(group, QPalette::Highlight), text, kEnhancedContrast));
        p.setColor(group, QPalette::HighlightedText, text);
    }
    return p;
}

QPalette lightButtons(QPalette palette)
{
    // Fusion's own light faces.
    palette.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::Light, kWhite);
    palette.setColor(QPalette::Midlight, QColor(0xca, 0xca, 0xca));
    palette.setColor(QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    palette.setColor(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    palette.setColor(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    palette.setColor(QPalette::ButtonText, kBlack);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    return palette;
}

} // namespace zirvo
