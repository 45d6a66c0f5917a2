/*
 * Times how long it takes to open a two-page data form to its first record, over "big" and over
 * "small". SetUpFormBench must run first, because it stores the context that every other function
 * reads. resourceOf finds or makes the form's catalog row through formOf and reads it back as a
 * FormResource. formOpen builds a new form each round and stops the clock once the first record's
 * name has been read.
 */
#include "FormBench.h"

#include "form/ui/TfrmMdiChildNew.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"

#include <QElapsedTimer>

namespace vek::bench {

namespace {

AppContext *context = nullptr;

// The form's layout in INI text: a section for the page holding a label and a calculated field,
// and a [CalcField] section with that field's expression. It is stored as both FormData and
// FormData1.
const QString kLayout = QStringLiteral(
    "[big-0]\r\nFormwidth=720\r\nFormHeight=560\r\nUserDefineLabel1=学生卡片\r\nUserDefineLabel1_Left=230\r\n"
    "UserDefineLabel1_Top=20\r\nUserDefineLabel1_Width=240\r\nUserDefineLabel1_Height=40\r\nCalcField0_Left=450\r\n"
    "CalcField0_Top=168\r\nCalcField0_Width=80\r\nCalcField0_Height=24\r\nNewLabel1=1\r\nCalcCount1=1\r\n"
    "[CalcField]\r\nCalcField0=年龄:now-birthday\r\n");

int formOf(const QString &table)
{
    TDModule &db = context->db;
    const QString title = table + QStringLiteral("卡片");
    // Looking the row up by title first lets later runs reuse it instead of adding a duplicate.
    const QVariant id = Query::scalar(db, QStringLiteral("SELECT id FROM usys_system WHERE AppTitle = :HostT"), {{":HostT", title}});
    if (id.isValid() && !id.isNull())
        return id.toInt();
    Query::run(db,
               QStringLiteral("INSERT INTO usys_system (AppTitle, FirstTable, Flag, ShareFlag, PageCount, PageField, "
                              "PageCaption, FormStyle, Toolbar, Navigator, FormData, FormData1, Owner) VALUES (:HostT, "
                              ":HostTable, '0', :HostTrue, 2, 'class', :HostCaptions, 0, '0', '1', :HostL, :HostL, 'admin')"),
               {{":HostT", title}, {":HostTable", table}, {":HostTrue", true},
                {":HostCaptions", QStringLiteral("基本信息\r\n学籍信息")}, {":HostL", kLayout}});
    // The id is read back by the same title, so it is the id of the row just inserted.
    return Query::scalar(db, QStringLiteral("SELECT id FROM usys_system WHERE AppTitle = :HostT"), {{":HostT", title}}).toInt();
}

FormResource resourceOf(const char *table)
{
    GridResource g;
    g.table = QString::fromLatin1(table);
    g.title = g.table + QStringLiteral("卡片");
    g.id = formOf(g.table);
    return FormResource::read(context->db, g);
}

void formOpen(benchmark::State &state, const char *table)
{
    const FormResource resource = resourceOf(table);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto form = std::make_unique<TfrmMdiChildNew>(*context, resource);
        form->open();
        const QVariant first = form->session().records().value(QStringLiteral("name"));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // The check comes after the clock has stopped, so it is not part of the figure.
        if (form->session().records().currentRow() != 0 || first.toString().isEmpty())
            state.SkipWithError("the form is not on its first record");
        form.reset(); // the worker reading every key is cancelled: not part of the opening
    }
}

} // namespace

void SetUpFormBench(AppContext &ctx)
{
    context = &ctx;
    // The form's catalog row has Owner 'admin', and this user is the one the form is opened as.
    context->user.name = QStringLiteral("admin");
    context->user.level = 0;
}

void VekFormOpen1m(benchmark::State &state) { formOpen(state, "big"); }
void VekFormOpen1k(benchmark::State &state) { formOpen(state, "small"); }

} // namespace vek::bench
