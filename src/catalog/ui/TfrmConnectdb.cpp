/*
 * Builds the login dialog, presets its boxes from the DATABASE section of the settings, and turns
 * them into a ConnectRequest when the user confirms. The driver list decides which widgets show.
 * driverChanged runs on every index change and once in the constructor, after m_copy exists, so
 * every widget it touches is already built. Confirming goes accept → tryConnect → either the dBase
 * folder callback or ConnectFromDialog, and only success closes the dialog. copyToServer copies a
 * library file into a Postgres database named by the current boxes, behind a progress dialog that
 * can be cancelled.
 */
#include "TfrmConnectdb.h"

#include "catalog/LibraryCopy.h"

#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/VekError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QProgressDialog>

namespace vek {

TfrmConnectdb::TfrmConnectdb(TDModule &db, IniFile &ini, Prompter &prompter, const Options &options, QWidget *parent)
    : QDialog(parent), m_db(db), m_ini(ini), m_prompter(prompter), m_options(options)
{
    setObjectName("TfrmConnectdb");
    setWindowTitle(QStringLiteral("用户登录"));
    m_driver = new QComboBox(this);
    m_driver->setObjectName("connectDriver");
    m_driver->addItems({QStringLiteral("SQL Server"), QStringLiteral("MS Access"), QStringLiteral("Dbase 文件"),
                        QStringLiteral("其他数据源...")});
    m_server = new QLineEdit(ini.value("DATABASE", "SERVERNAME"), this);
    m_server->setObjectName("connectServer");
    m_server->setPlaceholderText(QStringLiteral("主机名或 主机名:端口"));
    m_database = new QLineEdit(ini.value("DATABASE", "DATABASENAME"), this);
    m_database->setObjectName("connectDatabase");
    m_user = new QLineEdit(ini.value("DATABASE", "UserName"), this);
    m_user->setObjectName("connectUser");
    m_password = new QLineEdit(this);
    m_password->setObjectName("connectPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName("connectBrowse");
    m_browse->setFixedWidth(32);
    m_establish = new QCheckBox(QStringLiteral("建立数据库应用"), this);
    m_establish->setObjectName("connectEstablish");

    auto *dbRow = new QHBoxLayout;
    dbRow->addWidget(m_database, 1);
    dbRow->addWidget(m_browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("数据库类型"), m_driver);
    form->addRow(QStringLiteral("服务器"), m_server);
    form->addRow(QStringLiteral("数据库"), dbRow);
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QString(), m_establish);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("connectOk");
    m_copy = buttons->addButton(QStringLiteral("复制到服务器…"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName("connectCopyToServer");
    connect(m_copy, &QPushButton::clicked, this, &TfrmConnectdb::copyToServer);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("connectCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmConnectdb::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmConnectdb::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    if (options.browseMode) {
        // In browse mode the stored ServerId picks the driver, clamped to 0..3 to match the four
        // entries; a stored 7, for example, selects index 3, the last entry. Otherwise the list is
        // locked on the first entry, SQL Server.
        m_driver->setCurrentIndex(qBound(0, ini.intValue("DATABASE", "ServerId", 0), 3));
    } else {
        m_driver->setCurrentIndex(0);
        m_driver->setEnabled(false);
    }
    // Connected only after the starting index is set, so the setCurrentIndex above never reaches
    // driverChanged; the direct call below brings the widgets in line once.
    connect(m_driver, &QComboBox::currentIndexChanged, this, &TfrmConnectdb::driverChanged);
    connect(m_browse, &QPushButton::clicked, this, &TfrmConnectdb::chooseFile);
    driverChanged();
    // Overrides the visibility driverChanged just set: in browse mode the box starts hidden even
    // for the server driver, and shows only after the driver is changed back to the server.
    m_establish->setVisible(options.sqlServerSwitch && !options.browseMode);
    resize(420, height());
}

// The list index is cast straight to ConnectDriver, so the entry order must match that enum. The
// browse button serves the file and dBase kinds; the server box and the copy button serve only the
// server kind.
void TfrmConnectdb::driverChanged()
{
    const auto d = ConnectDriver(m_driver->currentIndex());
    m_browse->setVisible(d == ConnectDriver::LocalFile || d == ConnectDriver::DbaseFolder);
    m_establish->setVisible(m_options.sqlServerSwitch && d == ConnectDriver::Server);
    m_server->setEnabled(d == ConnectDriver::Server);
    m_copy->setVisible(d == ConnectDriver::Server);
}

void TfrmConnectdb::chooseFile()
{
    // For dBase the filter starts on the .dbf entry, and the file picked only points at its
    // folder.
    const bool dbase = ConnectDriver(m_driver->currentIndex()) == ConnectDriver::DbaseFolder;
    QString selected = dbase ? QStringLiteral("Dbase(*.dbf)") : QStringLiteral("数据库文件(*.vek *.db *.sqlite)");
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据文件"), QString(),
                                                      QStringLiteral("数据库文件(*.vek *.db *.sqlite);;Dbase(*.dbf)"),
                                                      &selected);
    // A cancelled dialog returns an empty name and leaves the box alone; for dBase the box gets
    // the file's absolute directory, so picking C:/data/a.dbf stores C:/data.
    if (!file.isEmpty())
        m_database->setText(dbase ? QFileInfo(file).absolutePath() : file);
}

// fromServerName reads the server box, which may hold host or host:port. Database and user are
// then trimmed, but the password is kept as typed. establish counts only while its box is shown,
// so a box that is checked but hidden asks for nothing.
ConnectRequest TfrmConnectdb::request() const
{
    ConnectRequest r;
    r.driver = ConnectDriver(m_driver->currentIndex());
    r.params = ServerParams::fromServerName(m_server->text());
    r.params.database = m_database->text().trimmed();
    r.params.user = m_user->text().trimmed();
    r.params.password = m_password->text();
    r.establish = !m_establish->isHidden() && m_establish->isChecked();
    return r;
}

// With a dBase folder and a callback set, the callback alone decides and reports its own failure.
// Every other case goes through ConnectFromDialog, and its error text is shown here.
bool TfrmConnectdb::tryConnect()
{
    const ConnectRequest r = request();
    if (r.driver == ConnectDriver::DbaseFolder && m_options.openDbaseFolder)
        return m_options.openDbaseFolder(r.params.database);
    QString error;
    if (!ConnectFromDialog(m_db, m_ini, request(), &error)) {
        m_prompter.message(Prompter::systemCaption(), error, Prompter::Icon::Error);
        return false;
    }
    return true;
}

// The source is the callback's choice when one is set, otherwise a file dialog; an empty name
// means cancelled and returns false with nothing copied. The target takes the server, database,
// user and password now typed, with the Postgres engine.
bool TfrmConnectdb::copyToServer()
{
    const QString file = m_options.chooseLibrary
                             ? m_options.chooseLibrary()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("选择资源库文件"), QString(),
                                                            QStringLiteral("资源库文件(*.vek)"));
    if (file.isEmpty())
        return false;
    ConnectionTarget from;
    from.file = file;
    ConnectionTarget to;
    to.engine = Engine::Postgres;
    to.server = request().params;
    // A range of 0..0 shows a busy indicator instead of a percentage, and the dialog appears only
    // if the copy lasts past 800 ms.
    QProgressDialog progress(QStringLiteral("正在复制资源库..."), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(Prompter::systemCaption());
    progress.setMinimumDuration(800);
    progress.setWindowModality(Qt::WindowModal);
    try {
        // For each table the callback updates the label and pumps events so Cancel can be clicked,
        // then reports false once it has been.
        const LibraryCopy::Result r = LibraryCopy::copyLibrary(from, to, [&](const QString &table, qint64) {
            progress.setLabelText(QStringLiteral("正在复制数据表“%1”...").arg(table));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        // The progress dialog is closed before either message box, so it does not stay over the
        // message.
        progress.reset();
        m_prompter.info(LibraryCopy::doneMessage(r));
        return true;
    } catch (const VekError &e) {
        progress.reset();
        m_prompter.error(e.message());
        return false;
    }
}

// Overrides the button box's accept so that a failed connection leaves the dialog open.
void TfrmConnectdb::accept()
{
    if (tryConnect())
        QDialog::accept();
}

} // namespace vek
