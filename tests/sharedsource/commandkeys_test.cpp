// Toolbar commands by key, and icons read from the bytes of an image file.

#include "sharedsource/commandkeys.h"
#include "sharedsource/imagebytes.h"
#include "sharedsource/toolbar.h"
#include "uitest.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace sharedsource;

// Builds a window holding a toolbar with command 7 and two line edits. Ctrl+Up is bound to command
// 7 only while m_control has the focus.
class CommandKeys : public ::testing::Test
{
protected:
    CommandKeys()
    {
        m_toolBar = new ToToolBar(QStringLiteral("no-such-strip"), {{7, QStringLiteral("Raise")}}, &m_window);
        m_control = new QLineEdit(&m_window);
        m_other = new QLineEdit(&m_window);
        BindCommandKey(*m_toolBar, 7, QKeySequence(Qt::CTRL | Qt::Key_Up), *m_control);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        // Key clicks go to the focus widget only in the active window, so the fixture waits for
        // activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    ~CommandKeys() override
    {
        // The window is closed first, because the check expects no window to remain open.
        m_window.close();
        uitest::ExpectNoWindowsLeft();
    }
    // Ctrl+Up with the focus on widget; how often the command ran.
    int PressOn(QWidget *widget)
    {
        // A new spy for each press counts only the commands that this press ran.
        QSignalSpy ran(m_toolBar, &ToToolBar::commandTriggered);
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, Qt::Key_Up, Qt::ControlModifier);
        return int(ran.count());
    }

    // Declared first, so it is initialized before m_window is built.
    QApplication &m_application = uitest::Application();
    QWidget m_window;
    ToToolBar *m_toolBar = nullptr;
    QLineEdit *m_control = nullptr;
    QLineEdit *m_other = nullptr;
};

TEST_F(CommandKeys, TheKeyRunsTheCommandWhileTheControlHasTheFocusAndTheButtonIsEnabled)
{
    // Binding appends the key to the tooltip, while the accessible name keeps the plain command
    // text.
    EXPECT_EQ(m_toolBar->Button(7)->toolTip(), QStringLiteral("Raise (Ctrl+Up)"));
    EXPECT_EQ(m_toolBar->Button(7)->accessibleName(), QStringLiteral("Raise")) << "the name stays the command's";
    EXPECT_EQ(PressOn(m_control), 1);
    EXPECT_EQ(PressOn(m_other), 0) << "elsewhere the key is the other control's";
    m_toolBar->SetButtonEnabled(7, false);
    EXPECT_EQ(PressOn(m_control), 0) << "a disabled command does not run";
    // An unknown command id binds nothing and leaves the existing tooltip unchanged.
    BindCommandKey(*m_toolBar, 99, QKeySequence(Qt::Key_F9), *m_control);
    EXPECT_EQ(m_toolBar->Button(7)->toolTip(), QStringLiteral("Raise (Ctrl+Up)")) << "no such command: nothing bound";
}

// Encodes a solid red ARGB image of the given size as PNG bytes in memory, as input for
// ImageFromBytes.
QByteArray Png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageFromBytes, ReadsAnImageInMemoryAndRefusesWhatIsNoIcon)
{
    uitest::Application();
    // A 32x32 image is scaled down to the requested 16x16 and keeps its colour.
    const QPixmap icon = ImageFromBytes(Png(QSize(32, 32)), QSize(16, 16));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.toImage().pixelColor(8, 8), QColor(Qt::red));

    EXPECT_TRUE(ImageFromBytes({}, QSize(16, 16)).isNull()) << "empty";
    EXPECT_TRUE(ImageFromBytes(QByteArray("not an image"), QSize(16, 16)).isNull());
    // The first 40 bytes hold only part of the PNG.
    EXPECT_TRUE(ImageFromBytes(Png(QSize(32, 32)).left(40), QSize(16, 16)).isNull()) << "cut off";
    // A valid 2000x4 image is still refused because no icon is that large.
    EXPECT_TRUE(ImageFromBytes(Png(QSize(2000, 4)), QSize(16, 16)).isNull()) << "far larger than any icon";
}

} // namespace
