// Building a data form: chrome, command bars, pages and the controls on them.
#include "TfrmMdiChildNew.h"

#include "detail/ui/DetailArea.h"
#include "detail/ui/TfrmRelation.h"

#include "FormEntryAids.h"

#include "FormBlobBoxes.h"
#include "FormFieldBinder.h"
#include "analysis/ui/TfrmQuery.h"

#include "form/FormPlacement.h"
#include "dictionary/FieldDictionary.h"
#include "platform/IniFile.h"
#include "platform/RecordSet.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vek {

namespace {

// A color marked as a system color takes the given palette color instead of its stored RGB value.
QColor colorOf(WinColor c, const QColor &systemColor)
{
    return c.isSystem() ? systemColor : QColor::fromRgb(c.rgb());
}

// Without a stored font the base is used as it is. An empty face or a size of zero or less keeps
// the base's family or size, while bold, italic, underline and strike-out always come from the
// stored font.
QFont fontOf(const std::optional<StoredFont> &stored, const QFont &base)
{
    if (!stored)
        return base;
    QFont f = base;
    if (!stored->face.isEmpty())
        f.setFamily(stored->face);
    if (stored->pointSize() > 0)
        f.setPointSize(stored->pointSize());
    f.setBold(stored->bold);
    f.setItalic(stored->italic);
    f.setUnderline(stored->underline);
    f.setStrikeOut(stored->strikeOut);
    return f;
}

// Only a rect with all four values is applied; otherwise the widget keeps the geometry it already
// has.
void place(QWidget *w, const LayoutRect &r)
{
    if (r.isComplete())
        w->setGeometry(*r.left, *r.top, *r.width, *r.height);
}

} // namespace

// Every action is a child of the form and is registered by name, which is how action() and the
// connections find it; a second action under the same name replaces the first in the lookup.
QAction *TfrmMdiChildNew::addAction(const QString &name, const QString &text, const QString &hint)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    m_actions.insert(name, a);
    return a;
}

// The title is set first because it is also the INI section buildCard() reads the tab settings
// from. buildCommands() must run before the layout is put together, since the bars and navigator
// it makes are placed here.
void TfrmMdiChildNew::build()
{
    const FormResource &r = m_session->resource();
    setWindowTitle(r.grid.title.isEmpty() ? QStringLiteral("自定义窗体") : r.grid.title);
    // No border drops the frame. Single and dialog borders lose the size grip and are fixed to
    // their first size at the end; other borders keep a grip.
    switch (r.chrome.border) {
    case WindowBorder::None:
        setWindowFlag(Qt::FramelessWindowHint);
        break;
    case WindowBorder::Single:
    case WindowBorder::Dialog:
        setSizeGripEnabled(false);
        break;
    default:
        setSizeGripEnabled(true);
        break;
    }
    buildCommands();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const CommandBarPlace place = r.chrome.bar;
    if (place == CommandBarPlace::Top)
        root->addWidget(m_bar);
    if (r.fresh)
        root->addWidget(buildDesignBar());
    auto *middle = new QHBoxLayout;
    // The card over its detail pages, the card the larger; the user drags the split.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("cardAndDetails"));
    split->setChildrenCollapsible(false);
    auto *card = new QWidget(split);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildCard(column);
    if (r.chrome.navigator)
        column->addWidget(m_navigator);
    else
        m_navigator->hide(); // outside every layout it would sit over the command bar
    m_details = new DetailArea(m_ctx, split);
    split->addWidget(card);
    split->addWidget(m_details);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    middle->addWidget(split, 1);
    root->addLayout(middle, 1);
    // The confirm bar stands upright to the right of the card for a Right bar, or for display mode
    // with no bar, and gets its own row for ConfirmBar; buildCommands() already made it visible
    // under the same conditions.
    if (place == CommandBarPlace::Right || (m_mode == QLatin1String("display") && place == CommandBarPlace::None)) {
        m_confirmBar->setOrientation(Qt::Vertical);
        middle->addWidget(m_confirmBar);
    } else if (place == CommandBarPlace::ConfirmBar) {
        root->addWidget(m_confirmBar);
    }
    if (place == CommandBarPlace::Bottom)
        root->addWidget(m_bar);
    // The main bar is shown only at the top or bottom; for other places it is in no layout and
    // hidden.
    m_bar->setVisible(place == CommandBarPlace::Top || place == CommandBarPlace::Bottom);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("statusBar"));
    m_hint = new QLabel(m_status);
    m_count = new QLabel(QStringLiteral("记录数"), m_status);
    m_count->setObjectName(QStringLiteral("recordCount"));
    m_status->addWidget(m_hint, 80);
    m_status->addWidget(m_count, 15);
    root->addWidget(m_status);
    // The grid shows the count of its own records.
    m_status->setVisible(m_session->ownsRecords());

    buildMenu(root);

    const FormModel::Window &w = m_session->model().window;
    // Without a stored width or height the window opens 760 or 560 pixels wide or high.
    resize(w.width.value_or(760), w.height.value_or(560));
    if (w.opensMaximized())
        setWindowState(Qt::WindowMaximized);
    // A single or dialog border keeps the size the layout gives.
    if (r.chrome.border == WindowBorder::Single || r.chrome.border == WindowBorder::Dialog)
        setFixedSize(size());
}

