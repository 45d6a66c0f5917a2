/*
 * Creates the bound widget for each planned field of a form page and moves values between those
 * widgets and the record set. create() picks the widget by element kind through makeWidget(),
 * applies font, hint, geometry and read-only colours, and registers the widget under its
 * case-folded field name; readable fields also get a Binding. User changes go from the widgets'
 * signals through a per-field lambda to write(), which starts editing through m_beginEdit when
 * browsing, sets the value and emits edited(). load() and show() fill the widgets from the record
 * with m_loading set, so the widgets' own change signals are not written back. With
 * m_choicesByAids set, combo items and their handling are left to the entry aids.
 */
#include "FormFieldBinder.h"

#include "platform/RecordSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace vek {

namespace {

// A field gets only one suffix: the memo hint first, then the date hint, then the file hint. A
// document memo therefore shows the memo hint.
QString hintSuffix(const PlannedField &f)
{
    if (f.shape.kind == ElementKind::Memo)
        return QStringLiteral(":右键快捷菜单");
    if (f.shape.kind == ElementKind::Edit && f.column.isDate())
        return QStringLiteral(":日期型字段，输入格式:年-月-日(YYYY-MM-DD)\r\n");
    if (f.facts.documentField)
        return QStringLiteral(":\"文件型\"字段，可对应文件、目录、Http、Email\r\n双击左键或单击右键菜单打开");
    return {};
}

} // namespace

FormFieldBinder::FormFieldBinder(RecordSet &rs, QObject *parent) : QObject(parent), m_rs(rs) {}

QColor FormFieldBinder::readOnlyColor()
{
    return QColor(0xFF, 0xFB, 0xF0); // stored BGR $F0FBFF
}

// The text before the first bar, trimmed; a line without a bar is trimmed whole. Example: "7 |Red"
// gives "7".
QString FormFieldBinder::choiceCode(const QString &line)
{
    const int bar = line.indexOf(QLatin1Char('|'));
    return (bar < 0 ? line : line.left(bar)).trimmed();
}

// The text after the first bar, trimmed. A line without a bar is returned as it is.
QString FormFieldBinder::choiceName(const QString &line)
{
    const int bar = line.indexOf(QLatin1Char('|'));
    return bar < 0 ? line : line.mid(bar + 1).trimmed();
}

// A Date column accepts a QDate or text whose first ten characters are an ISO date. A DateTime is
// shown with seconds. Values that do not parse are shown as their raw text.
QString FormFieldBinder::textOf(const QVariant &value, const ColumnInfo &column)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (column.kind == ColumnInfo::Kind::Date) {
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(Qt::ISODate) : value.toString();
    }
    if (column.kind == ColumnInfo::Kind::DateTime) {
        const QDateTime t = value.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
    }
    return value.toString();
}

// Empty or blank text becomes null except for Text and Memo columns. Numbers and dates that do not
// parse stay as trimmed text. Example: "12 " in an Integer column gives 12, and "12a" gives "12a".
// Other kinds return the untrimmed text.
QVariant FormFieldBinder::valueOf(const QString &text, const ColumnInfo &column)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && column.kind != ColumnInfo::Kind::Text && column.kind != ColumnInfo::Kind::Memo)
        return QVariant();
    bool ok = false;
    switch (column.kind) {
    case ColumnInfo::Kind::Date: {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    case ColumnInfo::Kind::Integer: {
        const qlonglong n = t.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(t);
    }
    case ColumnInfo::Kind::Float:
    case ColumnInfo::Kind::Currency: {
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(t);
    }
    default:
        return text;
    }
}

// A widget is read-only when the caller asks, the dictionary says so, the column auto-increments,
// or the field is unreadable. Geometry is applied only when all four coordinates are set. An
// unreadable field gets a widget but no Binding, so it is never loaded or written.
QWidget *FormFieldBinder::create(const FormElement &e, const PlannedField &f, QWidget *page, const QFont &font, bool readOnly)
{
    readOnly = readOnly || f.facts.readOnly || f.column.autoIncrement || !f.facts.readable;
    QWidget *w = makeWidget(e, f, page, readOnly);
    w->setFont(font);
    const QString hint = f.caption + hintSuffix(f);
    w->setToolTip(hint);
    w->setStatusTip(hint);
    if (e.rect.isComplete())
        w->setGeometry(*e.rect.left, *e.rect.top, *e.rect.width, *e.rect.height);
    if (readOnly) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, readOnlyColor());
        p.setColor(QPalette::Window, readOnlyColor());
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    w->setProperty("vekField", f.column.name);
    m_controls.insert(f.column.name.toCaseFolded(), w);
    m_order << w;
    if (f.facts.readable)
        m_bindings << Binding{w, f, e.kind};
    return w;
}

