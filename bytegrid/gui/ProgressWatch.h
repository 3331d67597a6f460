// The progress of a long search on the grid's behalf: the wait cursor while it runs and, once it
// has taken half a second, a window over the owner that shows how far it has got and has a Stop
// button. The search hears Stop through progress().
#pragma once

#include "bytegrid/core/ByteSearch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

class QProgressDialog;

namespace bytegrid {

class ProgressWatch {
public:
    // total: the bytes the search reads, about; owner: whose window the progress stands over
    // and gets the activation back.
    ProgressWatch(QString title, std::uint64_t total, QWidget* owner);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Valid while the watch lives.
    [[nodiscard]] SearchProgress progress();

private:
    bool heard(std::uint64_t read);

    QString m_title;
    std::uint64_t m_total;
    QPointer<QWidget> m_owner;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace bytegrid
