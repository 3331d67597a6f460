// The real Open dialog, offscreen: its detail view shows every file's size, type and date
// whole beside the name, without scrolling sideways.
#include "platform/afx/FileDialog.h"
#include "platform/win/WinUser.h"

#include "TempFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(FileDialogTest, OpensWideEnoughForItsColumns) {
    TempFolder folder;
    // Qt keeps the dialog's column widths in the user's settings; none of them here.
    TempFolder settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings.path().string()));
    for (const auto& [name, size] : {std::pair{"a-rather-long-file-name-of-a-dump.bin", 110'000},
                                     std::pair{"notes.txt", 3}, std::pair{"big.iso", 3'500'000}}) {
        std::ofstream(folder.file(name), std::ios::binary) << std::string(size, 'x');
    }
    const std::string dir = folder.path().string();
    CFileDialog dialog(TRUE);
    dialog.m_ofn.lpstrInitialDir = dir.c_str();
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        auto* tree = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        const QModelIndex root = tree->rootIndex();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(root) == 3; }));
        QTest::qWait(100); // the folder's columns are fitted once it is read
        const QHeaderView* header = tree->header();
        const QFontMetrics metrics(tree->font());
        for (int row = 0; row < tree->model()->rowCount(root); ++row) {
            for (int column = 1; column < 4; ++column) {
                const QString text = tree->model()->index(row, column, root).data().toString();
                EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(text))
                    << text.toStdString() << " is cut";
            }
        }
        EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(QString(24, 'x')))
            << "room for a name";
        EXPECT_LE(header->length(), tree->viewport()->width()) << "every column in view";
        shown->reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
