/*
 * Renders screenshots of two designers that are driven through their own methods. The data-window
 * wizard is stepped page by page, and the table designer is filled with sample fields. Each wizard
 * step asserts the page it reached before rendering, so a shot of the wrong page fails the test
 * instead of being saved.
 */
#include "ScreenShots.h"

#include "catalog/ui/TfrmTableDesign.h"
#include "form/ui/TfrmNewModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

using namespace vek;

namespace {

// Makes the single exactly matching entry the current item, which the move calls below act on. If
// there are no matches or several, the assertion fails with the text and returns from this helper.
void choose(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found.first());
}

} // namespace

TEST(Screens, NewDataWindowWizardPages)
{
    test::DemoFixture f;
    const auto main = test::mainWindow(f, 1100, 720);
    ASSERT_TRUE(test::logIn(*main, f));
    // The callback handed to the wizard does nothing here, and the main window is its parent.
    TfrmNewModal wizard(*f.ctx, WizardUse::DataForm, [](QWidget *) {}, main.get());
    test::render(wizard, "wizard-1-table");
    wizard.chooseTable(QStringLiteral("学生档案"));
    auto *available = wizard.findChild<QListWidget *>("availableFields");
    for (const char *field : {"编号", "姓名", "班级", "出生日期"}) {
        choose(available, QString::fromUtf8(field));
        // Called once per selected field, so the four fields move across one at a time in the
        // listed order.
        wizard.moveFields(true, false);
    }
    test::render(wizard, "wizard-2-fields");
    // confirm leaves the field page, and the assertion checks that it led to the settings page.
    wizard.confirm();
    ASSERT_EQ(wizard.page(), TfrmNewModal::Settings);
    // With the multi-page box checked, next() is expected to stop at the page-field step.
    wizard.findChild<QCheckBox *>("multiPage")->setChecked(true);
    test::render(wizard, "wizard-3-settings");
    wizard.next();
    ASSERT_EQ(wizard.page(), TfrmNewModal::PageFields);
    auto *source = wizard.findChild<QListWidget *>("pageSource");
    for (const char *field : {"班级", "出生日期"}) {
        choose(source, QString::fromUtf8(field));
        // Each call moves the currently chosen source entry, so the two fields go over in turn.
        wizard.movePageField(true);
    }
    test::render(wizard, "wizard-4-page-fields");
    wizard.next();
    ASSERT_EQ(wizard.page(), TfrmNewModal::Finish);
    test::render(wizard, "wizard-5-page-titles");
}

TEST(Screens, TableDesigner)
{
    test::DemoFixture f;
    TfrmTableDesign designer(*f.ctx, TfrmTableDesign::Mode::NewTable);
    designer.findChild<QLineEdit *>("tableName")->setText(QStringLiteral("班级信息"));
    auto *fields = designer.findChild<QTableWidget *>("fieldTable");
    // Row 0 is already there before any addFieldRow call, so a new table starts with one field
    // row, whose name is set directly in the cell.
    fields->item(0, TfrmTableDesign::NameColumn)->setText(QStringLiteral("班级名称"));
    DesignField score;
    score.name = QStringLiteral("平均成绩");
    score.kind = DesignField::Kind::Number;
    // Precision and scale are set only on the number field; the other two rows keep their
    // defaults.
    score.precision = 6;
    score.scale = 1;
    designer.addFieldRow(score);
    DesignField photo;
    photo.name = QStringLiteral("合影");
    photo.kind = DesignField::Kind::Attachment;
    designer.addFieldRow(photo);
    DesignField since;
    since.name = QStringLiteral("建班日期");
    since.kind = DesignField::Kind::Date;
    since.required = true;
    since.defaultValue = QStringLiteral("2024-09-01");
    designer.addFieldRow(since);
    test::render(designer, "table-designer");
}
