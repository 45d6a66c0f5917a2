#pragma once

#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/Query.h"
#include "security/RightsStore.h"
#include "support/DemoFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace vek::test {

// A grid window on the demo library, opened as the shell opens it, logged in as admin.
class GridWindowTest : public ::testing::Test {
protected:
    explicit GridWindowTest(Engine engine = Engine::Sqlite) : f(engine) {}

    void SetUp() override
    {
        if (f.engine == Engine::Postgres && !serverAvailable())
            GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
        if (f.engine == Engine::Sqlite)
            f.db.openSqliteFile(f.libraryPath());
        f.ctx->user.name = "admin";
        f.ctx->user.level = 0;
    }

    int resourceId(const QString &title)
    {
        return Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle", {{":HostTitle", title}}).toInt();
    }

    std::unique_ptr<TfrmDBGrid> openGrid(const QString &title)
    {
        const CurrentResource r = LoadCurrentResource(*f.ctx, resourceId(title));
        auto grid = std::make_unique<TfrmDBGrid>(*f.ctx, GridResourceFor(r, false));
        grid->setAttribute(Qt::WA_DeleteOnClose, false);
        grid->open();
        grid->resize(1000, 600);
        // The tree, the footers and the keys of a big table come from the worker.
        grid->session().waitLoaded();
        return grid;
    }

    QString q(const QString &name) { return f.db.dialect().quoteIdent(name); }

    // Logs in as the demo's ordinary user "teacher" with every right on title but one.
    void teacherWithout(const QString &title, Right right)
    {
        f.ctx->user.name = "teacher";
        f.ctx->user.level = 1;
        f.ctx->shownResourceTitles << title;
        RightsRecord rights = RightsRecord::all();
        rights.set(right, false);
        RightsStore(f.db).replaceResourceRow(resourceId(title), "teacher", rights);
    }

    // Rows of 学生档案 where the condition holds (all rows without one).
    int count(const QString &where = {}, const QVariantMap &binds = {})
    {
        Query query(f.db);
        query.prepare("SELECT count(*) FROM " + q("学生档案") + (where.isEmpty() ? QString() : " WHERE " + where));
        for (auto it = binds.begin(); it != binds.end(); ++it)
            query.bind(it.key(), it.value());
        query.exec();
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Sets columns of the resource's catalog row (sFilter, DDLSQL, …).
    void setResource(const QString &title, const QString &column, const QVariant &value)
    {
        Query::run(f.db, "UPDATE usys_system SET " + q(column) + " = :HostV WHERE AppTitle = :HostT",
                   {{":HostV", value}, {":HostT", title}});
    }

    // Sets columns of the demo dictionary's row of a field of 学生档案.
    void setDict(const QString &field, const QString &column, const QVariant &value)
    {
        Query::run(f.db, "UPDATE usys_dict SET " + q(column) + " = :HostV WHERE EField = :HostF AND TableName = :HostT",
                   {{":HostV", value}, {":HostF", field}, {":HostT", QStringLiteral("学生档案")}});
    }

    int column(TfrmDBGrid &g, const QString &field) { return g.session().model().columnOf(field); }

    DemoFixture f;
};

// The same on each engine: the demo copied into a server database for the server case.
class GridWindowOnEngine : public GridWindowTest, public ::testing::WithParamInterface<Engine> {
protected:
    GridWindowOnEngine() : GridWindowTest(GetParam()) {}
};

} // namespace vek::test
