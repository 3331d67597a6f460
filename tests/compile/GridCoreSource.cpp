// Compiled by the tests as a source of the grid's core is: the core's headers build; Qt, the
// grid's view and the window layer are out of its reach.
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"

#if defined(INCLUDES_QT)
#include <QByteArray>
#endif
#if defined(INCLUDES_GRID_VIEW)
#include "bytegrid/gui/GridView.h"
#endif
#if defined(INCLUDES_WINDOW_LAYER)
#include "platform/win/Window.h"
#endif

int Probe() {
    return 0;
}
