// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

namespace zirvo {

// A small triangle that points down while its panel is open and right while it is closed.
// A click toggles the value and then emits clicked(); setValue() changes it silently.
class DisclosureTriangle : public QToolButton {
    Q_OBJECT
public:
    explicit DisclosureTriangle(QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
};

} // namespace zirvo
