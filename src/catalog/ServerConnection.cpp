/*
 * Opens the database connection at start-up from the DATABASE section of the settings file, or
 * from the connection dialog's request. On success, it writes what worked back to the settings
 * file and the native settings. A server connection can be given the catalog when it lacks one.
 * Failures arrive as DbError; each entry point catches it and hands back text in error, and the
 * dialog path also closes the connection.
 */
#include "ServerConnection.h"

#include "Catalog.h"
#include "CatalogAccess.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/PasswordCodec.h"

#include <QSettings>
#include <QStringEncoder>
#include <algorithm>

namespace vek {

namespace {
const QString kSection = QStringLiteral("DATABASE");
}

ServerParams StartupServerParams(const IniFile &ini)
{
    // Each key falls back to the shown default when absent, so a missing section still yields a
    // complete ServerParams.
    ServerParams p = ServerParams::fromServerName(ini.value(kSection, "SERVERNAME", "localhost"));
    p.user = ini.value(kSection, "USERNAME", "sa");
    // An absent key means the plain default, not a stored form of it.
    p.password = ini.readStoredPassword(kSection, "PASSWORD", "908172");
    p.database = ini.value(kSection, "DATABASENAME", "yey");
    return p;
}

bool ConnectServerAtStartup(TDModule &db, const IniFile &ini, QString *error)
{
    try {
        db.openServer(StartupServerParams(ini));
    } catch (const DbError &e) {
        // Only DbError is turned into a false result; any other exception reaches the caller.
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

QString StartupFailureText(const IniFile &ini, const QString &reason)
{
    QString text = QStringLiteral("连接数据库服务器失败!\n\n") + reason.trimmed();
    // Every byte of a typed password (printable ASCII) is stored above 0x9A, so a value
    // of printable ASCII alone was written in plain text by hand.
    const QByteArray raw = ini.rawValue(kSection, "PASSWORD");
    const bool plain = !raw.isEmpty() && std::all_of(raw.cbegin(), raw.cend(), [](char c) { return c > 0x20 && c < 0x7f; });
    if (plain)
        text += QStringLiteral("\n\n设置文件 [DATABASE] 中的 PASSWORD 应是密码的存储形式（每个字节加123），而不是密码原文。"
                               "请在下面的连接对话框中输入密码，连接成功后会以存储形式保存。");
    return text;
}

bool RememberConnection(IniFile &ini, const ServerParams &params, int serverId, bool server)
{
    const QString serverName =
        params.port == 5432 ? params.host : QStringLiteral("%1:%2").arg(params.host).arg(params.port);
    // Each write sits before "&& ok", so every key is still attempted after an earlier one fails;
    // ok only records that some write failed.
    bool ok = ini.setValue(kSection, "SERVERNAME", serverName);
    ok = ini.setValue(kSection, "DATABASENAME", params.database) && ok;
    ok = ini.setValue(kSection, "UserName", params.user) && ok;
    ok = ini.writeStoredPassword(kSection, "password", params.password) && ok;
    ok = ini.setInt(kSection, "ServerId", serverId) && ok;

    // These native settings writes are not checked, so they never change the returned result.
    QSettings reg(QStringLiteral("VEK2000"), server ? QStringLiteral("SQLSERVER") : QStringLiteral("Access"));
    reg.setValue("SERVERNAME", serverName);
    reg.setValue("DATABASENAME", params.database);
    reg.setValue("username", params.user);
    QStringEncoder gbk("GB18030");
    // The password is encoded to GB18030 bytes before shifting. Latin-1 then turns each shifted
    // byte into exactly one character.
    const QByteArray plain = gbk(params.password);
    reg.setValue("password", QString::fromLatin1(shiftPasswordUp(plain)));
    return ok;
}

bool ConnectFromDialog(TDModule &db, IniFile &ini, const ConnectRequest &request, QString *error)
{
    auto fail = [&](const QString &text) {
        // Closing here means any failure, including one after a successful open, leaves no
        // half-used connection behind.
        db.close();
        if (error)
            *error = text;
        return false;
    };
    try {
        switch (request.driver) {
        case ConnectDriver::Server:
            db.openServer(request.params);
            break;
        case ConnectDriver::LocalFile:
            db.openSqliteFile(request.params.database);
            break;
        case ConnectDriver::DbaseFolder:
        case ConnectDriver::OtherSource:
            return fail(QStringLiteral("这种数据源需要数据导入模块，当前版本不能直接连接。"));
        }
        // The catalog is only set up for the server driver with establish set; a DbError from it
        // takes the same fail path as a failed open.
        if (request.driver == ConnectDriver::Server && request.establish)
            EstablishServerApplication(db);
    } catch (const DbError &e) {
        return fail(e.message());
    }
    const bool server = request.driver == ConnectDriver::Server;
    // Settings are written only after the connection (and catalog) succeeded. The driver's enum
    // value (0 to 3) is stored as ServerId.
    if (!RememberConnection(ini, request.params, int(request.driver), server))
        return fail(QStringLiteral("设置文件不能保存: ") + ini.lastError());
    return true;
}

EstablishResult EstablishServerApplication(TDModule &db)
{
    // Asked of the engine's own schema: a catalog the role may not read is still there.
    if (InspectCatalogAccess(db).state != CatalogAccess::State::Absent)
        return EstablishResult::AlreadyPresent;
    CreateFullCatalog(db);
    return EstablishResult::Created;
}

} // namespace vek
