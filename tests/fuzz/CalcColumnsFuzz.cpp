// Fuzz target for calculated columns. The first input line is a "CalcField" setting as the
// settings file holds it; each further line "name=text" is a field of the record. A cell
// shows nothing, a whole number or a number with two decimals, and never "-0".
#include "FuzzCheck.h"
#include "grid/CalcColumns.h"

#include <QHash>
#include <QRegularExpression>

using namespace vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr const char *kTarget = "CalcColumns";
    const QStringList parts = fuzz::splitInput(data, size, 2);
    const QString &setting = parts.at(0);

    const CalcDef def = ParseCalcSetting(setting, 3);
    fuzz::check(setting.contains(u':') ? def.caption + u':' + def.expression == setting : def.expression == setting,
                kTarget, QStringLiteral("\"%1\" splits into \"%2\" and \"%3\"").arg(setting, def.caption, def.expression));

    QHash<QString, QString> fields;
    for (const QString &line : parts.at(1).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            fields.insert(line.left(eq), line.mid(eq + 1));
    }
    const auto fieldText = [&fields](const QString &name) -> std::optional<QString> {
        const auto it = fields.constFind(name);
        return it == fields.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    const int recordNumber = int(size % 100000) + 1;
    const QString shown = EvaluateCalc(def, fieldText, recordNumber, QDate(2024, 2, 29));

    static const QRegularExpression number(QStringLiteral("^-?(\\d+|\\d*\\.\\d\\d)$"));
    const QString where = QStringLiteral("\"%1\" shows \"%2\"").arg(def.expression, shown);
    fuzz::check(shown.isEmpty() || number.match(shown).hasMatch(), kTarget, where);
    fuzz::check(shown != u"-0" && shown != u"-.00", kTarget, where);
    if (def.expression.trimmed() == QStringLiteral("序号"))
        fuzz::check(shown == QString::number(recordNumber), kTarget, where);
    return 0;
}
