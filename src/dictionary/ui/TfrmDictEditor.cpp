// The editing area of the dictionary window: the current row's values, their checks and
// their save.

#include "TfrmDict.h"

#include "catalog/CatalogTables.h"
#include "dictionary/DictionaryChecks.h"
#include "dictionary/DictionarySets.h"
#include "grid/GridTableModel.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>

namespace vek {

namespace {

// Each entry becomes one check box: column is its key in m_flags and the usys_dict column it loads
// and saves, label is its caption and hint its tooltip, which is empty for the three aggregate
// flags.
struct Flag {
    const char *column, *label, *hint;
};
// The order of these entries sets where each box sits, seven to a row, so the thirteen entries
// fill one row of seven and a second row of six.
const Flag kFlags[] = {
    {"IsNull", "值非空", "字段的值不允许为空"},           {"isUnique", "唯一", "输入值不能重复"},
    {"AutoAdd", "自动", "值自动加1或日期类型的日期值"},   {"Radio", "无线按钮", "无线按钮选择方式"},
    {"ChooseInput", "选择输入", "数据显示或输入时,只能从该列表中选取"},
    {"DocFile", "文件", "该字段存放文件名、目录或URL,鼠标双击可打开"},
    {"CountFlag", "统计", "按该字段进行分组计数统计"},   {"readonly", "只读", "字段不允许修改"},
    {"choosegrid", "弹出表格", "弹出表格选择输入"},       {"fvtSum", "求和", ""},
    {"fvtAvg", "平均", ""},                               {"fvtCount", "计数", ""},
    {"Event", "提醒", "事件提醒设置"},
};

// These are the preset formats of the editable format box, and the empty first entry means no
// format. showRow sets the box's edit text directly, so a stored format that is not in this list
// still shows.
const char *const kFormats[] = {"",           "123,456,789",   "12,34,56,789",  "$123,456,789",
                                "123,456,789$", "$12,34,56,789", "12,34,56,789$", "￥123,456,789",
                                "123,456,789￥", "￥12,34,56,789", "12,34,56,789￥"};

// A NULL becomes an empty string and any other value its trimmed text, so a stored NULL and a
// stored blank look the same to the widgets and to the comparisons made on save.
QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

// The editing area is built once. Each text box is registered in m_texts and each flag in m_flags
// under its column name. showRow and saveRow walk those hashes, so a widget added here under a
// column key is loaded and saved with no further code. The caller places the returned box.
QWidget *TfrmDict::buildEditor()
{
    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    // The label goes to (row, col) and the box to col + 1, so each text takes two grid columns and
    // two texts fill a grid row.
    auto text = [&](const char *column, const char *label, const char *hint, int row, int col) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(column));
        e->setToolTip(QString::fromUtf8(hint));
        m_texts.insert(QString::fromLatin1(column), e);
        grid->addWidget(new QLabel(QString::fromUtf8(label), box), row, col);
        grid->addWidget(e, row, col + 1);
        return e;
    };
    // The name starts read-only, and setNameEditable opens it only for a new row or a row with no
    // TableName.
    QLineEdit *field = text("EField", "字段名称", "只要当添加新的公有属性时，字段名称可以被定义", 0, 0);
    field->setReadOnly(true);
    text("Cfield", "中文解释", "字段中文解释", 0, 2);
    // The filter makes leaving this box run checkDefault.
    text("DefaultValue", "默认值(&D)", "字段初始值", 1, 0)->installEventFilter(this);
    text("GridTitleCaption", "多层表头", "表格显示，其中多层表头以|分格 如：AAA|BBB", 1, 2);

    auto *flags = new QGridLayout;
    int i = 0;
    for (const Flag &f : kFlags) {
        auto *c = new QCheckBox(QString::fromUtf8(f.label), box);
        c->setObjectName(QStringLiteral("chk") + QLatin1String(f.column));
        c->setToolTip(QString::fromUtf8(f.hint));
        m_flags.insert(QString::fromLatin1(f.column), c);
        // For example, the eighth flag (i = 7, CountFlag) lands in row 1, column 0.
        flags->addWidget(c, i / 7, i % 7);
        ++i;
    }
    // Grid rows are filled out of order (2 here, then 5, 3 and 4), but the layout places them by
    // row number, so the screen shows flags, range kinds, range groups, then the numeric and event
    // groups.
    grid->addLayout(flags, 2, 0, 1, 4);

