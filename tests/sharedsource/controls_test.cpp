// The controls templates name, with real widgets: spin edits that clamp each
// step but let typed values through, report lists with state images, group
// boxes and check boxes, the hidden, placeholder and custom kinds, checked
// look-up, and toolbars and grids that keep their place by a placeholder
// through resizes.

#include "sharedsource/basedlg.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/tabctrl.h"
#include "sharedsource/toolbar.h"
#include "uitest.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace sharedsource;

// Control ids of ControlsTemplate. kFirst to kThird are toolbar command ids, not control ids.
constexpr int kLabel = 100, kSpin = 101, kList = 102, kTime = 103, kTabs = 104, kHint = 105, kHolder = 106, kOwn = 107,
              kAfter = 108, kGridHolder = 109;
constexpr int kFirst = 1, kSecond = 2, kThird = 3;

DialogTemplate ControlsTemplate()
{
    DialogTemplate t;
    t.id = 60010;
    t.title = QStringLiteral("Controls");
    t.size = QSize(240, 160);
    t.fontFace = QStringLiteral("DejaVu Sans");
    // Rectangles are in dialog units, which the dialog font converts to pixels. The list order is
    // also the tab order. kHolder and kGridHolder only mark where a toolbar and a grid will go.
    t.controls = {
        {kLabel, ControlKind::Label, QStringLiteral("&Idle time:"), QRect(5, 5, 50, 8)},
        {kSpin, ControlKind::SpinEdit, {}, QRect(60, 4, 40, 12)},
        {kList,
         ControlKind::ReportList,
         {},
         QRect(5, 20, 150, 60),
         style::kSingleSelection,
         {},
         {QStringLiteral("Name"), QStringLiteral("Extensions")}},
        {kTime, ControlKind::TimePicker, {}, QRect(5, 85, 40, 12)},
        {kTabs, ControlKind::TabControl, {}, QRect(5, 100, 100, 40)},
        {kHint, ControlKind::Text, QStringLiteral("hint"), QRect(110, 100, 60, 20), style::kHidden},
        {kHolder, ControlKind::Placeholder, {}, QRect(180, 5, 50, 12)},
        {kOwn, ControlKind::Custom, {}, QRect(160, 20, 70, 60)},
        {kAfter, ControlKind::Edit, {}, QRect(160, 85, 70, 12)},
        {kGridHolder, ControlKind::Placeholder, {}, QRect(175, 100, 60, 50)},
    };
    return t;
}

// A control class of the dialog's own, made for its Custom entry.
class OwnControl final : public QLineEdit
{};

// The constraints move the toolbar placeholder with the right edge at a fixed height, and stretch
// the grid placeholder right and down. The widgets placed over them follow resizes.
class ControlsDialog final : public ToBaseDlg<CNSFlexDialog>
{
public:
    explicit ControlsDialog(bool makesOwn = true) : ToBaseDlg({60010, &ControlsTemplate}, nullptr), m_makesOwn(makesOwn)
    {
        AddConstraint(kHolder, NSFlexMoveRight, NSFlexVerticallyFixed);
        AddConstraint(kGridHolder, NSFlexExpandRight, NSFlexExpandDown);
    }

    // Called for Custom entries. With makesOwn false it makes nothing, so a test can see the
    // dialog refuse the entry.
    QWidget *CreateCustomControl(const ControlTemplate &control) override
    {
        if (!m_makesOwn || control.id != kOwn)
            return nullptr;
        m_own.setParent(this);
        return &m_own;
    }

    // The three-button strip of the tests' own images: red, green, blue.
    void AddToolBar()
    {
        m_toolBar = new ToToolBar(
            QStringLiteral("teststrip"),
            {{kFirst, QStringLiteral("First")}, {kSecond, QStringLiteral("Second")}, {kThird, QStringLiteral("Third")}},
            this);
        // Right-aligned on kHolder. ToolBarKeepsItsPlaceByThePlaceholder measures the strip
        // against the holder's right and bottom edges.
        PlaceToolBar(*m_toolBar, kHolder, ToolBarPlacement::RightAligned);
    }
    // A window the template cannot make, placed by its placeholder.
    void AddGrid()
    {
        m_grid = new QTableView(this);
        // The grid takes the placeholder's rectangle now and again after each resize.
        PlaceOver(*m_grid, kGridHolder);
    }

