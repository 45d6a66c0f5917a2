/*
 * Builds the table design dialog in one of two modes and hands what was entered to TableDesign.
 * Each field is a row of m_fields: kind, length and scale are cell widgets, while name, required
 * flag and default are items. fieldOfRow reads one row back, and design() gathers the rows that
 * have a name. confirm runs the design through TableDesign; on a refusal it warns and keeps the
 * dialog open, otherwise it accepts. The static newTable and addField run the dialog modally and
 * return its outcome.
 */
#include "TfrmTableDesign.h"

#include "platform/AppContext.h"
#include "platform/Prompter.h"
#include "platform/ui/DialogButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// A frameless spin box for a table cell with range low..high. QSpinBox clamps a starting value
// outside that range, so spin(0, 38, 40, p) shows 38.
QSpinBox *spin(int low, int high, int value, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    s->setFrame(false);
    return s;
}

} // namespace

TfrmTableDesign::TfrmTableDesign(AppContext &ctx, Mode mode, const QString &table, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_mode(mode)
{
    setObjectName(QStringLiteral("TfrmTableDesign"));
    setWindowTitle(mode == Mode::NewTable ? QStringLiteral("新建数据表") : QStringLiteral("增加字段"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_table = new QLineEdit(table, this);
    m_table->setObjectName(QStringLiteral("tableName"));
    // In AddField mode the name is fixed to the table passed in, because the field goes into that
    // existing table.
    m_table->setReadOnly(mode == Mode::AddField);
    form->addRow(QStringLiteral("数据表名称"), m_table);
    auto *identityRow = new QHBoxLayout;
    m_identity = new QCheckBox(QStringLiteral("自动编号主键"), this);
    m_identity->setObjectName(QStringLiteral("identityKey"));
    m_identity->setChecked(true);
    m_identityName = new QLineEdit(QStringLiteral("ID"), this);
    m_identityName->setObjectName(QStringLiteral("identityName"));
    // The name box follows the check box, so unticking it greys out the identity name.
    connect(m_identity, &QCheckBox::toggled, m_identityName, &QWidget::setEnabled);
    identityRow->addWidget(m_identity);
    identityRow->addWidget(m_identityName, 1);
    // Only a new table offers an identity key. In AddField mode the box is unchecked and hidden,
    // so design() yields an empty identityName.
    if (mode == Mode::NewTable)
        form->addRow(QStringLiteral("主键"), identityRow);
    else {
        m_identity->setChecked(false);
        m_identity->hide();
        m_identityName->hide();
    }
    root->addLayout(form);

    m_fields = new QTableWidget(0, 6, this);
    m_fields->setObjectName(QStringLiteral("fieldTable"));
    m_fields->setHorizontalHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("类型"), QStringLiteral("长度/位数"),
                                         QStringLiteral("小数位"), QStringLiteral("必填"), QStringLiteral("默认值")});
    m_fields->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_fields->horizontalHeader()->setSectionResizeMode(DefaultColumn, QHeaderView::Stretch);
    m_fields->verticalHeader()->hide();
    root->addWidget(m_fields, 1);

    auto *row = new QHBoxLayout;
    // The add and remove row buttons exist only for a new table. AddField keeps its single
    // starting row, which confirm requires to be the one named field.
    if (mode == Mode::NewTable) {
        QPushButton *add = DialogButton(QStringLiteral("增加字段"), "addFieldButton", this);
        QPushButton *remove = DialogButton(QStringLiteral("删除字段"), "removeFieldButton", this);
        connect(add, &QPushButton::clicked, this, [this] { addFieldRow(); });
        connect(remove, &QPushButton::clicked, this, &TfrmTableDesign::removeFieldRow);
        row->addWidget(add);
        row->addWidget(remove);
    }
    row->addStretch();
    QPushButton *ok = DialogButton(QStringLiteral("确定"), "okButton", this);
    QPushButton *cancel = DialogButton(QStringLiteral("取消"), "cancelButton", this);
    row->addWidget(ok);
    row->addWidget(cancel);
    root->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TfrmTableDesign::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every dialog opens with one field row holding DesignField's defaults.
    addFieldRow();
    resize(620, 360);
}

// Appends a row at the end. Each kind entry carries its kind as int data, which fieldOfRow and the
// lambda below read back, so the order of kinds() need not follow the enum values. The length
// column shows precision for a number and length otherwise, within 1..kMaxTextLength; scale runs
// 0..38.
void TfrmTableDesign::addFieldRow(const DesignField &field)
{
    const int row = m_fields->rowCount();
    m_fields->insertRow(row);
    m_fields->setItem(row, NameColumn, new QTableWidgetItem(field.name));
    auto *kind = new QComboBox(m_fields);
    for (DesignField::Kind k : TableDesign::kinds())
        kind->addItem(TableDesign::kindName(k), int(k));
    kind->setCurrentIndex(int(TableDesign::kinds().indexOf(field.kind)));
    m_fields->setCellWidget(row, KindColumn, kind);
    const bool number = field.kind == DesignField::Kind::Number;
    m_fields->setCellWidget(row, LengthColumn, spin(1, TableDesign::kMaxTextLength, number ? field.precision : field.length, m_fields));
    m_fields->setCellWidget(row, ScaleColumn, spin(0, 38, field.scale, m_fields));
    auto *required = new QTableWidgetItem;
    required->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    required->setCheckState(field.required ? Qt::Checked : Qt::Unchecked);
    m_fields->setItem(row, RequiredColumn, required);
    m_fields->setItem(row, DefaultColumn, new QTableWidgetItem(field.defaultValue));
    // A number's length is its digits; the default text length follows a switch to text.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, kind] {
        // The lambda finds its own row by scanning for its combo, because removing an earlier row
        // shifts the row numbers. Switching to Number only caps an oversized length: a text length
        // of 50 becomes 18 digits, while 30 stays 30.
        for (int r = 0; r < m_fields->rowCount(); ++r) {
            if (m_fields->cellWidget(r, KindColumn) != kind)
                continue;
            // The cast relies on LengthColumn always holding the spin box that addFieldRow put
            // there.
            auto *length = static_cast<QSpinBox *>(m_fields->cellWidget(r, LengthColumn));
            const auto k = DesignField::Kind(kind->currentData().toInt());
            if (k == DesignField::Kind::Number && length->value() > 38)
                length->setValue(18);
        }
    });
    // Selects the new row's name cell, so removeFieldRow acts on this row until another one is
    // picked.
    m_fields->setCurrentCell(row, NameColumn);
}