    auto *extras = new QHBoxLayout;
    auto *numeric = new QGroupBox(QStringLiteral("数值字段"), box);
    numeric->setToolTip(QStringLiteral("设置数值字段格式，其他类型无效"));
    auto *nl = new QHBoxLayout(numeric);
    m_format = new QComboBox(numeric);
    m_format->setObjectName(QStringLiteral("cboDisplayFormat"));
    m_format->setEditable(true);
    m_format->setToolTip(QStringLiteral("自定义格式，如￥200.03可定义为:￥###.##"));
    for (const char *f : kFormats)
        m_format->addItem(QString::fromUtf8(f));
    m_digit = new QComboBox(numeric);
    m_digit->setObjectName(QStringLiteral("cboDigit"));
    m_digit->setToolTip(QStringLiteral("浮点数的小数位数"));
    // The empty first item stands for no digit count, and showRow falls back to it when the stored
    // Digit is not 0 to 9.
    m_digit->addItem(QString());
    for (int d = 0; d <= 9; ++d)
        m_digit->addItem(QString::number(d));
    nl->addWidget(new QLabel(QStringLiteral("格式"), numeric));
    nl->addWidget(m_format, 1);
    nl->addWidget(new QLabel(QStringLiteral("小数位"), numeric));
    nl->addWidget(m_digit);
    extras->addWidget(numeric, 2);
    auto *event = new QGroupBox(QStringLiteral("事件提示"), box);
    event->setObjectName(QStringLiteral("grpEvent"));
    auto *el = new QHBoxLayout(event);
    auto *eventName = new QLineEdit(event);
    eventName->setObjectName(QStringLiteral("edtEventName"));
    eventName->setToolTip(QStringLiteral("生日提醒时，该字段的中文解释必须为“出生日期”"));
    // EventName sits in the event group but is keyed in m_texts, so it is loaded and saved like
    // the other text columns.
    m_texts.insert(QStringLiteral("EventName"), eventName);
    el->addWidget(new QLabel(QStringLiteral("名称"), event));
    el->addWidget(eventName, 1);
    extras->addWidget(event, 1);
    grid->addLayout(extras, 5, 0, 1, 4);

    auto *kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("字段取值范围,来自于(&R)"), box));
    m_rangeKind = new QButtonGroup(box);
    const char *kindNames[] = {"表字段", "自定义", "数值范围"};
    // The button ids 0, 1 and 2 are the IsDefine values that saveRow stores and also the page
    // indexes of m_rangeGroups. The pages must therefore be added in the same order: source,
    // custom, numbers.
    for (int k = 0; k < 3; ++k) {
        auto *r = new QRadioButton(QString::fromUtf8(kindNames[k]), box);
        r->setObjectName(QStringLiteral("rdoDefine%1").arg(k));
        m_rangeKind->addButton(r, k);
        kinds->addWidget(r);
    }
    kinds->addStretch(1);
    grid->addLayout(kinds, 3, 0, 1, 4);

    m_rangeGroups = new QStackedWidget(box);
    m_rangeGroups->setObjectName(QStringLiteral("rangeGroups"));
    auto *source = new QGroupBox(QStringLiteral("数据来源"), m_rangeGroups);
    source->setObjectName(QStringLiteral("grpSource"));
    auto *sf = new QFormLayout(source);
    m_fromTable = new QComboBox(source);
    m_fromTable->setObjectName(QStringLiteral("cboFromTable"));
    m_fromField = new QComboBox(source);
    m_fromField->setObjectName(QStringLiteral("cboFromField"));
    m_fromField->setEditable(true);
    m_fromField->setToolTip(QStringLiteral("显示指定字段的内容"));
    auto *rField = new QLineEdit(source);
    rField->setObjectName(QStringLiteral("edtRField"));
    rField->setToolTip(QStringLiteral("当前表的子字段"));
    // RField is keyed in m_texts, so it loads and saves by column like the other text boxes, not
    // through the source combo boxes.
    m_texts.insert(QStringLiteral("RField"), rField);
    m_childField = new QComboBox(source);
    m_childField->setObjectName(QStringLiteral("cboChildField"));
    m_childField->setEditable(true);
    m_statement = new QPlainTextEdit(source);
    m_statement->setObjectName(QStringLiteral("edtFromTableSQL"));
    m_statement->setToolTip(QStringLiteral("显示字段及条件，缺省为整个表。 如：select 姓名,性别 from 人员表 where 性别=‘男’"));
    m_statement->setMaximumHeight(48);
    sf->addRow(QStringLiteral("表名称"), m_fromTable);
    sf->addRow(QStringLiteral("字段名称"), m_fromField);
    sf->addRow(QStringLiteral("关联子字段"), rField);
    sf->addRow(QStringLiteral("关联子字段值"), m_childField);
    sf->addRow(m_statement);
    auto *custom = new QGroupBox(QStringLiteral("自定义(&U)"), m_rangeGroups);
    custom->setObjectName(QStringLiteral("grpCustom"));
    auto *cl = new QVBoxLayout(custom);
    m_range = new QPlainTextEdit(custom);
    m_range->setObjectName(QStringLiteral("edtRange"));
    m_range->setToolTip(QStringLiteral("自定义列表"));
    m_range->setMaximumHeight(96);
    cl->addWidget(m_range);
    auto *numbers = new QGroupBox(QStringLiteral("数值范围"), m_rangeGroups);
    numbers->setObjectName(QStringLiteral("grpNumbers"));
    auto *nf = new QFormLayout(numbers);
    // saveRow writes a blank Minvalue or Maxvalue as NULL rather than as empty text.
    for (const char *column : {"Minvalue", "Maxvalue"}) {
        auto *e = new QLineEdit(numbers);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(column));
        m_texts.insert(QString::fromLatin1(column), e);
        // Comparing with a QByteArray compares the characters, not the pointers, so each column
        // gets its own Chinese label.
        nf->addRow(QString::fromUtf8(column == QByteArray("Minvalue") ? "最小值" : "最大值"), e);
    }
    // Only leaving the upper bound runs checkRange, which checks both bounds together.
    m_texts.value(QStringLiteral("Maxvalue"))->installEventFilter(this);
    m_rangeGroups->addWidget(source);
    m_rangeGroups->addWidget(custom);
    m_rangeGroups->addWidget(numbers);
    // The row table above takes the height the groups do not need.
    m_rangeGroups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    grid->addWidget(m_rangeGroups, 4, 0, 1, 4);

    // A click on a kind button switches the page. Picking a table refills both field lists from
    // that table's columns.
    connect(m_rangeKind, &QButtonGroup::idClicked, this, &TfrmDict::showRangeKind);
    connect(m_fromTable, &QComboBox::textActivated, this, &TfrmDict::fillFieldLists);
    return box;
}

