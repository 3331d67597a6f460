/*
 * Pushes a wait cursor on Qt's override stack and pops it on destruction; Restore replaces the top
 * entry.
 */
#include "platform/afx/WaitCursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void CWaitCursor::Restore() {
    QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}
