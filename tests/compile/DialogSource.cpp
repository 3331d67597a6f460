// Compiled by the tests as a source of dialog/ is, with the include paths that the dialog's
// libraries give it: the class library's header builds, a Qt header does not.
#include "platform/afx/Afx.h"

#if defined(INCLUDES_QT)
#include <QWidget>
#endif

int Probe() {
    return IDOK;
}