    OwnControl m_own; // a member: destroyed before the dialog, which forgets it then
    ToToolBar *m_toolBar = nullptr;
    QTableView *m_grid = nullptr;

private:
    bool m_makesOwn;
};

// One application serves the whole suite. No window may remain after a test, so every test closes
// the dialogs it made.
class Controls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { uitest::Application(); }
    void TearDown() override { uitest::ExpectNoWindowsLeft(); }
};

TEST_F(Controls, SpinEditClampsEachStepButLetsTypedValuesThrough)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    auto &spin = GetControl<ToSpinEdit>(&dialog, kSpin);
    // Steps clamp to 5 through 9999.
    spin.SetRange(5, 9999);

    // The x is refused, so the typed text is 10000, above the top of 9999, and typing does not
    // clamp it.
    QTest::keyClicks(&spin.Edit(), QStringLiteral("1x0000"));
    EXPECT_EQ(spin.Edit().text(), QStringLiteral("10000")) << "only digits can be typed";
    EXPECT_EQ(spin.Value(), 10000u) << "a typed value out of range reaches the page's own check";
    spin.DownButton().click();
    EXPECT_EQ(spin.Value(), 9999u) << "a step clamps";
    // A step up at the top stays at 9999.
    spin.UpButton().click();
    EXPECT_EQ(spin.Value(), 9999u);

    // From 6, the first step down reaches 5 and the second stays there instead of going to 4.
    spin.SetValue(6);
    QTest::keyClick(&spin.Edit(), Qt::Key_Down);
    QTest::keyClick(&spin.Edit(), Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 5u) << "the arrow keys step like the buttons";

    spin.Edit().clear();
    EXPECT_EQ(spin.Value(), std::nullopt);
    // An empty field steps up to the bottom of the range, 5.
    spin.UpButton().click();
    EXPECT_EQ(spin.Value(), 5u) << "an empty field steps up from the bottom";
    // 4294967296 is 2^32, one more than the largest 32-bit unsigned value.
    spin.Edit().setText(QStringLiteral("4294967296"));
    EXPECT_EQ(spin.Value(), std::nullopt) << "more than 32 bits is no value";

    // The label's buddy is the spin edit, whose focus proxy is its line edit, so the mnemonic puts
    // the cursor in the field.
    auto &label = GetControl<QLabel>(&dialog, kLabel);
    EXPECT_EQ(label.buddy(), &spin) << "the label's mnemonic leads into the field";
    EXPECT_EQ(spin.focusProxy(), &spin.Edit());
}

TEST_F(Controls, ReportListRowsAndStateImages)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    auto &list = GetControl<ToReportList>(&dialog, kList);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("Extensions"));
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);

    QPixmap off(13, 13), on(13, 13);
    off.fill(Qt::white);
    on.fill(Qt::black);
    // Image 0 is empty, and images 1 and 2 are 13x13 boxes, white and black. State 2 is the one
    // read back as checked by the accessibility checks below.
    list.SetStateImages({QPixmap(), off, on}, {2});
    for (const char *name : {"csv", "wave"}) {
        auto *row = new QTreeWidgetItem(&list, {QString::fromLatin1(name), QStringLiteral("*.x")});
        list.SetState(*row, 1);
    }
    list.SetState(*list.topLevelItem(1), 2);
    EXPECT_EQ(ToReportList::State(*list.topLevelItem(1)), 2);


    QSignalSpy clicked(&list, &ToReportList::stateImageClicked);
    QTreeWidgetItem *second = list.topLevelItem(1);
    // The box in viewport coordinates, used both to click on and to sample a pixel.
    const QRect box = list.StateImageRect(*second);
    ASSERT_FALSE(box.isEmpty());
    // A click inside the box emits stateImageClicked for that row and leaves the selection alone.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<QTreeWidgetItem *>(), second);
    EXPECT_FALSE(second->isSelected()) << "a click on the box does not select";

    const QRect text = list.visualItemRect(second);
    // Twenty pixels right of the box, on the row's text line, the click selects the row and emits
    // nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(box.right() + 20, text.center().y()));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(second->isSelected()) << "a click beside it selects the whole row";

    const QImage drawn = list.viewport()->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(box.center()), QColor(Qt::black)) << "state 2 draws image 2";

    // A screen reader reads the ticked state as checked.
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&list)->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->cellAt(0, 0)->state().checked);
    EXPECT_TRUE(table->cellAt(1, 0)->state().checked);
    EXPECT_TRUE(table->cellAt(1, 0)->state().checkable);
}

