// Input that the user gives while the program works (a long read, write or search) goes where
// it was aimed, once the work is over: a click and the keys typed after it act, in order, on
// what the work produced, not on what was there before. Once the work's modal progress window
// shows, input to the windows that were there before it is refused, as the platform refuses it
// to a disabled owner. Windows that open during the work (the progress window, a message box)
// take their input as usual.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace win {

class InputHold final : public QObject {
public:
    // Holds input to the windows shown now, from now on.
    InputHold();
    // Hands what it held to its targets, posted in order behind the work.
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Call just before the progress window shows: takes in what the window system has queued so
    // far, which modality would otherwise throw away, and refuses what comes after.
    void beforeWindowShows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool holdsPressFor(const QObject* target) const;

    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    std::vector<QPointer<QWidget>> m_windows; // the windows that were shown when the work began
    bool m_refusing = false;
};

} // namespace win