QWidget *FormFieldBinder::makeWidget(const FormElement &e, const PlannedField &f, QWidget *page, bool readOnly)
{
    const QString name = f.column.name;
    // Writes through the first Binding with exactly this column name. A field without a Binding
    // writes nothing.
    auto changed = [this, name](const QVariant &value) {
        for (const Binding &b : std::as_const(m_bindings)) {
            if (b.field.column.name == name) {
                write(b, value);
                return;
            }
        }
    };
    // Check boxes are numbered by their dataset index, and every other kind by its kind index.
    const QString suffix = QString::number(e.kind == ElementKind::CheckBox ? f.shape.datasetIndex : f.shape.kindIndex);
    switch (e.kind) {
    case ElementKind::ComboBox: {
        auto *c = new QComboBox(page);
        c->setObjectName(QStringLiteral("DBComboBox") + suffix);
        c->setEditable(!f.facts.input.chooseOnly);
        c->setEnabled(!readOnly);
        // With the aids handling choices, the box is returned bare: its items and signals come
        // from the aids.
        if (m_choicesByAids)
            return c;
        // Each item shows the name and carries the code as data. A pick writes the code, and
        // typing writes the code of an item whose name equals the text, or else the text itself.
        for (const QString &line : f.facts.input.choices)
            c->addItem(choiceName(line), choiceCode(line));
        c->setEnabled(!readOnly);
        connect(c, &QComboBox::activated, this, [c, changed, this](int i) {
            if (!m_loading)
                changed(c->itemData(i));
        });
        if (c->isEditable())
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [c, changed](const QString &t) {
                const int i = c->findText(t);
                changed(i >= 0 ? c->itemData(i).toString() : t);
            });
        return c;
    }
    case ElementKind::RadioGroup: {
        auto *g = new QGroupBox(page);
        g->setObjectName(QStringLiteral("DBRadioGroup") + suffix);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(4, 2, 4, 2);
        auto *buttons = new QButtonGroup(g);
        const QStringList items = f.facts.input.choices;
        // At most five columns, filled row by row. Example: seven items give five columns, and the
        // sixth item goes to row 1, column 0. A button's id is its index into items.
        const int columns = std::max(1, std::min(int(items.size()), 5));
        for (int i = 0; i < items.size(); ++i) {
            auto *r = new QRadioButton(choiceName(items[i]), g);
            r->setProperty("vekCode", choiceCode(items[i]));
            r->setEnabled(!readOnly);
            buttons->addButton(r, i);
            grid->addWidget(r, i / columns, i % columns);
        }
        connect(buttons, &QButtonGroup::idClicked, this, [changed, items](int id) { changed(choiceCode(items.value(id))); });
        return g;
    }
    case ElementKind::CheckBox: {
        auto *c = new QCheckBox(e.text.value_or(name), page);
        c->setObjectName(QStringLiteral("DBCheckBox") + suffix);
        c->setEnabled(!readOnly);
        connect(c, &QCheckBox::clicked, this, [changed](bool on) { changed(on); });
        return c;
    }
    case ElementKind::Memo: {
        auto *m = new QPlainTextEdit(page);
        m->setObjectName(QStringLiteral("DBMemo") + suffix);
        m->setReadOnly(readOnly);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // setPlainText also emits textChanged, so loads are filtered out by m_loading.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m, changed] {
            if (!m_loading)
                changed(m->toPlainText());
        });
        return m;
    }
    case ElementKind::AttachmentBox:
    case ElementKind::DataImage:
    case ElementKind::OleBox: {
        // Pictures and attachments are shown; editing them comes with their own windows.
        auto *l = new QLabel(page);
        l->setObjectName((e.kind == ElementKind::AttachmentBox ? QStringLiteral("Edit")
                          : e.kind == ElementKind::DataImage ? QStringLiteral("DBImage")
                                                             : QStringLiteral("OleContainer"))
                         + suffix);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setScaledContents(e.kind == ElementKind::DataImage);
        return l;
    }
    default: {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("DBEdit") + suffix);
        edit->setReadOnly(readOnly);
        // Only text columns with a positive size limit the typed length.
        if (f.column.kind == ColumnInfo::Kind::Text && f.column.size > 0)
            edit->setMaxLength(f.column.size);
        const ColumnInfo column = f.column;
        connect(edit, &QLineEdit::textEdited, this, [changed, column](const QString &t) { changed(valueOf(t, column)); });
        return edit;
    }
    }
}

