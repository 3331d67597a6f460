// Presses the button of the first progress window that shows, as the user would, from inside
// the work that shows it: the work serves events at each step, and a timer looks for the window.
#pragma once

#include "platform/win/LongWork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>

namespace testsupport {

class PressProgressButton {
public:
    PressProgressButton() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    [[nodiscard]] bool pressed() const { return !m_button.isEmpty(); }
    // What the window said and its button's text.
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QString& button() const { return m_button; }

private:
    void look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            if (!progress || !progress->isVisible()) {
                continue;
            }
            auto* button = progress->findChild<QPushButton*>();
            if (!button) {
                continue;
            }
            m_timer.stop();
            m_text = progress->labelText();
            m_button = button->text();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }

    win::LongWork::ShowAtOnce m_atOnce;
    QTimer m_timer;
    QString m_text;
    QString m_button;
};

} // namespace testsupport
