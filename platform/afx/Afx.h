// The class library's public interface, for programs written against it.
#pragma once

#include "platform/afx/ControlContainer.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/OleSafeArray.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/Rect.h"
#include "platform/afx/String.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"
#include "platform/win/CommCtrl.h"
#include "platform/win/WinUser.h"