TEST_F(Controls, TemplateKindsHiddenPlaceholderAndCustom)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // The time picker shows 24-hour hours and minutes.
    EXPECT_EQ(GetControl<QTimeEdit>(&dialog, kTime).displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_NE(dynamic_cast<ToTabCtrl *>(FindControl(&dialog, kTabs)), nullptr);
    EXPECT_FALSE(GetControl<QWidget>(&dialog, kHint).isVisibleTo(&dialog)) << "hidden until shown on demand";
    // A placeholder is an invisible widget that takes no focus.
    const QWidget &holder = GetControl<QWidget>(&dialog, kHolder);
    EXPECT_FALSE(holder.isVisibleTo(&dialog));
    EXPECT_EQ(holder.focusPolicy(), Qt::NoFocus);

    OwnControl &own = GetControl<OwnControl>(&dialog, kOwn);
    EXPECT_EQ(&own, &dialog.m_own);
    // The custom control gets the template rectangle converted with the dialog font's units.
    EXPECT_EQ(own.geometry(), DialogUnitsOf(dialog.font()).ToPixels(QRect(160, 20, 70, 60)))
        << "the template's rectangle";
    // The control id is stored as a widget property.
    EXPECT_EQ(own.property(kControlIdProperty).toInt(), kOwn);
    own.setFocus();
    EXPECT_EQ(own.nextInFocusChain(), &GetControl<QLineEdit>(&dialog, kAfter)) << "the template's tab order";
    dialog.close();

    // With no control made for the Custom entry, creation throws ControlError. The dialog is still
    // closed so that no window remains for TearDown.
    ControlsDialog withoutOwn(false);
    EXPECT_THROW(withoutOwn.CreateModeless(nullptr), ControlError) << "a Custom entry nobody makes";
    withoutOwn.close();
}

TEST_F(Controls, CheckedLookUpFailsLoudly)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    EXPECT_THROW(GetControl<QLineEdit>(&dialog, 999), ControlError) << "no such id";
    try {
        GetControl<QLineEdit>(&dialog, kList);
        ADD_FAILURE() << "a report list is no line edit";
    } catch (const ControlError &e) {
        // The error text names the id, 102 being kList.
        EXPECT_NE(std::string(e.what()).find("control 102"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FindControl(&dialog, 999), nullptr) << "the unchecked look-up stays for optional controls";
    dialog.close();
}

TEST_F(Controls, ToolBarKeepsItsPlaceByThePlaceholder)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    dialog.AddToolBar();
    ToToolBar &bar = *dialog.m_toolBar;
    // A 16x16 image plus a 7x6 frame gives 23x22 buttons.
    const QSize button = bar.ButtonSize();
    EXPECT_EQ(button, QSize(16, 16) + QSize(7, 6)) << "the strip's image and a frame";
    // The growth list starts and ends at zero, so shrinking back to the minimum size is also
    // checked.
    for (const QSize growth : {QSize(0, 0), QSize(120, 40), QSize(33, 7), QSize(300, 0), QSize(0, 0)}) {
        dialog.resize(dialog.minimumSize() + growth);
        const QRect holder = GetControl<QWidget>(&dialog, kHolder).geometry();
        const QRect placed = bar.geometry();
        // The strip's right edge sits 4 pixels past the holder's, and its bottom lies on the
        // holder's bottom. With 23x22 buttons the strip is 3*23+13 = 82 wide and 22+7 = 29 high.
        EXPECT_EQ(placed.x() + placed.width(), holder.x() + holder.width() + 4) << growth.width();
        EXPECT_EQ(placed.y() + placed.height(), holder.y() + holder.height());
        EXPECT_EQ(placed.width(), 3 * button.width() + 13);
        EXPECT_EQ(placed.height(), button.height() + 7);
    }
    dialog.close();
}

