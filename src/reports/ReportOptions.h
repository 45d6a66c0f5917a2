#pragma once

#include <QFlags>
#include <QFont>
#include <QString>

namespace vek {

// The settings of a table report that callers choose.
enum class ReportOption {
    GridTitle = 0x1,
    HLine = 0x2,
    VLine = 0x4,
    PageCode = 0x8,
    SeqNo = 0x10,
    ExpTitle = 0x20,
    Author = 0x40,
    CurrentDateTime = 0x80,
    Comment = 0x100,
    Head = 0x200,
    Foot = 0x400,
    NullValueOutput = 0x800,
};
Q_DECLARE_FLAGS(ReportOptions, ReportOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReportOptions)

enum class ReportPosition { Default, PaperCenter };
enum class ReportPen { Thin, Thick, Double };
enum class TitleUnderLine { None, Thin, Thick };
enum class ReportControl { DbGrid, DataSet };

// What a grid window adds around its table: three texts above and below every page
// ("&[page]" stands for the page number) and texts before and after the table.
struct PageDecor {
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    QFont headerFont, footerFont;
    QString before, after; // rich text (HTML) or plain text

    bool isEmpty() const
    {
        return headerLeft.isEmpty() && headerCenter.isEmpty() && headerRight.isEmpty() && footerLeft.isEmpty()
            && footerCenter.isEmpty() && footerRight.isEmpty() && before.isEmpty() && after.isEmpty();
    }
    static QString expandPage(QString text, int page)
    {
        return text.replace(QLatin1String("&[page]"), QString::number(page));
    }
};

} // namespace vek
