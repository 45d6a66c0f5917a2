#include "platform/PinyinCollation.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

using namespace vek;

namespace {

int compare(const QString &a, const QString &b)
{
    return ComparePinyin(a.toUtf8(), b.toUtf8());
}

} // namespace

TEST(PinyinCollation, HanziInPinyinOrderAfterAscii)
{
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"阿", "北", -1},       // a < bei
        {"张三", "赵六", -1},   // zhang < zhao
        {"王伟", "王五", -1},   // wei < wu
        {"李四", "刘备", -1},   // li < liu
        {"Zoe", "阿明", -1},    // ASCII first
        {"B", "a", -1},         // ASCII in its own order
        {"王", "王五", -1},     // a prefix first
        {"初一(1)班", "初一(1)班", 0},
        {"初三", "初二", 1},    // san > er
    };
    for (const auto &c : cases) {
        const int got = compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(-((got > 0) - (got < 0)), (compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)) > 0)
                                                 - (compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)) < 0))
            << "symmetric for " << c.a;
    }
    // Bytes that are no UTF-8 never equal another text.
    EXPECT_NE(ComparePinyin(QByteArrayView("\xff", 1), QByteArrayView("\xfe", 1)), 0);
    EXPECT_NE(ComparePinyin(QByteArrayView("\xe5", 1), QByteArrayView("", 0)), 0);
}

class PinyinOrder : public test::EngineTest {};

TEST_P(PinyinOrder, TextSortsInPinyinOrderOnTheEngine)
{
    Query::run(db(), "CREATE TABLE t_name (id " + db().dialect().identityPrimaryKey() + ", xm varchar(20))");
    // Where Latin goes differs (ASCII first on a file, after Han in ICU's order); Han is pinyin on both.
    for (const char *name : {"赵六", "张三", "李四", "阿明", "王五", "王伟"})
        Query::run(db(), "INSERT INTO t_name (xm) VALUES (:HostName)", {{":HostName", QString::fromUtf8(name)}});
    QStringList names;
    Query q(db(), "SELECT xm FROM t_name ORDER BY " + db().dialect().pinyinOrder("xm"));
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, (QStringList{"阿明", "李四", "王伟", "王五", "张三", "赵六"}));
}

VEK_BOTH_ENGINES(PinyinOrder);