TEST_F(Controls, ToolBarButtonsShowTheirPartOfTheStripAndReactOnlyWhenEnabled)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    dialog.AddToolBar();
    ToToolBar &bar = *dialog.m_toolBar;
    // Samples the centre pixel of each button's 16x16 icon, which is that command's slice of the
    // strip.
    const auto colourOf = [&bar](int command) {
        return bar.Button(command)->icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(kFirst), QColor(Qt::red));
    EXPECT_EQ(colourOf(kSecond), QColor(Qt::green));
    EXPECT_EQ(colourOf(kThird), QColor(Qt::blue));
    EXPECT_EQ(bar.Button(kFirst)->toolTip(), QStringLiteral("First"));
    EXPECT_EQ(bar.Button(kFirst)->focusPolicy(), Qt::TabFocus) << "Tab reaches every command";
    EXPECT_EQ(bar.Button(kFirst)->accessibleName(), QStringLiteral("First"));

    QSignalSpy commands(&bar, &ToToolBar::commandTriggered);
    // A disabled command is greyed and ignores clicks, while the other buttons stay enabled.
    bar.SetButtonEnabled(kThird, false);
    EXPECT_FALSE(bar.IsButtonEnabled(kThird));
    EXPECT_FALSE(bar.Button(kThird)->isEnabled()) << "shown greyed";
    EXPECT_TRUE(bar.IsButtonEnabled(kSecond));
    QTest::mouseClick(bar.Button(kThird), Qt::LeftButton);
    EXPECT_EQ(commands.count(), 0) << "a disabled button does not react";

    bar.SetButtonEnabled(kThird, true);
    EXPECT_TRUE(bar.IsButtonEnabled(kThird));
    QTest::mouseClick(bar.Button(kThird), Qt::LeftButton);
    QTest::mouseClick(bar.Button(kSecond), Qt::LeftButton);
    ASSERT_EQ(commands.count(), 2);
    // The signal carries the command id, in click order.
    EXPECT_EQ(commands.at(0).at(0).toInt(), kThird);
    EXPECT_EQ(commands.at(1).at(0).toInt(), kSecond);
    dialog.close();
}

TEST_F(Controls, ImageStripsSplitIntoEquallyWideImages)
{
    // The left half is red and the right half blue. Splitting into 2 gives two 16x16 images, so
    // pixel 15 of the first is red and pixel 0 of the second is blue: the cut falls exactly at 16.
    QPixmap strip(32, 16);
    strip.fill(Qt::red);
    QPainter(&strip).fillRect(16, 0, 16, 16, Qt::blue);
    const QList<QPixmap> images = SplitImageStrip(strip, 2);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(16, 16));
    EXPECT_EQ(images[0].toImage().pixelColor(15, 3), QColor(Qt::red));
    EXPECT_EQ(images[1].toImage().pixelColor(0, 3), QColor(Qt::blue));
    // A null strip or a count of zero gives no images.
    EXPECT_TRUE(SplitImageStrip(QPixmap(), 2).isEmpty());
    EXPECT_TRUE(SplitImageStrip(strip, 0).isEmpty());
}

