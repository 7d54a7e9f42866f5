// SPDX-License-Identifier: MIT
#pragma once
// Colours that stay readable whatever the desktop's palette: the contrast of two colours as WCAG 2
// measures it, a colour moved until it stands out from a background, and the palette of the
// controls that sit on a white the program paints itself.

#include <QColor>
#include <QPalette>

namespace zirvo {

// WCAG 2's ratio of the lighter colour's relative luminance to the darker one's (each + 0.05):
// 1 for the same colour, 21 for black on white.
double contrastRatio(const QColor &a, const QColor &b);

// WCAG 2's least contrast for text, and for graphics a person needs to see.
constexpr double kTextContrast = 4.5;
constexpr double kGraphicContrast = 3.0;
constexpr double kEnhancedContrast = 7.0; // for text at WCAG's enhanced level

// Whether text on `background` should be light.
bool isDark(const QColor &background);

// `colour` itself where it stands out from `background` by `ratio`; otherwise the same hue made
// lighter (on a dark background) or darker (on a light one) until it does.
QColor standingOut(const QColor &colour, const QColor &background, double ratio);

// The roles that the controls on a painted white take, in every colour group: white behind, black
// text, a selection that the desktop's highlight colour gives as far as its text stays readable on
// it. The roles it leaves unset (the buttons' among them) follow the desktop.
QPalette onWhite(const QPalette &desktop);

// Light button faces with black symbols: buttons that are part of a white field.
QPalette lightButtons(QPalette palette);

} // namespace zirvo