// Nothing is written during a load. On a browsed record with no row, no edit hook, or a refused
// edit, load() puts every widget back to the record's values, which drops the user's change.
// Values are written only in Edit or Insert, and edited() follows the write.
void FormFieldBinder::write(const Binding &b, const QVariant &value)
{
    if (m_loading)
        return;
    if (m_rs.state() == RecordSet::State::Browse) {
        if (m_rs.currentRow() < 0 || !m_beginEdit || !m_beginEdit()) {
            load();
            return;
        }
        // Entering edit may have given empty fields their defaults: show them, but leave
        // the control being typed into as the user has it.
        m_loading = true;
        for (const Binding &other : std::as_const(m_bindings)) {
            if (other.widget != b.widget)
                show(other);
        }
        m_loading = false;
    }
    if (m_rs.state() != RecordSet::State::Edit && m_rs.state() != RecordSet::State::Insert)
        return;
    m_rs.setValue(b.field.column.name, value);
    Q_EMIT edited(b.field.column.name);
}

void FormFieldBinder::load()
{
    m_loading = true;
    for (const Binding &b : std::as_const(m_bindings))
        show(b);
    m_loading = false;
}

void FormFieldBinder::show(const Binding &b)
{
    // Insert counts as being on a record even without a current row. A closed record set shows
    // every widget empty.
    const bool onRecord = m_rs.isOpen() && (m_rs.currentRow() >= 0 || m_rs.state() == RecordSet::State::Insert);
    const QVariant v = onRecord ? m_rs.value(b.field.column.name) : QVariant();
    const QString text = textOf(v, b.field.column);
    switch (b.kind) {
    case ElementKind::ComboBox: {
        auto *c = static_cast<QComboBox *>(b.widget);
        // With the aids, the stored text is looked up among the item lines. An editable box keeps
        // the text when no line matches.
        if (m_choicesByAids) {
            // The aids' items are the list's lines; a lookup's name is shown by the aids.
            const int i = c->findText(text);
            c->setCurrentIndex(i);
            if (c->isEditable() && i < 0)
                c->setEditText(text);
            break;
        }
        // Items carry codes as data, so the stored value is matched against the data. A value with
        // no item clears the selection, and an editable box shows the raw value.
        const int i = c->findData(text);
        if (c->isEditable()) {
            c->setCurrentIndex(i);
            c->setEditText(i >= 0 ? c->itemText(i) : text);
        } else {
            c->setCurrentIndex(i);
        }
        break;
    }
    case ElementKind::RadioGroup:
        for (auto *r : b.widget->findChildren<QRadioButton *>()) {
            // Auto-exclusivity is switched off while setting the buttons, so all of them can end
            // unchecked when the value is empty or matches no code.
            r->setAutoExclusive(false);
            r->setChecked(!text.isEmpty() && r->property("vekCode").toString() == text);
            r->setAutoExclusive(true);
        }
        break;
    case ElementKind::CheckBox:
        static_cast<QCheckBox *>(b.widget)->setChecked(v.toBool());
        break;
    case ElementKind::Memo:
        static_cast<QPlainTextEdit *>(b.widget)->setPlainText(text);
        break;
    case ElementKind::AttachmentBox: {
        // The companion field, when there is one, supplies the extension text shown for a stored
        // attachment.
        const QString ext = b.field.companion.isEmpty() || !onRecord ? QString() : m_rs.value(b.field.companion).toString();
        const bool empty = !RecordSet::hasBytes(v);
        static_cast<QLabel *>(b.widget)->setText(
            empty ? QStringLiteral("无附件,鼠标右键编辑")
                  : QStringLiteral("包含附件(") + (ext.isEmpty() ? QStringLiteral("包含附件") : ext) + QStringLiteral(")|双击打开"));
        break;
    }
    case ElementKind::DataImage: {
        QPixmap p;
        auto *l = static_cast<QLabel *>(b.widget);
        // Pages carry only the size of a picture: its bytes are read for this record.
        if (onRecord && RecordSet::hasBytes(v) && p.loadFromData(m_rs.bytes(b.field.column.name)))
            l->setPixmap(p);
        else
            l->setText(b.field.column.name);
        break;
    }
    case ElementKind::OleBox:
        static_cast<QLabel *>(b.widget)->setText(b.field.column.name);
        break;
    default:
        static_cast<QLineEdit *>(b.widget)->setText(text);
        break;
    }
}

} // namespace vek
