#pragma once

#include "reports/ReportSource.h"
#include "reports/TextMeasurer.h"

#include <QStringList>

namespace vek::test {

// Every character 10 units wide, lines 16 high: page counts that do not depend on the
// fonts installed.
class FixedMeasurer : public TextMeasurer {
public:
    explicit FixedMeasurer(double height = 16) : m_height(height) {}
    double width(const QString &text) const override { return 10.0 * text.size(); }
    double lineHeight() const override { return m_height; }
    QStringList wrap(const QString &text, double width) const override
    {
        const int per = qMax(1, int(width / 10));
        QStringList out;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                out.append(QString());
            for (int i = 0; i < line.size(); i += per)
                out.append(line.mid(i, per));
        }
        return out;
    }

private:
    double m_height;
};

// Rows held as text, in columns of given widths; the last column is a number.
class TableSource : public ReportSource {
public:
    QList<ReportColumn> cols;
    QList<QStringList> rows;
    int current = 0;

    static TableSource numbered(int count)
    {
        TableSource s;
        s.cols = {{QStringLiteral("姓名"), 100, Qt::AlignLeft, Qt::AlignLeft, false},
                  {QStringLiteral("分数"), 60, Qt::AlignRight, Qt::AlignHCenter, true}};
        for (int i = 0; i < count; ++i)
            s.rows.append({QStringLiteral("学生%1").arg(i + 1), QString::number(i + 1)});
        return s;
    }
    QList<ReportColumn> columns() const override { return cols; }
    int rowCount() const override { return rows.size(); }
    int currentRow() const override { return current; }
    QString text(int row, int column) const override { return rows.value(row).value(column); }
};

} // namespace vek::test
