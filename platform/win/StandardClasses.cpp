#include "platform/win/ButtonClass.h"
#include "platform/win/DialogManager.h"
#include "platform/win/EditClass.h"
#include "platform/win/UpDownClass.h"

namespace win {

// The predefined classes, registered once before the first window is created.
void RegisterStandardClasses() {
    static const bool registered = [] {
        RegisterButtonClass();
        RegisterEditClass();
        RegisterUpDownClass();
        RegisterDialogClass();
        return true;
    }();
    (void)registered;
}

} // namespace win
