/*
 * Hands phrases to a sink when one is set, else gathers them and speaks them through a tiny
 * window. The first phrase queued starts a zero timer, whose callback joins the queue and gives it
 * to the window's notification. The state is file-wide and has no lock, so calls belong on the GUI
 * thread, where the widgets live.
 */
#include "bytegrid/gui/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace bytegrid {
namespace {

AnnouncementSink sink = nullptr;
QString last;

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
};

void expose(QWidget* widget, QAccessible::Role role) {
    QAccessible::registerAccessibleInterface(new RoleAccessible(widget, role)); // cache owns it
}

class AnnouncerWindow final : public QWidget {
public:
    AnnouncerWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(-10, -10, 1, 1);
        expose(this, QAccessible::StatusBar);
        m_notification = new QWidget(this);
        m_notification->setFocusPolicy(Qt::NoFocus);
        m_notification->setGeometry(0, 0, 1, 1);
        m_notification->hide();
        expose(m_notification, QAccessible::Notification);
    }

    void say(const QString& phrase) {
        if (!isVisible()) {
            show();
        }
        // Hidden first so that show() is a real change even when the last phrase is still up; the
        // name is set in between, so the new text is in place when the notification appears.
        m_notification->hide();
        m_notification->setAccessibleName(phrase);
        m_notification->show(); // the reader speaks a notification that shows
    }

private:
    QWidget* m_notification = nullptr;
};

QPointer<AnnouncerWindow> window;
QStringList pending; // said together once the event loop turns
bool flushing = false;

AnnouncerWindow& announcerWindow() {
    if (!window) {
        window = new AnnouncerWindow; // deleted with the application, below
        // Runs while the application object is being destroyed, since a widget must not outlive
        // it.
        qAddPostRoutine([] { delete window.data(); });
    }
    return *window;
}

} // namespace

void Announce(const QString& phrase) {
    // Stored before the early returns, so LastAnnounced answers even when nothing is spoken.
    last = phrase;
    if (sink) {
        sink(phrase);
        return;
    }
    if (!QAccessible::isActive() || !QCoreApplication::instance()) {
        return;
    }
    // A reader speaks each notification over the one before: phrases of one command (the
    // grid's and a tool window's) are said as one.
    pending.push_back(phrase);
    if (!flushing) {
        flushing = true;
        QTimer::singleShot(0, [] {
            // Cleared before speaking, so a phrase that arrives meanwhile starts a timer of its
            // own.
            flushing = false;
            const QString all = pending.join(QStringLiteral(", "));
            pending.clear();
            if (!all.isEmpty()) {
                announcerWindow().say(all);
            }
        });
    }
}

QString LastAnnounced() {
    return last;
}

// Returns the sink it replaces, so that the caller can put it back.
AnnouncementSink SetAnnouncementSink(AnnouncementSink next) {
    return std::exchange(sink, next);
}

} // namespace bytegrid
