// What a screen reader hears of the grid: its name and role, and the cursor's offset with the
// byte under it, following the cursor.
#include "GridTestData.h"

#include "bytegrid/GridAccessible.h"
#include "bytegrid/GridView.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace bytegrid;

TEST(GridAccessible, NamesTheGridAndFollowsTheCursor) {
    OwnedBuffer buffer;
    auto document = std::make_shared<Document>();
    auto layout = std::make_shared<Layout>();
    GridView view(document, layout);
    view.resize(640, 240);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_EQ(face->text(QAccessible::Name), "Byte grid");
    EXPECT_EQ(face->text(QAccessible::Value), "No buffer");

    buffer.assign({0x4D, 0x5A, 0x90});
    document->attach(&buffer.variant);
    view.refresh();
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000000 (0), value 4D");
    for (int digit = 0; digit < 4; ++digit) { // two digits a byte
        QTest::keyClick(&view, Qt::Key_Right);
    }
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000002 (2), value 90");
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000003 (3), end of the buffer");
}