// An id outside 0 to 2, for example a stored IsDefine of 5, falls back to 1, the custom list. The
// matching radio button is checked here too, so button and page stay in step when the call comes
// from showRow or insertRow rather than a click.
void TfrmDict::showRangeKind(int kind)
{
    if (kind < 0 || kind > 2)
        kind = 1;
    if (QAbstractButton *b = m_rangeKind->button(kind))
        b->setChecked(true);
    m_rangeGroups->setCurrentIndex(kind);
    // Only the group shown claims height, so the row table keeps the rest.
    for (int i = 0; i < m_rangeGroups->count(); ++i)
        m_rangeGroups->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                                i == kind ? QSizePolicy::Maximum : QSizePolicy::Ignored);
    // After the size policies change, the layout must recompute before the row table can take back
    // the freed height.
    m_rangeGroups->updateGeometry();
}

// Both lists are cleared first, so a table the database does not know leaves them empty.
// actualTableName maps the chosen name to the database's own, and an empty result stops here. Blob
// and memo columns are left out. The field box ends with no selection, so showRow's setEditText
// decides what shows.
void TfrmDict::fillFieldLists(const QString &table)
{
    m_fromField->clear();
    m_childField->clear();
    const QString actual = m_ctx.db.actualTableName(table);
    if (actual.isEmpty())
        return;
    QStringList names;
    for (const ColumnInfo &c : m_ctx.db.columns(actual))
        if (c.kind != ColumnInfo::Kind::Blob && c.kind != ColumnInfo::Kind::Memo)
            names << c.name;
    m_fromField->addItems(names);
    m_childField->addItems(names);
    m_fromField->setCurrentIndex(-1);
}

