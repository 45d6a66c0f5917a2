/*
 * Adds three columns to the demo table 学生档案, one for a photo, one for an attachment and one for
 * the attachment's extension, then fills them. portrait draws a small 24-bit BMP in memory pixel
 * by pixel, and putLe writes its little-endian header fields. AddDemoPictures stores four
 * portraits and one text attachment by student number, so the table and its rows must already
 * exist.
 */
#include "DemoPictures.h"

#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QByteArray>
#include <QtEndian>

namespace vek {

namespace {

// Writes the low bytes of v, least significant first: v = 0x01020304 with bytes 4 puts 04 03 02 01
// from b[at] on.
void putLe(QByteArray &b, int at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 24-bit bitmap of a head-and-shoulders outline on a coloured ground: pictures any
// reader of the library decodes, drawn without a graphics library.
QByteArray portrait(quint32 ground, quint32 figure)
{
    const int w = 96, h = 120;
    // Each pixel row is padded to a multiple of 4 bytes; for w = 96 that is 96 * 3 = 288, which is
    // already aligned.
    const int stride = (w * 3 + 3) & ~3;
    // 54 bytes is the 14-byte file header plus the 40-byte info header. The zero fill leaves
    // compression and every header field not written below at 0.
    QByteArray b(54 + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, quint32(b.size()), 4);
    putLe(b, 10, 54, 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, w, 4);
    putLe(b, 22, h, 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, 24, 2);
    putLe(b, 34, quint32(stride * h), 4);
    for (int y = 0; y < h; ++y) {
        // top is the distance from the image's top edge. The head is a circle of radius 22 centred
        // 45 rows down. The body is a circle of radius 46 centred 120 rows down and kept only
        // below row 72, so it shows as shoulders along the bottom edge.
        const int top = h - 1 - y; // rows are stored bottom up
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2;
            const int headY = top - 45;
            const bool head = dx * dx + headY * headY <= 22 * 22;
            const int shoulderY = top - 120;
            const bool body = dx * dx + shoulderY * shoulderY <= 46 * 46 && top > 72;
            const quint32 c = head || body ? figure : ground;
            const int at = 54 + y * stride + x * 3;
            // Pixels are stored blue, green, red, so each colour constant reads as 0xRRGGBB.
            b[at] = char(c & 0xFF);
            b[at + 1] = char((c >> 8) & 0xFF);
            b[at + 2] = char((c >> 16) & 0xFF);
        }
    }
    return b;
}

} // namespace

void AddDemoPictures(TDModule &db)
{
    const SqlDialect &d = db.dialect();
    const QString table = d.quoteIdent(QStringLiteral("学生档案"));
    // The binary column type is bytea on PostgreSQL and blob on every other engine.
    const QString blob = db.engine() == Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
    const QString photo = d.quoteIdent(QStringLiteral("照片"));
    const QString file = d.quoteIdent(QStringLiteral("档案"));
    const QString ext = d.quoteIdent(QStringLiteral("档案kzm"));
    Query::run(db, "ALTER TABLE " + table + " ADD COLUMN " + photo + " " + blob);
    Query::run(db, "ALTER TABLE " + table + " ADD COLUMN " + file + " " + blob);
    Query::run(db, "ALTER TABLE " + table + " ADD COLUMN " + ext + " varchar(10)");

    const quint32 grounds[] = {0x9EC9E8, 0xE8D39E, 0xB5E0B0, 0xE0B0C8};
    const quint32 figures[] = {0x2F4F7F, 0x7F4F2F, 0x2F6F3F, 0x6F2F5F};
    const QString key = d.quoteIdent(QStringLiteral("编号"));
    Query update(db);
    update.prepare("UPDATE " + table + " SET " + photo + " = :HostPhoto WHERE " + key + " = :HostKey");
    // Portrait i goes to the key 202600 followed by i + 1, that is 2026001 to 2026004. A key with
    // no row is simply an UPDATE of zero rows.
    for (int i = 0; i < 4; ++i) {
        update.bind(QStringLiteral(":HostPhoto"), portrait(grounds[i], figures[i]));
        update.bind(QStringLiteral(":HostKey"), QStringLiteral("202600%1").arg(i + 1));
        update.exec();
    }
    // The attachment is stored as UTF-8 bytes, with its extension in 档案kzm, on student 2026001.
    const QByteArray note = QStringLiteral("郭鹏鹏 获奖证书\r\n2026年 市青少年天文知识竞赛 一等奖\r\n").toUtf8();
    Query::run(db, "UPDATE " + table + " SET " + file + " = :HostFile, " + ext + " = :HostExt WHERE " + key + " = :HostKey",
               {{":HostFile", note}, {":HostExt", QStringLiteral(".txt")}, {":HostKey", QStringLiteral("2026001")}});
}

} // namespace vek
