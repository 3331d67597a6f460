// The real Open dialog, offscreen: its detail view shows every file's size, type and date
// whole beside the name, without scrolling sideways, and describes files by name alone.
#include "platform/afx/FileDialog.h"
#include "platform/win/WinUser.h"

#include "TempFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>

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

// Reading a file to name its type can block for good (/proc/kmsg, a FIFO, a dead mount): the
// Type column comes from the name only: a name that says nothing is a "File" even when its
// bytes are a PDF's. The FIFO, which the list leaves out, must not be opened on the way.
TEST(FileDialogTest, TheTypeColumnReadsNoFile) {
    TempFolder folder;
    std::ofstream(folder.file("notes"), std::ios::binary) << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::ofstream(folder.file("list.txt"), std::ios::binary) << "\x89PNG\r\n\x1A\n";
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("sub"));

    const QMimeDatabase mimes;
    const std::map<QString, QString> expected = {
        {"notes", "File"},
        {"list.txt", mimes.mimeTypeForName("text/plain").comment()},
        {"sub", "Folder"},
    };
    ASSERT_NE(mimes.mimeTypeForName("application/pdf").comment(), "File");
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
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return tree->model()->rowCount(root) == static_cast<int>(expected.size()); }));
        std::map<QString, QString> types;
        for (int row = 0; row < tree->model()->rowCount(root); ++row) {
            types[tree->model()->index(row, 0, root).data().toString()] =
                tree->model()->index(row, 2, root).data().toString();
        }
        EXPECT_EQ(types, expected);
        shown->reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