void TfrmMdiChildNew::buildMenu(QVBoxLayout *root)
{
    // Shown only when the resource asks for it, and never while rights are in force.
    if (!m_session->resource().chrome.hasMenu || m_ctx.user.rightsInForce())
        return;
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("formMenu"));
    QMenu *design = bar->addMenu(QStringLiteral("设计"));
    // Each entry is "name|text" split on the bar; the command and navigator lists use the same
    // form.
    for (const char *name : {"actDesignMode|设计模式", "actGroupPanel|分组显示"}) {
        const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('|'));
        QAction *a = addAction(parts[0], parts[1]);
        // The designer and the form's group panel are not part of the program yet.
        a->setEnabled(false);
        design->addAction(a);
    }
    // Quit rejects, which still passes through done() and its close questions.
    QAction *quit = addAction("actQuit", "退出");
    connect(quit, &QAction::triggered, this, &QDialog::reject);
    bar->addAction(quit);
    root->setMenuBar(bar);
}

void TfrmMdiChildNew::buildCommands()
{
    // Bar order: card, the editing commands, the four moves, refresh, then print, query and
    // statistics with the query builder inserted right after Query, then the links and close.
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("commandBar"));
    m_bar->addAction(addAction("actCard", "卡片"));
    m_bar->addAction(addAction("actAdd", "添加", "添加新记录"));
    m_bar->addAction(addAction("actEdit", "修改", "修改记录"));
    m_bar->addAction(addAction("actDelete", "删除", "删除记录"));
    m_bar->addAction(addAction("actCancel", "取消", "取消编辑"));
    m_bar->addAction(addAction("actSave", "保存", "保存数据"));
    m_bar->addAction(addAction("actFirst", "第一条"));
    m_bar->addAction(addAction("actPrior", "上一条"));
    m_bar->addAction(addAction("actNext", "下一条"));
    m_bar->addAction(addAction("actLast", "最末条"));
    m_bar->addAction(addAction("actRefresh", "刷新"));
    QAction *advanced = addAction("actAdvanced", "高级", "组合查询");
    connect(advanced, &QAction::triggered, this, [this] { TfrmQuery::RunQueryBuilder(m_ctx, *this, this); });
    for (const char *name : {"actPrint|打印", "actQuery|查询", "actStatistics|统计"}) {
        const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('|'));
        QAction *a = addAction(parts[0], parts[1]);
        // Their windows are not part of the program yet.
        a->setEnabled(false);
        a->setToolTip(parts[1] + QStringLiteral("（尚未提供）"));
        m_bar->addAction(a);
        if (parts[0] == u"actQuery")
            m_bar->addAction(advanced);
    }
    // The detail links of the form, for system users.
    QAction *relation = addAction("actRelation", "主子表", "主子表关联定义");
    // The action is visible only to system users, and the trigger checks again; the detail pages
    // are rebuilt only for a saved resource when the link editor returns true.
    relation->setVisible(m_ctx.user.isSystemUser());
    connect(relation, &QAction::triggered, this, [this] {
        const GridResource &r = m_session->resource().grid;
        if (m_ctx.user.isSystemUser() && r.id > 0 && TfrmRelation::EditLinks(m_ctx, r.id, r.title, r.table, this))
            buildDetails();
    });
    m_bar->addAction(relation);
    m_bar->addAction(addAction("actClose", "关闭"));
    action("actCard")->setEnabled(false);
    action("actCard")->setToolTip(QStringLiteral("表格视图（尚未提供）"));

    // The spacer expands so Confirm and Dismiss sit at the far end of the bar.
    m_confirmBar = new QToolBar(this);
    m_confirmBar->setObjectName(QStringLiteral("confirmBar"));
    m_confirmBar->setVisible(false);
    auto *spacer = new QWidget(m_confirmBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_confirmBar->addWidget(spacer);
    m_confirmBar->addAction(addAction("actConfirm", "确认"));
    m_confirmBar->addAction(addAction("actDismiss", "取消"));
    const CommandBarPlace place = m_session->resource().chrome.bar;
    const bool display = m_mode == QLatin1String("display");
    m_confirmBar->setVisible(place == CommandBarPlace::Right || place == CommandBarPlace::ConfirmBar
                             || (display && place == CommandBarPlace::None));
    // In display mode the bar may be shown, but both of its buttons stay disabled.
    if (display) {
        action("actConfirm")->setEnabled(false);
        action("actDismiss")->setEnabled(false);
    }

    m_navigator = new QToolBar(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    for (const char *name : {"navFirst|第一条", "navPrior|上一条", "navNext|下一条", "navLast|最后一条"}) {
        const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('|'));
        m_navigator->addAction(addAction(parts[0], parts[1], parts[1]));
    }

    // on() connects a named action's trigger with the form as context, so each connection ends
    // with the form.
    auto on = [this](const char *name, auto slot) { connect(action(QString::fromLatin1(name)), &QAction::triggered, this, slot); };
    on("actAdd", [this] { addRecord(); });
    on("actEdit", [this] { editRecord(); });
    on("actDelete", [this] { deleteRecord(); });
    on("actCancel", [this] { cancelEdit(); });
    on("actSave", [this] { saveRecord(); });
    on("actRefresh", [this] { refreshRecords(); });
    on("actClose", [this] { reject(); });
    on("actConfirm", [this] { confirm(); });
    on("actDismiss", [this] { reject(); });
    RecordSet &rs = m_session->records();
    // The act and nav sets get the same four moves. Prior and Next step from the current row and
    // rely on moveTo() pulling the row into range, so Prior on row 0 stays on row 0.
    for (const char *prefix : {"act", "nav"}) {
        const QString p = QString::fromLatin1(prefix);
        connect(action(p + "First"), &QAction::triggered, this, [this] { moveTo(0); });
        connect(action(p + "Prior"), &QAction::triggered, this, [this, &rs] { moveTo(rs.currentRow() - 1); });
        connect(action(p + "Next"), &QAction::triggered, this, [this, &rs] { moveTo(rs.currentRow() + 1); });
        // rs.completeKeys() runs before rowCount() is read, so the last row is taken after the key
        // list is completed.
        connect(action(p + "Last"), &QAction::triggered, this, [this, &rs] {
            rs.completeKeys();
            moveTo(rs.rowCount() - 1);
        });
    }
    // The moves, Add, Delete and Refresh are also bound to the record-window interface's commands;
    // Edit, Cancel and Save are not.
    bindCommand(RecordCommand::First, action("actFirst"));
    bindCommand(RecordCommand::Prior, action("actPrior"));
    bindCommand(RecordCommand::Next, action("actNext"));
    bindCommand(RecordCommand::Last, action("actLast"));
    bindCommand(RecordCommand::Add, action("actAdd"));
    bindCommand(RecordCommand::Delete, action("actDelete"));
    bindCommand(RecordCommand::Refresh, action("actRefresh"));
}

