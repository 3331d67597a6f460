// The status row as a reader finds it: a status bar inside the grid whose name is the text
// painted, which says the selection's first and last byte and its length, and which never
// hides a cut.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/GridPainter.h"

#include "bytegrid/GridTestData.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace bytegrid {
namespace {

// The first object below root, depth first, that has the role.
QAccessibleInterface* findRole(QAccessibleInterface* root, QAccessible::Role role) {
    // A child without an accessible object comes back as null and ends its branch here.
    if (root == nullptr) {
        return nullptr;
    }
    // The root itself is tested before its children, so it may be the result.
    if (root->role() == role) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findRole(root->child(i), role)) {
            return found;
        }
    }
    return nullptr;
}

// Shows a grid as its own window on 64 bytes in which each byte equals its offset, so a search for
// the byte 21 ends at offset 21 hex.
class StatusRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<unsigned char> bytes(0x40);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>(i);
        }
        buffer.assign(bytes);
        document->attach(&buffer.variant);
        layout->setRequestedColumns(16);
        view = std::make_unique<GridView>(document, layout);
        view->resize(640, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->refresh();
    }

    // Looks the object up afresh on each call, so that nothing is kept across a resize or a new
    // buffer.
    QAccessibleInterface* status() {
        return findRole(QAccessible::queryAccessibleInterface(view.get()), QAccessible::StatusBar);
    }
    QString name() { return status() ? status()->text(QAccessible::Name) : QString("(none)"); }

    // Saves a picture of the grid to a folder beside the program's own, created when needed. The
    // test fails if the file cannot be written.
    void shoot(const char* name) {
        const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
        QDir().mkpath(folder);
        view->repaint();
        EXPECT_TRUE(view->grab().save(folder + "/grid-status-" + name + ".png"));
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<GridView> view;
};

TEST_F(StatusRowTest, AStatusBarInsideTheGridNamedWithThePaintedText) {
    ASSERT_NE(status(), nullptr);
    EXPECT_EQ(name(), "Offset 00000000 (0)  Overwrite");
    // The painter is asked with the width of the viewport, because the width decides how much of
    // the text is shown.
    const StatusLine painted =
        GridPainter::statusOf(view->session(), view->viewport()->width(), true);
    EXPECT_EQ(name().toStdString(), painted.shown);
    // The bottom of a rectangle is its last pixel inside, hence the 1 taken off.
    EXPECT_EQ(status()->rect().bottom(),
              view->viewport()->mapToGlobal(QPoint(0, 0)).y() + view->viewport()->height() - 1)
        << "it lies over the band the row is painted in";

    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    }
    // Three steps from 0 leave the cursor at 3, one past the selection, whose last byte is 2: both
    // ends named are part of it.
    EXPECT_EQ(name(), "Offset 00000003 (3)  Selected 00000000 to 00000002 (3 bytes)  Overwrite");
    shoot("selection");
    QTest::keyClick(view.get(), Qt::Key_Insert);
    EXPECT_TRUE(name().endsWith("  Insert")) << name().toStdString();
}

TEST_F(StatusRowTest, AfterFindTheCursorAndTheMatchAreBothClear) {
    view->setSearchPrompt([](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("21 22 23"));
    });
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    // The match covers 21 to 23 hex and the cursor stands behind it at 24 hex, which is 36.
    EXPECT_TRUE(name().startsWith("Offset 00000024 (36)  Selected 00000021 to 00000023 (3 bytes)"))
        << name().toStdString();
    shoot("find");
}

TEST_F(StatusRowTest, AMessageThatDoesNotFitShowsTheCutAndKeepsTheWholeText) {
    view->resize(260, 200);
    view->session().report("this change cannot be undone: it is larger than the undo memory");
    view->refresh();
    // The message is written out with a capital first letter, although it was reported with a
    // small one.
    const std::string whole = "Offset 00000000 (0)  This change cannot be undone: it is larger "
                              "than the undo memory";
    EXPECT_TRUE(name().endsWith("...")) << name().toStdString();
    EXPECT_LT(name().size(), static_cast<qsizetype>(whole.size()));
    // The name is the cut text, as painted; the description and the tool tip carry the whole of
    // it.
    EXPECT_EQ(status()->text(QAccessible::Description).toStdString(), whole);
    EXPECT_EQ(view->statusRow().toolTip().toStdString(), whole);
    shoot("cut");
}

TEST_F(StatusRowTest, SixteenBitAddressesOfSixtyFourKibibytesReachTheEnd) {
    ASSERT_TRUE(buffer.allocate(0x10000));
    document->attach(&buffer.variant);
    layout->setMinimumAddressDigits(4);
    view->refresh();
    // The last of 65536 bytes is at FFFF, which still fits four digits.
    EXPECT_EQ(layout->addressDigits(), 4) << "every data row shows four digits";
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes one past the last byte. That offset needs a fifth digit, which the status row
    // must show and not cut to four.
    EXPECT_EQ(view->session().cursor().offset, 0x10000u) << "the cell after the last byte";
    EXPECT_EQ(name(), "Offset 10000 (65536)  Overwrite");
    shoot("end-of-64k");
}

} // namespace
} // namespace bytegrid
