// Test entry for the dialog: Qt offscreen, the program's application object (its message map
// is under test too) named after this executable, and hosting of components enabled.
#include "app/DemoApp.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    theApp.SetModuleName("test_dialog");
    AfxEnableControlContainer(NULL);
    return RUN_ALL_TESTS();
}
