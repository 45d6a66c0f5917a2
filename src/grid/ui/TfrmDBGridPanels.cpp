// The grid window's side panels: classification dialog, retrieval panel, birthday list
// and school modes.
#include "TfrmDBGrid.h"

#include "BirthdayPanel.h"
#include "ClassificationPane.h"
#include "FooterView.h"
#include "RetrievalPanel.h"
#include "SchoolPanel.h"
#include "TfrmClassDialog.h"

#include "grid/BirthdayList.h"
#include "grid/RecordHint.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

void TfrmDBGrid::showClassDialog()
{
    QStringList captions;
    for (const GridField &f : m_session->fields())
        captions << f.caption;
    // An existing direct-child dialog is reused, so the captions gathered above reach the dialog
    // only when it is first created. Later calls just show it and raise it.
    auto *dialog = findChild<TfrmClassDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new TfrmClassDialog(m_ctx.ini, m_ctx.prompter, m_session->resource().title, captions, this);
        connect(dialog, &QDialog::accepted, this, [this] {
            // A pending cell edit must settle before the classification is rebuilt; if it cannot,
            // accepting the dialog changes nothing.
            if (!settleEdit())
                return;
            setUpClassification();
        });
    }
    dialog->show();
    dialog->raise();
}

void TfrmDBGrid::toggleRetrieval()
{
    if (!m_retrieval) {
        // Built on first use.
        const GridResource &r = m_session->resource();
        m_retrieval = new RetrievalPanel(m_ctx, r.table, r.title, m_session->records().columns(), r.queryFields,
                                         m_session->base(), this);
        // The retrieval panel goes at index 2 of the window's vertical layout. It is created on
        // the first call; every later call only flips its visibility.
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, m_retrieval);
        connect(m_retrieval, &RetrievalPanel::queryRequested, this, [this](const Condition &c) {
            if (!settleEdit())
                return;
            // A query the database rejects is reported, and afterRequery still runs, so the grid
            // reflects whatever filter the session holds afterwards.
            try {
                m_session->setFilter(GridSession::FilterLayer::Query, c);
                m_queryShown = false;
            } catch (const DbError &e) {
                m_ctx.prompter.error(e.message());
            }
            afterRequery();
        });
        connect(m_retrieval, &RetrievalPanel::queryCancelled, this, [this] {
            if (!settleEdit())
                return;
            // Cancelling puts an empty condition into the Query filter layer in place of the
            // panel's query.
            m_session->setFilter(GridSession::FilterLayer::Query, {});
            m_queryShown = false;
            afterRequery();
        });
        // Closing only hides the panel, so the next toggle shows the same panel with its entries.
        connect(m_retrieval, &RetrievalPanel::closeRequested, m_retrieval, &QWidget::hide);
        m_retrieval->setVisible(true);
        return;
    }
    m_retrieval->setVisible(!m_retrieval->isVisible());
}

void TfrmDBGrid::setUpBirthdayMode()
{
    m_toolBar->setVisible(false);
    m_birthday = new BirthdayPanel(this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_birthday);
    // The optional field is dereferenced without a check, so this mode needs a session that has a
    // birthday field.
    const QString field = *m_session->birthdayField();
    auto apply = [this, field](BirthdayChoice c) {
        if (!settleEdit())
            return;
        try {
            // Today's date is read on every choice, so a choice made after midnight uses the new
            // day. The condition replaces whatever the Query layer held.
            m_session->setFilter(GridSession::FilterLayer::Query, BirthdayCondition(m_ctx.db.dialect(), field, c, m_ctx.clock.today()));
        } catch (const DbError &e) {
            m_ctx.prompter.error(e.message());
        }
        afterRequery();
    };
    connect(m_birthday, &BirthdayPanel::choiceChanged, this, apply);
    // Closing the birthday panel fires the window's actClose action, so it closes the whole
    // window.
    connect(m_birthday, &BirthdayPanel::closeRequested, action("actClose"), &QAction::trigger);
    // The panel's initial choice is applied at once, so the grid opens already filtered.
    apply(m_birthday->choice());
}

void TfrmDBGrid::setUpSchoolMode()
{
    const SchoolSetup &setup = m_session->school();
    const GridResource &r = m_session->resource();
    m_toolBar->setVisible(false);
    m_table->setVisible(false);
    m_footer->setVisible(false);
    // The student list keeps its own count.
    m_recordLabel->setVisible(false);
    m_sortLabel->setVisible(false);
    m_school = new SchoolPanel(m_ctx, setup, r.table, r.title, SplitFieldList(r.fieldList), m_session->mayUpdate(),
                               m_table->parentWidget());
    auto *rightColumn = static_cast<QVBoxLayout *>(m_table->parentWidget()->layout());
    rightColumn->insertWidget(0, m_school, 1);
    rightColumn->setStretchFactor(m_tableRow, 0); // the hidden table leaves the room to the list
    connect(m_school, &SchoolPanel::countChanged, this, [this](int n) {
        // The student count goes to status slot 3 in place of the record count hidden above.
        Q_EMIT statusText(3, RecordCountLabel(QStringLiteral("学生数"), n));
    });
    // A change to the students rebuilds the class tree, so its groups follow the list.
    connect(m_school, &SchoolPanel::studentsChanged, m_classPane, &ClassificationPane::rebuild);
    connect(m_school, &SchoolPanel::closeRequested, action("actClose"), &QAction::trigger);

    m_classPane->setCaption(QStringLiteral("班级分组"));
    m_classPane->setFieldListVisible(false);
    m_classPane->build(ClassFields{setup.classField, {}, {}}, r.groupCounts);
    m_classPane->setVisible(true);
    // The class pane gets 180 px and the list gets the rest, at least 400. For example, a width of
    // 1000 gives {180, 820}, and a width of 500 gives {180, 400}.
    m_splitter->setSizes({180, qMax(400, width() - 180)});
    connect(m_classPane, &ClassificationPane::nodeSelected, this, [this] {
        // The root lists every student the resource shows; a class, its own.
        const QList<QVariant> path = m_classPane->selectedPath();
        // The current session condition is passed along, and an empty path (the root) sends an
        // empty class name.
        m_school->showStudents(m_session->current(), path.isEmpty() ? QString() : path.first().toString());
    });
    // Nobody is listed before a node is chosen.
    m_school->showStudents(Condition::never());
}

} // namespace vek