TEST_F(Controls, AGridKeepsThePlaceholdersRectangleThroughEveryResize)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // The placeholder's rectangle at the starting size. The (0,0) growth below shows that this
    // starting size is the minimum size.
    const QRect start = GetControl<QWidget>(&dialog, kGridHolder).geometry();
    dialog.AddGrid();
    EXPECT_EQ(dialog.m_grid->geometry(), start) << "placed at once";
    const QSize growths[] = {QSize(50, 20), QSize(200, 120), QSize(10, 300), QSize(0, 0), QSize(77, 33)};
    // Each growth is applied to the minimum size, and the grid grows by exactly as much in width
    // and height.
    for (const QSize growth : growths) {
        dialog.resize(dialog.minimumSize() + growth);
        EXPECT_EQ(dialog.m_grid->geometry(), start.adjusted(0, 0, growth.width(), growth.height()))
            << growth.width() << "x" << growth.height();
    }
    dialog.close();
}

TEST_F(Controls, SpaceAndClicksOnStateImagesAreSignalsForThePage)
{
    ControlsDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    auto &list = GetControl<ToReportList>(&dialog, kList);
    for (const char *name : {"csv", "wave"})
        new QTreeWidgetItem(&list, {QString::fromLatin1(name)});
    list.SelectRow(1);
    QSignalSpy space(&list, &ToReportList::spacePressed);
    QSignalSpy clicked(&list, &ToReportList::stateImageClicked);

    // Without state images, Space belongs to the list and emits no spacePressed.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(space.count(), 0) << "without state images Space is the list's own";

    QPixmap box(13, 13);
    box.fill(Qt::white);
    list.SetStateImages({QPixmap(), box, box});
    list.SetState(*list.topLevelItem(0), 1);
    list.SetState(*list.topLevelItem(1), 2);
    // Space on selected row 1 emits once, but does not change its state.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(space.count(), 1);
    EXPECT_EQ(ToReportList::State(*list.topLevelItem(1)), 2) << "the page decides what changes";
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{list.topLevelItem(1)});

    // A double click on a box is two clicks on it.
    const QPoint boxCentre = list.StateImageRect(*list.topLevelItem(0)).center();
    // Sent directly as a press followed by a double-click event, as a double click arrives. Each
    // of the two counts as one click on the box.
    QMouseEvent press(QEvent::MouseButtonPress, boxCentre, list.viewport()->mapToGlobal(boxCentre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, boxCentre, list.viewport()->mapToGlobal(boxCentre),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QApplication::sendEvent(list.viewport(), &doubleClick);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).value<QTreeWidgetItem *>(), list.topLevelItem(0));
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{list.topLevelItem(1)}) << "no click selected the row";
    dialog.close();
}

// Control ids of ChoicesTemplate.
constexpr int kNameLabel = 300, kChoices = 301, kName = 302, kIndex = 303, kTimeout = 304, kOptions = 305;

// A group box after the controls it frames, and one before them.
DialogTemplate ChoicesTemplate()
{
    DialogTemplate t;
    t.id = 60011;
    t.title = QStringLiteral("Choices");
    t.size = QSize(200, 120);
    t.fontFace = QStringLiteral("DejaVu Sans");
    // kOptions comes before the edit it frames, and kChoices comes after its two check boxes. The
    // group made later must not cover the boxes, and the label's buddy skips kOptions to reach
    // kName.
    t.controls = {
        {kNameLabel, ControlKind::Label, QStringLiteral("&Name:"), QRect(5, 5, 40, 8)},
        {kOptions, ControlKind::GroupBox, QStringLiteral(" Options "), QRect(50, 2, 140, 20)},
        {kName, ControlKind::Edit, {}, QRect(55, 6, 100, 12)},
        {kIndex, ControlKind::CheckBox, QStringLiteral("Entire &index"), QRect(10, 40, 150, 10)},
        {kTimeout, ControlKind::CheckBox, QStringLiteral("Files with indexing &timeout"), QRect(10, 55, 150, 10)},
        {kChoices, ControlKind::GroupBox, {}, QRect(5, 30, 190, 45)},
        {IDOK, ControlKind::DefaultButton, QStringLiteral("OK"), QRect(140, 100, 50, 14)},
    };
    return t;
}