// The form font comes from the vek2000 section (宋体, 12 points by default) and is kept as a
// property so buildPage() can read it for each page.
void TfrmMdiChildNew::buildCard(QVBoxLayout *column)
{
    FormSession &s = *m_session;
    const FormResource &r = s.resource();
    QFont formFont(m_ctx.ini.value(QStringLiteral("vek2000"), QStringLiteral("FontName"), QStringLiteral("宋体")));
    formFont.setPointSize(m_ctx.ini.intValue(QStringLiteral("vek2000"), QStringLiteral("FontSize"), 12));
    setProperty("vekFormFont", formFont);

    const QFontMetrics canvas(font());
    const QFontMetrics form(formFont);
    FormMetrics metrics;
    // The pixel size is used, or else height minus leading minus 3, at least 1, and the result is
    // stored negated: a 16-pixel-high font without leading gives -13.
    metrics.canvasFontHeight = -std::max(1, font().pixelSize() > 0 ? font().pixelSize() : canvas.height() - canvas.leading() - 3);
    metrics.formFontHeight = form.height();
    metrics.labelFontHeight = form.height();
    metrics.textWidth = [canvas](const QString &t) { return canvas.horizontalAdvance(t); };
    metrics.labelTextWidth = [form](const QString &t) { return form.horizontalAdvance(t); };
    LabelSettings labels;
    // The label settings come from the Label section: aligned, 5 from the left and no colon by
    // default.
    labels.align = m_ctx.ini.boolValue(QStringLiteral("Label"), QStringLiteral("LabelAlign"), true);
    labels.left = m_ctx.ini.intValue(QStringLiteral("Label"), QStringLiteral("Left"), 5);
    labels.colon = m_ctx.ini.boolValue(QStringLiteral("Label"), QStringLiteral("Colon"), false);
    // Placement runs on the model before any page is built, so buildPage() sees the model as
    // placed.
    FormPlacement::place(s.model(), s.plan(), r.style, r.shortCut, metrics, labels, r.firstMargins);
    // A chosen definition file is the whole layout: no title is added to it.
    if (r.definitionFile.isEmpty())
        FormPlacement::addTitleLabel(s.model(), r.grid.title, metrics);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->setTabBarAutoHide(true); // one page without detail tables shows no tab
    const QString section = windowTitle();
    // The stored tab position is clamped to the four QTabWidget positions, so a stored 7 gives 3
    // (East) and -2 gives 0 (North).
    m_tabs->setTabPosition(QTabWidget::TabPosition(std::clamp(m_ctx.ini.intValue(section, QStringLiteral("TabPosition"), 0), 0, 3)));
    m_tabs->setDocumentMode(m_ctx.ini.intValue(section, QStringLiteral("TabStyle"), 0) != 0);
    const int pageCount = s.model().pageCount();
    // The binder asks beginEdit() before its first change and leaves combo boxes to the aids; the
    // blob boxes use the same beginEdit() and, on a change, reload the controls and the command
    // state.
    m_binder = new FormFieldBinder(s.records(), this);
    m_binder->setBeginEdit([this] { return beginEdit(); });
    m_binder->setChoicesByAids(true);
    FormBlobBoxes::Hooks blobHooks;
    blobHooks.beginEdit = [this] { return beginEdit(); };
    blobHooks.changed = [this] {
        m_binder->load();
        showState();
    };
    m_blobBoxes = new FormBlobBoxes(s.records(), m_ctx.prompter, blobHooks, this);
    m_aids = new FormEntryAids(m_ctx.db, m_ctx.prompter, m_ctx.clock, s.records(), s.grid().dictionaryKey(), this);
    // What the aids write (a chosen code, a picked day) puts the record into edit state.
    connect(m_aids, &FormEntryAids::fieldChanged, this, [this] { showState(); });
    // Each edit in a bound control has the aids show the calculated boxes again.
    connect(m_binder, &FormFieldBinder::edited, m_aids, &FormEntryAids::showCalcBoxes);
    // Pages are numbered from 1 as in the elements, while the model's page list starts at 0, hence
    // p - 1. A system background takes the dialog's Button color.
    for (int p = 1; p <= pageCount; ++p) {
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("page%1").arg(p));
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, colorOf(s.model().pages[p - 1].background, palette().color(QPalette::Button)));
        panel->setPalette(pal);
        buildPage(panel, p);
        scroll->setWidget(panel);
        // The scroll area keeps the size buildPage() gave the panel and scrolls when the window is
        // smaller.
        scroll->setWidgetResizable(false);
        const QString caption = pageCount == 1 ? QStringLiteral("基本信息") : r.pages.caption(p);
        m_tabs->addTab(scroll, caption);
        // The panels are kept for askToClose(), which moves them back to the origin.
        m_panels << panel;
    }
    column->addWidget(m_tabs, 1);
}