// With no current row (-1) nothing is removed. Removing every row leaves design() with no fields.
void TfrmTableDesign::removeFieldRow()
{
    const int row = m_fields->currentRow();
    if (row >= 0)
        m_fields->removeRow(row);
}

// The one length spin box fills both length and precision; a Number row showing 10 gives precision
// 10 and length 10. The name is trimmed, and a missing name item gives an empty name. The default
// is kept as typed.
DesignField TfrmTableDesign::fieldOfRow(int row) const
{
    DesignField f;
    const QTableWidgetItem *name = m_fields->item(row, NameColumn);
    f.name = name ? name->text().trimmed() : QString();
    f.kind = DesignField::Kind(static_cast<QComboBox *>(m_fields->cellWidget(row, KindColumn))->currentData().toInt());
    const int length = static_cast<QSpinBox *>(m_fields->cellWidget(row, LengthColumn))->value();
    f.length = length;
    f.precision = length;
    f.scale = static_cast<QSpinBox *>(m_fields->cellWidget(row, ScaleColumn))->value();
    // Every row made by addFieldRow has a RequiredColumn item, so it is used without a null check.
    f.required = m_fields->item(row, RequiredColumn)->checkState() == Qt::Checked;
    const QTableWidgetItem *def = m_fields->item(row, DefaultColumn);
    f.defaultValue = def ? def->text() : QString();
    return f;
}

// Table and identity names are trimmed, and identityName is empty whenever the key box is
// unchecked.
TableDesign TfrmTableDesign::design() const
{
    TableDesign d;
    d.table = m_table->text().trimmed();
    d.identityName = m_identity->isChecked() ? m_identityName->text().trimmed() : QString();
    for (int r = 0; r < m_fields->rowCount(); ++r) {
        const DesignField f = fieldOfRow(r);
        // A row left without a name is no field.
        if (!f.name.isEmpty())
            d.fields << f;
    }
    return d;
}

void TfrmTableDesign::confirm()
{
    const TableDesign d = design();
    std::optional<QString> problem;
    // NewTable hands the whole design to create. AddField needs exactly one named row, so a row
    // left without a name gets this prompt instead of reaching the database. Any returned text is
    // a refusal.
    if (m_mode == Mode::NewTable)
        problem = d.create(m_ctx.db);
    else if (d.fields.size() != 1)
        problem = QStringLiteral("请输入要增加的字段!");
    else
        problem = TableDesign::addField(m_ctx.db, d.table, d.fields.first());
    if (problem) {
        m_ctx.prompter.warning(*problem);
        return;
    }
    accept();
}

QString TfrmTableDesign::newTable(AppContext &ctx, QWidget *parent)
{
    // design() is read after exec returns, while dlg is still alive; the table name comes back
    // trimmed, and a cancel gives an empty name.
    TfrmTableDesign dlg(ctx, Mode::NewTable, {}, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.design().table : QString();
}

bool TfrmTableDesign::addField(AppContext &ctx, const QString &table, QWidget *parent)
{
    TfrmTableDesign dlg(ctx, Mode::AddField, table, parent);
    // True only when the dialog was accepted, which confirm does only after the field was added.
    return dlg.exec() == QDialog::Accepted;
}

} // namespace vek
