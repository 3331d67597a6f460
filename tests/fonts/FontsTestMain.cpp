// Test entry for a desktop whose fonts are all proportional: the application font is set to
// one, and fontconfig reads a configuration whose "monospace" is one too.
#include "app/DemoApp.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("FONTCONFIG_FILE", PALVANE_FONTS_CONF); // before the first font is looked up
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    theApp.SetModuleName("test_fonts");
    AfxEnableControlContainer(NULL);
    return RUN_ALL_TESTS();
}
