/*
 * Runs a data form's record commands over its FormSession. open() opens the session, builds the
 * card, applies rights and mode, and lets the grid read its remaining keys once the event loop
 * runs again. Each command first settles a pending edit through settle(), acts through the
 * session's commands or record set, tells the grid model when a row changed outside it, and ends
 * in showRecord(). showRecord() reloads the bound controls and entry aids, then calls showState(),
 * which sets the count text and which commands are enabled. Closing goes through done(), which
 * asks about an unsaved record and a changed layout before writing the window's settings and log
 * entry.
 */
#include "TfrmMdiChildNew.h"

#include "detail/ui/DetailArea.h"

#include "FormEntryAids.h"

#include "FormFieldBinder.h"

#include "grid/PendingEdit.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "security/OperationLog.h"
#include "security/Permissions.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace vek {

TfrmMdiChildNew::TfrmMdiChildNew(AppContext &ctx, FormResource resource, GridSession *shared, QString mode, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_session(std::make_unique<FormSession>(ctx, std::move(resource), shared)),
      m_mode(std::move(mode))
{
    setObjectName(QStringLiteral("TfrmMdiChildNew"));
    setWindowTitle(QStringLiteral("自定义窗体"));
    setModal(true);
}

// The session's unique_ptr is destroyed right after this body, while QObject children are deleted
// only later by the QDialog base, so the children that use the records are deleted here first.
TfrmMdiChildNew::~TfrmMdiChildNew()
{
    delete m_details; // these before the session whose records they show
    m_details = nullptr;
    delete m_aids;
    m_aids = nullptr;
    delete m_binder;
    m_binder = nullptr;
}

// build() needs the opened session, and applyRights() looks up the actions build() made. The key
// release is queued until control returns to the event loop, which for the static openers is
// inside exec().
void TfrmMdiChildNew::open()
{
    m_session->open();
    build();
    applyRights();
    applyMode();
    // Every key is read once the first record is on screen; the count follows then.
    connect(&m_session->grid(), &GridSession::keysLoaded, this, &TfrmMdiChildNew::showState);
    QTimer::singleShot(0, this, [this] { m_session->grid().releaseKeys(); });
    buildDetails();
}

// Detail pages are built only for a saved resource (id above zero) that is not in browse mode;
// otherwise the detail area is left as it is.
void TfrmMdiChildNew::buildDetails()
{
    const GridResource &r = m_session->resource().grid;
    if (r.browseMode || r.id <= 0)
        return;
    m_details->build(r.id, &m_session->records());
}

// Each static opener builds the form on the stack, runs it modally and shows a VekError through
// the prompter instead of letting it escape.
void TfrmMdiChildNew::openResource(AppContext &ctx, const GridResource &resource, QWidget *parent)
{
    try {
        TfrmMdiChildNew form(ctx, FormResource::read(ctx.db, resource), nullptr, {}, parent);
        form.open();
        form.exec();
    } catch (const VekError &e) {
        ctx.prompter.error(e.message());
    }
}

// The read resource is marked fresh with the wizard's margins, so build() adds the design bar and
// placement starts from those margins.
void TfrmMdiChildNew::openNew(AppContext &ctx, const GridResource &resource, const FormMargins &margins, QWidget *parent)
{
    try {
        FormResource r = FormResource::read(ctx.db, resource);
        r.firstMargins = margins;
        r.fresh = true;
        TfrmMdiChildNew form(ctx, r, nullptr, {}, parent);
        form.open();
        form.exec();
    } catch (const VekError &e) {
        ctx.prompter.error(e.message());
    }
}

// The session is built on the grid's own GridSession, so the records edited here are the grid's.
void TfrmMdiChildNew::editGridRecord(AppContext &ctx, GridSession &grid, const QString &mode, QWidget *parent)
{
    try {
        TfrmMdiChildNew form(ctx, FormResource::read(ctx.db, grid.resource()), &grid, mode, parent);
        form.open();
        form.exec();
    } catch (const VekError &e) {
        ctx.prompter.error(e.message());
    }
}

// Modes other than add, edit and empty, such as display, only show the current record. In empty
// mode, a record set with rows but no current row moves to its first row, so the card does not
// open blank.
void TfrmMdiChildNew::applyMode()
{
    RecordSet &rs = m_session->records();
    if (m_mode == QLatin1String("add")) {
        addRecord();
    } else if (m_mode == QLatin1String("edit")) {
        editRecord();
    } else if (m_mode.isEmpty()) {
        if (rs.currentRow() < 0 && rs.rowCount() > 0)
            rs.first();
    }
    showRecord();
}

QWidget *TfrmMdiChildNew::control(const QString &field) const
{
    return m_binder ? m_binder->control(field) : nullptr;
}

QString TfrmMdiChildNew::statusText(int panel) const
{
    return panel == 0 ? m_hint->text() : m_count->text();
}

// Every command ends here: the controls reload first, then the aids refresh for the same record,
// then showState().
void TfrmMdiChildNew::showRecord()
{
    m_binder->load();
    if (m_aids)
        m_aids->showRecord();
    showState();
}

void TfrmMdiChildNew::showState()
{
    RecordSet &rs = m_session->records();
    // Positions are 1-based: current row 4 shows as 5, and no current row gives -1. While the
    // count is unknown the text reads like "5/…", or just the bare label when there is no current
    // row.
    const int position = rs.currentRow() < 0 ? -1 : rs.currentRow() + 1;
    if (rs.countKnown())
        m_count->setText(RecordCountText(position, rs.rowCount()));
    else // until every key is in
        m_count->setText(position < 0 ? QStringLiteral("记录数") : QStringLiteral("%1/…").arg(position));
    const bool browsing = rs.state() == RecordSet::State::Browse;
    const bool editing = rs.state() == RecordSet::State::Edit || rs.state() == RecordSet::State::Insert;
    action("actSave")->setEnabled(editing);
    action("actCancel")->setEnabled(editing);
    action("actEdit")->setEnabled(browsing && rs.currentRow() >= 0);
    action("actDelete")->setEnabled(browsing && rs.currentRow() >= 0);
    if (m_details)
        m_details->masterChanged();
    Q_EMIT recordShown();
    notifyStateChanged();
}

// Called by the bound controls and the blob boxes before their first change. A false return makes
// the caller show the record again; after a successful edit, empty fields get their defaults.
bool TfrmMdiChildNew::beginEdit()
{
    if (!m_session->mayUpdate())
        return false;
    // The control being typed into keeps its text: only the commands follow the state.
    const bool ok = m_session->commands().edit();
    if (ok)
        m_session->rules().fillEmptyDefaults(m_session->records());
    showState();
    return ok;
}

// An out-of-range row is pulled to the nearest end: Prior on row 0 asks for -1 and lands on 0, and
// Next on the last row stays there.
void TfrmMdiChildNew::moveTo(int row)
{
    RecordSet &rs = m_session->records();
    if (!settle(SettleChoice::Ask))
        return; // the user stays with the record being edited
    if (row < 0 || row >= rs.rowCount())
        row = std::clamp(row, 0, rs.rowCount() - 1);
    if (row >= 0)
        rs.seek(row);
    showRecord();
}

void TfrmMdiChildNew::addRecord()
{
    if (!settle(SettleChoice::Ask))
        return;
    m_session->commands().add();
    showRecord();
    if (!m_binder->controls().isEmpty())
        m_binder->controls().first()->setFocus();
}

// An edit starts only from a browsed current record, and defaults are filled only when the edit
// command succeeds; in every case the record is shown again.
void TfrmMdiChildNew::editRecord()
{
    RecordSet &rs = m_session->records();
    if (rs.state() == RecordSet::State::Browse && rs.currentRow() >= 0 && m_session->commands().edit())
        m_session->rules().fillEmptyDefaults(rs);
    showRecord();
}

void TfrmMdiChildNew::deleteRecord()
{
    if (!settle(SettleChoice::Ask))
        return;
    if (m_session->commands().remove())
        m_session->grid().model().rowChangedOutside();
    showRecord();
}

void TfrmMdiChildNew::cancelEdit()
{
    if (m_session->commands().cancel())
        m_session->grid().model().rowChangedOutside();
    showRecord();
}

// A record set with nothing to post counts as saved, so confirm() and askToClose() go on. Whatever
// the outcome, the grid model is told and the record is shown again in whatever state the record
// set is left in.
bool TfrmMdiChildNew::saveRecord()
{
    RecordSet &rs = m_session->records();
    if (rs.state() != RecordSet::State::Edit && rs.state() != RecordSet::State::Insert)
        return true;
    bool saved = false;
    try {
        rs.post();
        saved = true;
    } catch (const RecordRefused &) {
        // The rule has told why; the input stays for the user to correct.
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.error(e.text());
    } catch (const VekError &e) {
        m_ctx.prompter.error(QStringLiteral("记录保存失败:") + e.message());
    }
    m_session->grid().model().rowChangedOutside();
    showRecord();
    return saved;
}

void TfrmMdiChildNew::refreshRecords()
{
    if (!settle(SettleChoice::Ask))
        return;
    m_session->grid().model().refresh();
    showRecord();
}

void TfrmMdiChildNew::confirm()
{
    if (saveRecord())
        accept();
}

// Discard cancels without asking. Otherwise SettlePendingEdit asks the user. Stay returns false so
// the caller stops, and every result other than Nothing is reported to the grid model as an
// outside row change.
bool TfrmMdiChildNew::settle(SettleChoice choice)
{
    RecordSet &rs = m_session->records();
    if (choice == SettleChoice::Discard) {
        cancelEdit();
        return true;
    }
    const SettleResult r = SettlePendingEdit(rs, m_ctx.prompter, SettleMode::Ask);
    if (r == SettleResult::Stay)
        return false;
    if (r != SettleResult::Nothing)
        m_session->grid().model().rowChangedOutside();
    showRecord();
    return true;
}

bool TfrmMdiChildNew::editMode() const
{
    const RecordSet::State s = m_session->records().state();
    return s == RecordSet::State::Edit || s == RecordSet::State::Insert;
}

// Turning edit mode off settles with a question. Turning it on needs update rights and returns
// whether the record set actually entered edit or insert state.
bool TfrmMdiChildNew::setEditMode(bool on)
{
    if (!on)
        return settle(SettleChoice::Ask);
    if (!m_session->mayUpdate())
        return false;
    editRecord();
    return editMode();
}

RightsRecord TfrmMdiChildNew::rights() const
{
    return m_session->rules().windowRights();
}

// An unmodified record in Edit state is dropped silently, while a record in Insert state is asked
// about even when nothing was typed. Yes saves and keeps the form open if the save fails; No
// cancels; any other answer keeps the form open.
bool TfrmMdiChildNew::askToClose()
{
    RecordSet &rs = m_session->records();
    const QString caption = Prompter::systemCaption();
    if (rs.state() == RecordSet::State::Edit || rs.state() == RecordSet::State::Insert) {
        if (!rs.isModified() && rs.state() == RecordSet::State::Edit) {
            rs.cancel();
        } else {
            switch (m_ctx.prompter.question(caption, QStringLiteral("正在编辑当前的数据记录，要保存退出吗?"),
                                            Prompter::Buttons::YesNoCancel)) {
            case Prompter::Answer::Yes:
                if (!saveRecord())
                    return false;
                break;
            case Prompter::Answer::No:
                cancelEdit();
                break;
            default:
                return false;
            }
        }
    }
    // A changed layout is asked about next, after each page panel is moved back to its scroll
    // area's origin, and a failed layout save keeps the form open. Only without a layout change
    // does the CloseDataWindow setting, off by default, add a plain close confirmation.
    if (m_session->layoutChanged()) {
        for (QWidget *panel : std::as_const(m_panels))
            panel->move(0, 0);
        switch (m_ctx.prompter.question(caption, QStringLiteral("保存定义的屏幕吗?"), Prompter::Buttons::YesNoCancel)) {
        case Prompter::Answer::Yes:
            try {
                m_session->saveLayout();
            } catch (const VekError &e) {
                m_ctx.prompter.error(e.message());
                return false;
            }
            break;
        case Prompter::Answer::No:
            break;
        default:
            return false;
        }
    } else if (m_ctx.ini.boolValue(QStringLiteral("vek2000"), QStringLiteral("CloseDataWindow"), false)
               && m_ctx.prompter.question(caption, QStringLiteral("是否确定关闭窗体?")) != Prompter::Answer::Yes) {
        return false;
    }
    return true;
}

// The tab settings go under the window title as section, the same section and keys buildCard()
// reads back, and are written only for a form with more than one page.
void TfrmMdiChildNew::writeClosingSettings()
{
    const QString section = windowTitle();
    if (m_session->model().pageCount() > 1) {
        m_ctx.ini.setInt(section, QStringLiteral("TabStyle"), m_tabs->documentMode() ? 1 : 0);
        m_ctx.ini.setInt(section, QStringLiteral("TabPosition"), int(m_tabs->tabPosition()));
    }
    m_ctx.ini.setBool(section, QStringLiteral("ClassDisplay"), false);
    m_count->setText(QStringLiteral("记录数"));
    try {
        WriteLogEntry(m_ctx, LogKind::Exit, section);
    } catch (const VekError &) {
        // The log is no reason to keep a form open.
    }
}

// A form whose card was never built (no binder) closes at once. Otherwise askToClose() may veto
// the close; once it agrees, m_closing is set, so any later done() closes without asking or
// writing the settings again.
void TfrmMdiChildNew::done(int result)
{
    if (m_closing || !m_binder) {
        QDialog::done(result);
        return;
    }
    if (!askToClose())
        return;
    m_closing = true;
    writeClosingSettings();
    QDialog::done(result);
}

} // namespace vek