class ChoicesDialog final : public ToBaseDlg<CNSFlexDialog>
{
public:
    ChoicesDialog() : ToBaseDlg({60011, &ChoicesTemplate}, nullptr) {}
};

TEST_F(Controls, GroupBoxesLieBeneathTheirCheckBoxesAndPassMnemonicsOn)
{
    ChoicesDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // Alt mnemonics and clicks through the window handle need the dialog to be the active window.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    auto &choices = GetControl<QGroupBox>(&dialog, kChoices);
    EXPECT_TRUE(choices.title().isEmpty()) << "an unlabelled group";
    EXPECT_EQ(GetControl<QGroupBox>(&dialog, kOptions).title(), QStringLiteral(" Options "));
    EXPECT_EQ(choices.focusPolicy(), Qt::NoFocus);
    auto &index = GetControl<QCheckBox>(&dialog, kIndex);
    auto &timeout = GetControl<QCheckBox>(&dialog, kTimeout);
    EXPECT_EQ(index.text(), QStringLiteral("Entire &index"));
    EXPECT_FALSE(index.isChecked());

    // Six pixels into the check box, at half its height, is a point that also lies inside
    // kChoices' area.
    const QPoint onBox = index.geometry().topLeft() + QPoint(6, index.height() / 2);
    EXPECT_EQ(dialog.childAt(onBox), &index) << "the group made after it does not cover it";
    // The click goes through the window handle, so whichever widget is on top at that point
    // receives it.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, onBox);
    EXPECT_TRUE(index.isChecked()) << "a click through the group's area reaches the check box";

    // Alt+T matches the &t of the timeout box. Its focus and tick may arrive later, hence waiting
    // up to 5000 ms.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&timeout] { return timeout.isChecked(); }, 5000)) << "its mnemonic ticks it";
    EXPECT_TRUE(timeout.hasFocus());
    EXPECT_EQ(GetControl<QLabel>(&dialog, kNameLabel).buddy(), &GetControl<QLineEdit>(&dialog, kName))
        << "a label's mnemonic passes over a group box";

    index.setFocus();
    EXPECT_EQ(index.nextInFocusChain(), &timeout) << "the template's order";
    dialog.close();
}

// ChoicesTemplate plus an Edit reusing kIndex, 303, so that one id appears twice.
DialogTemplate TwiceTemplate()
{
    DialogTemplate t = ChoicesTemplate();
    t.controls.push_back({kIndex, ControlKind::Edit, {}, QRect(5, 80, 50, 12)});
    return t;
}

// Two labels with kNoControlId share one id, which must be accepted because they are never looked
// up.
DialogTemplate LabelsTemplate()
{
    DialogTemplate t = ChoicesTemplate();
    t.controls.push_back({kNoControlId, ControlKind::Label, QStringLiteral("one"), QRect(5, 80, 50, 8)});
    t.controls.push_back({kNoControlId, ControlKind::Label, QStringLiteral("two"), QRect(5, 90, 50, 8)});
    return t;
}

TEST_F(Controls, ATemplateWithAnIdTwiceIsRefused)
{
    class LabelsDialog final : public ToBaseDlg<CNSFlexDialog>
    {
    public:
        LabelsDialog() : ToBaseDlg({60013, &LabelsTemplate}, nullptr) {}
    } labels;
    EXPECT_EQ(labels.CreateModeless(nullptr), 1) << "labels nothing looks up share the id of none";
    labels.close();

    class TwiceDialog final : public ToBaseDlg<CNSFlexDialog>
    {
    public:
        TwiceDialog() : ToBaseDlg({60012, &TwiceTemplate}, nullptr) {}
    } dialog;
    try {
        dialog.CreateModeless(nullptr);
        ADD_FAILURE() << "built with two controls of one id";
    } catch (const ControlError &e) {
        // The error text names the repeated id.
        EXPECT_NE(std::string(e.what()).find("303"), std::string::npos) << e.what();
    }
    dialog.close();
}

} // namespace

