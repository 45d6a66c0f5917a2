/*
 * Adds two demo data forms to the resource catalog usys_system. Each form's settings sit in a
 * DemoForm entry, and its layout is text in settings-file form built by studentLayout or
 * teacherLayout. AddDemoForms prepares one INSERT and runs it once per entry, binding every
 * placeholder again each time so no value carries over from one form to the next. The rows name
 * their tables by title only; nothing here creates or checks those tables.
 */
#include "DemoForms.h"

#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDateTime>
#include <QStringList>

namespace vek {

namespace {

// Joins the layout lines with CRLF and adds one more at the end, so {"[A]", "x=1"} becomes
// "[A]\r\nx=1\r\n" and the last line is terminated like the rest.
QString lines(const QStringList &l)
{
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Stored positions for the title, a rule under it and the age box; the fields are
// placed automatically.
QString studentLayout()
{
    // The CalcField0 entry under [CalcField] holds the same formula text that WriteDemoSettings
    // writes into the settings section of 学生档案, so the card and the grid compute the age alike.
    return lines({"[学生档案-0]", "Formwidth=720", "FormHeight=560",
                  "UserDefineLabel1=学生卡片", "UserDefineLabel1_Font=8388608|-32|黑体|0|96|24|ynnn",
                  "UserDefineLabel1_Font_Alignment=2", "UserDefineLabel1_Left=230", "UserDefineLabel1_Top=20",
                  "UserDefineLabel1_Width=240", "UserDefineLabel1_Height=40", "UserDefineLabel2=年龄",
                  "UserDefineLabel2_Font_Alignment=1", "UserDefineLabel2_Left=380", "UserDefineLabel2_Top=171",
                  "UserDefineLabel2_Width=60", "UserDefineLabel2_Height=21", "BevelLine1_Style=0",
                  "BevelLine1_Left=40", "BevelLine1_Top=72", "BevelLine1_Width=600", "BevelLine1_Height=2",
                  "CalcField0_BackColor=15793151", "CalcField0_Left=450", "CalcField0_Top=168",
                  "CalcField0_Width=80", "CalcField0_Height=24", "NewLabel1=2", "ImageIDCount1=0", "AviCount1=0",
                  "PanelLine1=1", "ShapeLine1=0", "CalcCount1=1", "NewLabel2=0", "ImageIDCount2=0", "AviCount2=0",
                  "PanelLine2=0", "ShapeLine2=0", "CalcCount2=0", "[CalcField]", "CalcField0=年龄:now-出生日期",
                  "[TitlePanel]"});
}

// The teacher card has only a title label and no calculated field; its [CalcField] section is
// present but empty.
QString teacherLayout()
{
    return lines({"[教师-0]", "Formwidth=860", "FormHeight=340", "UserDefineLabel1=教师卡片",
                  "UserDefineLabel1_Font=32768|-32|黑体|0|96|24|ynnn", "UserDefineLabel1_Font_Alignment=2",
                  "UserDefineLabel1_Left=220", "UserDefineLabel1_Top=20", "UserDefineLabel1_Width=240",
                  "UserDefineLabel1_Height=40", "NewLabel=1", "ImageIDCount=0", "AviCount1=0", "PanelLine1=0",
                  "ShapeLine1=0", "CalcCount1=0", "[CalcField]", "[TitlePanel]"});
}

// One catalog row. The brace initialisers in AddDemoForms fill these members in declaration order,
// so reordering or inserting a member here shifts every value after it.
struct DemoForm {
    const char *parent, *child, *title, *table, *description;
    int dispId, pageCount;
    const char *pageField, *pageCaption;
    int formStyle;
    const char *toolbar, *navigator;
    QString layout;
};

} // namespace

void AddDemoForms(TDModule &db)
{
    // The student form has two pages, with 班级 as the page field and both page captions in one
    // CRLF-joined string. The teacher form has one page and an empty page field and caption.
    const QList<DemoForm> forms = {
        {"1", "14", "学生卡片", "学生档案", "一张卡片一个学生：两页，班级从班级代码中选，年龄自动算出", 8, 2, "班级",
         "基本信息\r\n学籍信息", 0, "0", "1", studentLayout()},
        {"4", "15", "教师卡片", "教师", "教师的联系卡片，字段并排，确认后关闭", 3, 1, "", "", 1, "4", "0", teacherLayout()},
    };
    Query insert(db);
    // Some columns are literals and so are the same for every demo form: empty field list, Flag
    // '0', OrderID 0 and window style bsSizeable. :HostTrue, :HostFalse and :HostUser each appear
    // in several places but are bound once per row, and the same layout goes into both FormData
    // and FormData1.
    insert.prepare(QStringLiteral(
        "INSERT INTO usys_system (parent, child, AppTitle, FirstTable, FirstFieldlist, Flag, Description, dispID, "
        "OrderID, ShareFlag, PageCount, PageField, PageCaption, FormStyle, ShortCut, Toolbar, Navigator, WindowStyle, "
        "FormData, FormData1, UserName, CreatePerson, Owner, CreateDate, CountFlag, ExtTable, GroupRecn, GroupCoding) "
        "VALUES (:HostParent, :HostChild, :HostTitle, :HostTable, '', '0', :HostDescription, :HostDisp, 0, :HostTrue, "
        ":HostPages, :HostPageField, :HostPageCaption, :HostStyle, :HostFalse, :HostToolbar, :HostNavigator, "
        "'bsSizeable', :HostLayout, :HostLayout1, :HostUser, :HostUser, :HostUser, :HostNow, :HostFalse, :HostFalse, "
        ":HostFalse, :HostFalse)"));
    // The table holds UTF-8 literals, hence fromUtf8 on each one. User, creator and owner are all
    // admin, and the creation time is read again for each row.
    for (const DemoForm &f : forms) {
        insert.bind(":HostParent", QString::fromUtf8(f.parent))
            .bind(":HostChild", QString::fromUtf8(f.child))
            .bind(":HostTitle", QString::fromUtf8(f.title))
            .bind(":HostTable", QString::fromUtf8(f.table))
            .bind(":HostDescription", QString::fromUtf8(f.description))
            .bind(":HostDisp", f.dispId)
            .bind(":HostTrue", true)
            .bind(":HostFalse", false)
            .bind(":HostPages", f.pageCount)
            .bind(":HostPageField", QString::fromUtf8(f.pageField))
            .bind(":HostPageCaption", QString::fromUtf8(f.pageCaption))
            .bind(":HostStyle", f.formStyle)
            .bind(":HostToolbar", QString::fromUtf8(f.toolbar))
            .bind(":HostNavigator", QString::fromUtf8(f.navigator))
            .bind(":HostLayout", f.layout)
            .bind(":HostLayout1", f.layout)
            .bind(":HostUser", QStringLiteral("admin"))
            .bind(":HostNow", QDateTime::currentDateTime())
            .exec();
    }
}

} // namespace vek
