/*
 * A gtest fixture that opens the demo library's data forms the way the shell does. SetUp skips
 * when a PostgreSQL server is needed but absent, opens the SQLite library file otherwise, then
 * logs in as admin. openForm resolves a title to a row id, then to a grid resource and a
 * FormResource. It opens the form and waits for its grid to load before showing it. Other helpers
 * read and change the 学生档案 table, usys_dict and usys_system, quoting identifiers through the
 * dialect, and drive a field's QLineEdit.
 */
#pragma once

#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "form/ui/TfrmMdiChildNew.h"
#include "platform/Query.h"
#include "support/DemoFixture.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vek::test {

// Data forms of the demo library, opened as the shell opens them, logged in as admin.
class DataFormTest : public ::testing::Test {
protected:
    explicit DataFormTest(Engine engine = Engine::Sqlite) : f(engine) {}

    void SetUp() override
    {
        // A missing server skips the test instead of failing it.
        if (f.engine == Engine::Postgres && !serverAvailable())
            GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
        if (f.engine == Engine::Sqlite)
            f.db.openSqliteFile(f.libraryPath());
        login("admin", 0);
    }

    void login(const QString &user, int level)
    {
        f.ctx->user.name = user;
        f.ctx->user.level = level;
    }

    int resourceId(const QString &title)
    {
        // A title with no row yields a null value, which toInt turns into 0.
        return Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle", {{":HostTitle", title}}).toInt();
    }

    GridResource gridResource(const QString &title)
    {
        return GridResourceFor(LoadCurrentResource(*f.ctx, resourceId(title)), false);
    }

    std::unique_ptr<TfrmMdiChildNew> openForm(const QString &title)
    {
        auto form = std::make_unique<TfrmMdiChildNew>(*f.ctx, FormResource::read(f.db, gridResource(title)));
        form->open();
        // Waiting for the grid before showing means tests see loaded rows, not an empty form.
        form->session().grid().waitLoaded();
        form->show();
        return form;
    }

    QString q(const QString &name) { return f.db.dialect().quoteIdent(name); }

    QVariant stored(const QString &number, const QString &field)
    {
        // Rows of 学生档案 are looked up by their 编号 column.
        return Query::scalar(f.db, "SELECT " + q(field) + " FROM " + q("学生档案") + " WHERE " + q("编号") + " = :HostN",
                             {{":HostN", number}});
    }

    int count(const QString &table = QStringLiteral("学生档案"))
    {
        return Query::scalar(f.db, "SELECT count(*) FROM " + q(table)).toInt();
    }

    void setDict(const QString &field, const QString &column, const QVariant &value)
    {
        // The update is limited to 学生档案's entries in usys_dict.
        Query::run(f.db, "UPDATE usys_dict SET " + q(column) + " = :HostV WHERE EField = :HostF AND TableName = :HostT",
                   {{":HostV", value}, {":HostF", field}, {":HostT", QStringLiteral("学生档案")}});
    }

    void setResource(const QString &title, const QString &column, const QVariant &value)
    {
        Query::run(f.db, "UPDATE usys_system SET " + q(column) + " = :HostV WHERE AppTitle = :HostT",
                   {{":HostV", value}, {":HostT", title}});
    }

    // Types text into a field's edit as a user does (key events carry ASCII only).
    static void type(TfrmMdiChildNew &form, const QString &field, const QString &text)
    {
        // A field whose control is not a QLineEdit fails the assertion and leaves the helper.
        auto *edit = qobject_cast<QLineEdit *>(form.control(field));
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setFocus();
        // Select-all then Backspace clears the old text through key events, so the edit reacts as
        // it would to a user.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    static QString shown(TfrmMdiChildNew &form, const QString &field)
    {
        auto *edit = qobject_cast<QLineEdit *>(form.control(field));
        // A missing edit returns a marker rather than an empty string, so it is not mistaken for
        // an empty field.
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }

    DemoFixture f;
};

class DataFormOnEngine : public DataFormTest, public ::testing::WithParamInterface<Engine> {
protected:
    // The engine parameter is read in the constructor so the fixture is built for that engine
    // before SetUp runs.
    DataFormOnEngine() : DataFormTest(GetParam()) {}
};

} // namespace vek::test