// Makes the elements of one page in the model's element order and sizes the panel to hold them.
// controlOf lets a caption label find its control by dataset index, but only a control made
// earlier in the list; tabbed collects the data controls for the tab order.
void TfrmMdiChildNew::buildPage(QWidget *panel, int page)
{
    FormSession &s = *m_session;
    const QFont formFont = property("vekFormFont").value<QFont>();
    const bool readOnlyForm = !s.mayUpdate();
    QHash<int, QWidget *> controlOf; // dataset index -> control
    QList<QWidget *> tabbed;
    QRect bounds(0, 0, 400, 300);
    for (const FormElement &e : s.model().elements) {
        if (e.page != page)
            continue;
        QWidget *w = nullptr;
        if (e.isDataControl()) {
            // An element whose field is not in the plan gets no control and does not widen the
            // page.
            const PlannedField *f = s.plan().field(e.fieldName);
            if (!f)
                continue;
            w = m_binder->create(e, *f, panel, fontOf(e.font, formFont), readOnlyForm);
            // A custom base color applies only to an editable control whose color is neither the
            // kind's default nor a system color.
            if (!f->facts.readOnly && !readOnlyForm && e.color != FormElement::defaultColor(e.kind) && !e.color.isSystem()) {
                QPalette p = w->palette();
                p.setColor(QPalette::Base, QColor::fromRgb(e.color.rgb()));
                w->setPalette(p);
            }
            controlOf.insert(e.datasetIndex, w);
            tabbed << w;
            attachEntryAids(w, *f);
            // The cast takes the binder's control for a picture or attachment field to be a
            // QLabel; the box is read-only when the form or the field is.
            if (e.kind == ElementKind::DataImage || e.kind == ElementKind::AttachmentBox)
                m_blobBoxes->attach(static_cast<QLabel *>(w), f->column.name, e.kind == ElementKind::DataImage,
                                    readOnlyForm || f->facts.readOnly);
        } else if (e.isLabel()) {
            // A label without text shows 标签. Caption labels are named by their dataset index, and
            // free labels share one name.
            auto *l = new QLabel(e.text.value_or(QStringLiteral("标签")), panel);
            l->setObjectName(e.kind == ElementKind::CaptionLabel ? QStringLiteral("DynaLabel%1").arg(e.datasetIndex)
                                                                 : QStringLiteral("UserDefineLabel"));
            l->setFont(fontOf(e.font, formFont));
            l->setWordWrap(true);
            l->setAlignment(e.alignment == TextAlignment::Right ? Qt::AlignRight | Qt::AlignVCenter
                            : e.alignment == TextAlignment::Center ? Qt::AlignCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter);
            if (QWidget *buddy = controlOf.value(e.datasetIndex); buddy && e.kind == ElementKind::CaptionLabel)
                l->setBuddy(buddy);
            // A free label with a full rect may grow but never shrinks below its size hint; a
            // caption label is widened afterwards when its text does not fit, with its height
            // unchanged.
            if (e.kind == ElementKind::FreeLabel && e.rect.isComplete())
                l->setGeometry(*e.rect.left, *e.rect.top, std::max(*e.rect.width, l->sizeHint().width()), std::max(*e.rect.height, l->sizeHint().height()));
            else
                place(l, e.rect);
            if (e.kind == ElementKind::CaptionLabel && l->width() < l->sizeHint().width())
                l->resize(l->sizeHint().width(), l->height());
            w = l;
        } else if (e.kind == ElementKind::CalcBox) {
            // The calculated value is filled in by the entry aids, record by record.
            auto *box = new QLineEdit(panel);
            box->setObjectName(QStringLiteral("CalcField"));
            box->setProperty("vekExpression", e.calcExpression());
            box->setReadOnly(true);
            box->setFrame(e.border);
            box->setToolTip(e.calcCaption());
            place(box, e.rect);
            m_aids->attachCalcBox(box, e.calcCaption() + ':' + e.calcExpression());
            w = box;
        } else {
            auto *frame = new QFrame(panel);
            // A Frame element becomes a horizontal line, raised or sunken; every other drawn kind
            // becomes a box, with pictures and animations showing their text as tooltip.
            if (e.kind == ElementKind::Frame) {
                frame->setFrameShape(QFrame::HLine);
                frame->setFrameShadow(e.raised ? QFrame::Raised : QFrame::Sunken);
            } else {
                frame->setFrameShape(QFrame::Box);
                if (e.kind == ElementKind::Picture || e.kind == ElementKind::Animation)
                    frame->setToolTip(e.text.value_or(QString()));
            }
            place(frame, e.rect);
            frame->lower(); // drawn elements lie behind the data controls
            w = frame;
        }
        // bounds starts at 0,0,400,300, so its right is 399 and its bottom 299, and with the
        // 20-pixel margin a page is never smaller than 419 by 319.
        bounds = bounds.united(w->geometry());
    }
    panel->resize(bounds.right() + 20, bounds.bottom() + 20);
    // Tab order: by top, then by left.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](QWidget *a, QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (int i = 1; i < tabbed.size(); ++i)
        setTabOrder(tabbed[i - 1], tabbed[i]);
}

