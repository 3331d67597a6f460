// Compiled by the tests as a source of app/, dialog/ or control/ is, with the include paths that
// its target gives it: the class library's header builds; a Qt header, the class library's file
// core and the grid's insides do not, and only the control reaches the grid's interface header.
#include "platform/afx/Afx.h"

#if defined(INCLUDES_QT)
#include <QWidget>
#endif
#if defined(INCLUDES_FILE_CORE)
#include "platform/afx/PosixFile.h"
#endif
#if defined(INCLUDES_GRID_CORE)
#include "bytegrid/core/Document.h"
#endif
#if defined(INCLUDES_GRID_VIEW)
#include "bytegrid/gui/GridView.h"
#endif
#if defined(INCLUDES_GRID_COMPONENT)
#include "bytegrid/component/GridComponent.h"
#endif
#if defined(INCLUDES_GRID_INTERFACE)
#include "bytegrid/component/GridInterface.h"
#endif

int Probe() {
    return IDOK;
}