namespace {

// Rows of buttons as a translation makes them: texts wider than the template planned.
DialogTemplate ButtonRowsTemplate(const QString &longText)
{
    DialogTemplate t;
    t.size = QSize(240, 80);
    t.fontFace = QStringLiteral("DejaVu Sans");
    // Buttons 11 and 12 form a row ending at the right edge (185+50 = 235 of 240), with 13 below
    // 12. Buttons 21 and 22 form a row at the left edge, 5 units apart. Button 31 holds 200 W, too
    // wide to fit in the dialog.
    t.controls = {
        {11, ControlKind::Button, longText, QRect(130, 5, 50, 14)},
        {12, ControlKind::Button, longText, QRect(185, 5, 50, 14)},
        {13, ControlKind::Button, QStringLiteral("OK"), QRect(185, 25, 50, 14)},
        {21, ControlKind::Button, longText, QRect(5, 45, 50, 14)},
        {22, ControlKind::Button, QStringLiteral("OK"), QRect(60, 45, 50, 14)},
        {31, ControlKind::Button, QString(200, u'W'), QRect(5, 63, 50, 14)},
    };
    return t;
}

// Builds a plain widget from the template and returns each button's pixel rectangle by id.
std::map<int, QRect> Geometries(const QString &longText)
{
    QWidget dialog;
    BuildFromTemplate(dialog, ButtonRowsTemplate(longText));
    std::map<int, QRect> rects;
    for (int id : {11, 12, 13, 21, 22, 31})
        rects[id] = GetControl<QPushButton>(&dialog, id).geometry();
    return rects;
}

} // namespace

TEST_F(Controls, ButtonsGrowTowardTheMiddleWhenTheirTextsNeedIt)
{
    // A short text fits the planned widths; the long one needs more room.
    const std::map<int, QRect> planned = Geometries(QStringLiteral("&Short"));
    const std::map<int, QRect> grown = Geometries(QStringLiteral("Konfiguration &importieren..."));
    // Button 13 holds only OK and fits. Button 31 could grow only past the dialog edge, so it
    // keeps its planned size.
    for (int id : {13, 31})
        EXPECT_EQ(grown.at(id), planned.at(id)) << id << ": fits, or could only grow out of the dialog";

    // The right-hand row keeps its right edge and its spacing.
    EXPECT_EQ(grown.at(12).right(), planned.at(12).right());
    EXPECT_GT(grown.at(12).width(), planned.at(12).width());
    // The gap between 11 and 12 stays the same, so 11 moves left and also grows.
    EXPECT_EQ(grown.at(12).left() - grown.at(11).right(), planned.at(12).left() - planned.at(11).right());
    EXPECT_GT(grown.at(11).width(), planned.at(11).width());
    // The left-hand row grows to the right and pushes its neighbour along.
    EXPECT_EQ(grown.at(21).left(), planned.at(21).left());
    // How much wider 21 became. Button 22 moves right by exactly that much and keeps its size.
    const int growth = grown.at(21).width() - planned.at(21).width();
    EXPECT_GT(growth, 0);
    EXPECT_EQ(grown.at(22), planned.at(22).translated(growth, 0));

    QWidget dialog;
    BuildFromTemplate(dialog, ButtonRowsTemplate(QStringLiteral("Konfiguration &importieren...")));
    const auto &button = GetControl<QPushButton>(&dialog, 12);
    // The grown button is at least as wide as its text without the ampersand, which is not drawn.
    EXPECT_GE(button.width(), button.fontMetrics().horizontalAdvance(QStringLiteral("Konfiguration importieren...")));
}