// The control counts as read-only for the aids when the aids' own description, the field, an
// auto-increment column or the form's lack of update right says so.
void TfrmMdiChildNew::attachEntryAids(QWidget *control, const PlannedField &field)
{
    // A field the user may not read shows nothing, aids included.
    if (!field.facts.readable)
        return;
    FormEntryField f = m_aids->describe(field.column.name);
    f.readOnly = f.readOnly || field.facts.readOnly || field.column.autoIncrement || !m_session->mayUpdate();
    m_aids->attach(control, f);
}

// Add and Delete need both the update right and the rules' permission; Edit, Cancel and Save need
// only the update right. This sets visibility, while showState() sets enabling by record state.
void TfrmMdiChildNew::applyRights()
{
    FormSession &s = *m_session;
    const bool update = s.mayUpdate();
    const RecordRules &rules = s.rules();
    action("actAdd")->setVisible(update && rules.mayAdd());
    action("actDelete")->setVisible(update && rules.mayDelete());
    for (const char *name : {"actEdit", "actCancel", "actSave"})
        action(QString::fromLatin1(name))->setVisible(update);
    // Confirm stays disabled in display mode, on top of what buildCommands() already set.
    action("actConfirm")->setEnabled(action("actConfirm")->isEnabled() && m_mode != QLatin1String("display"));
    // Statistics shows with the main bar and some field counted by the dictionary.
    FieldDictionary dict(m_ctx.db);
    // isVisibleTo(this) judges the main bar against the form, so the check works before the form
    // is shown.
    action("actStatistics")->setVisible(m_bar->isVisibleTo(this) && dict.HasStatisticsFields(s.grid().dictionaryKey()));
}

} // namespace vek