// The row's values go into m_loaded under lower-cased column names, so later lookups ignore case.
// For row -1, or a failed seek, m_loaded stays empty and every widget is cleared. writeRow
// compares against m_loaded, so the area must be filled here before a save. m_inserting is reset
// as well.
void TfrmDict::showRow(int row)
{
    m_row = row;
    m_loaded.clear();
    RecordSet &rs = m_model->records();
    const bool has = row >= 0 && rs.seek(row);
    // When there is no row, the has test in the loop condition skips reading entirely.
    for (int c = 0; has && c < rs.columns().size(); ++c)
        m_loaded.insert(rs.columns().at(c).name.toLower(), rs.value(rs.columns().at(c).name));
    auto loaded = [&](const QString &column) { return m_loaded.value(column.toLower()); };
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(textOf(loaded(it.key())));
    for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it)
        it.value()->setChecked(loaded(it.key()).toBool());
    // Range keeps its text untrimmed, line breaks and all.
    m_range->setPlainText(loaded(QStringLiteral("Range")).toString());
    m_statement->setPlainText(textOf(loaded(QStringLiteral("FromTableSQL"))));
    m_fromTable->clear();
    QStringList tables;
    // The table list is rebuilt on every row, leaving out catalog tables, so a table created since
    // the last row still appears.
    for (const QString &t : m_ctx.db.tableNames())
        if (!IsCatalogTable(t))
            tables << t;
    m_fromTable->addItems(tables);
    const QString from = textOf(loaded(QStringLiteral("FromTable")));
    // MatchFixedString compares without case. A stored table that is not listed gives -1, which
    // leaves no selection.
    m_fromTable->setCurrentIndex(m_fromTable->findText(from, Qt::MatchFixedString));
    // The lists are filled from the stored name, not from the selection. setEditText then shows
    // the stored field names even when they are not in the lists.
    fillFieldLists(from);
    m_fromField->setEditText(textOf(loaded(QStringLiteral("FromFieldName"))));
    m_childField->setEditText(textOf(loaded(QStringLiteral("childField"))));
    // A NULL IsDefine shows the custom page (1), while a stored 0 shows the table source page.
    showRangeKind(loaded(QStringLiteral("IsDefine")).isNull() ? 1 : loaded(QStringLiteral("IsDefine")).toInt());
    // The Type text decides which aggregate and date flags may be changed. A disabled box still
    // shows its stored state, and saveRow still saves it.
    const DictionaryChecks::Enables e = DictionaryChecks::enablesFor(textOf(loaded(QStringLiteral("Type"))));
    m_flags.value(QStringLiteral("fvtSum"))->setEnabled(e.sumAndAverage);
    m_flags.value(QStringLiteral("fvtAvg"))->setEnabled(e.sumAndAverage);
    m_flags.value(QStringLiteral("fvtCount"))->setEnabled(e.dateEvents);
    m_flags.value(QStringLiteral("Event"))->setEnabled(e.dateEvents);
    // The lookup is by object name, so it depends on the group built in buildEditor keeping the
    // name grpEvent.
    findChild<QWidget *>(QStringLiteral("grpEvent"))->setEnabled(e.dateEvents);
    m_format->setEditText(textOf(loaded(QStringLiteral("DisplayFormat"))));
    // A Digit that is not 0 to 9, such as blank or "12", gives -1 from findText, and max turns
    // that into 0, the blank item.
    m_digit->setCurrentIndex(std::max(0, m_digit->findText(textOf(loaded(QStringLiteral("Digit"))))));
    m_inserting = false;
    // The name becomes editable only for an existing row whose TableName is blank.
    setNameEditable(has && textOf(loaded(QStringLiteral("TableName"))).isEmpty());
}

// The typed default is checked against the row's loaded type, read under the lower-cased key. On a
// new row m_loaded is empty, so the type is blank. When there is a message, it is shown and the
// text is selected for retyping.
bool TfrmDict::checkDefault()
{
    QLineEdit *e = m_texts.value(QStringLiteral("DefaultValue"));
    const auto m = DictionaryChecks::defaultValue(textOf(m_loaded.value(QStringLiteral("type"))), e->text());
    if (!m)
        return true;
    m_ctx.prompter.error(*m);
    e->setFocus();
    e->selectAll();
    return false;
}

// Focus goes to the upper bound whichever bound the message is about.
bool TfrmDict::checkRange()
{
    QLineEdit *max = m_texts.value(QStringLiteral("Maxvalue"));
    const auto m = DictionaryChecks::range(m_texts.value(QStringLiteral("Minvalue"))->text(), max->text());
    if (!m)
        return true;
    m_ctx.prompter.error(*m);
    max->setFocus();
    return false;
}

// On focus loss the checks only warn: their result is ignored and the focus still moves. saveRow
// runs them again and refuses the save. The event is always passed on.
bool TfrmDict::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_texts.value(QStringLiteral("DefaultValue")))
            checkDefault();
        else if (watched == m_texts.value(QStringLiteral("Maxvalue")))
            checkRange();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vek
