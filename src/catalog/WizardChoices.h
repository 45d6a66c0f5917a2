#pragma once

#include "ResourceKind.h"
#include "platform/ColumnInfo.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vek {

// What the new data window wizard is making.
enum class WizardUse { DataForm, Grid };
inline ResourceKind KindOfUse(WizardUse use) { return use == WizardUse::DataForm ? ResourceKind::DataForm : ResourceKind::Grid; }

// Everything the wizard hands to the creation step.
struct WizardResult {
    QString title;
    QString table;
    QStringList fields;       // chosen fields; empty: all fields
    QString description;
    bool shared = false;
    int leftMargin = 160;     // 10 .. 200
    int topMargin = 90;       // 0 .. 400
    int style = 0;            // 0 vertical, 1 horizontal
    bool shortCut = false;
    bool companionGrid = false;
    bool multiPage = false;
    int pageCount = 1;        // the page-count box
    QStringList pageFields;   // each starts a new page
    QStringList pageCaptions; // one per page
    bool externalTable = false;
    QString definitionFile;

    QString fieldList() const { return fields.join(QLatin1Char(',')); }
    // As stored: 0 for a single-page form.
    int storedPageCount() const { return multiPage ? pageCount : 0; }
    // Page fields and captions are stored only for more than one page.
    QString storedPageFields() const;
    QString storedPageCaptions() const;
};

// The wizard's rules, free of widgets: lists, limits, texts and the checks of "确定" and "完成".
class WizardChoices {
public:
    static constexpr int kMaxPages = 10; // the finish page has ten title boxes
    static constexpr int kMinLeft = 10, kMaxLeft = 200, kMinTop = 0, kMaxTop = 400;

    static QString caption(WizardUse use);
    // The name box's hint: never a title, even when it arrives as text.
    static QString nameHint() { return QStringLiteral("在此输入窗体名称"); }

    // The fields offered: all but "ShareMemo" and auto-increment fields, in table order.
    static QStringList availableFields(const ColumnList &columns);

    // Status bar texts.
    static QString fieldCountText(int selected);
    static QString titleText(const QString &typed);

    // Page fields: the page count follows their number, and at most kMaxPages - 1 of them
    // fit the title boxes.
    static int pageCountFor(int pageFields) { return pageFields + 1; }
    static int pageCountMinimum(int pageFields) { return pageFields; }
    static bool canAddPageField(int pageFields) { return pageFields < kMaxPages - 1; }
    // The fields page fields may come from: the chosen ones, or all when none were chosen.
    static QStringList pageFieldSource(const QStringList &chosen, const QStringList &available);

    // Finish page: label and title box of page n (1-based).
    static QString pageLabelText(int n) { return QStringLiteral("第&%1页").arg(n); }
    static QString pageBoxHint(int n) { return QStringLiteral("第%1页").arg(n); }
    static QString initialPageTitle(const QString &title, int n) { return title + QStringLiteral("(&%1)").arg(n); }
    static QRect pageLabelRect(int n) { return {48, (n - 1) * 26 + 10, 56, 17}; }
    static QRect pageBoxRect(int n) { return {104, (n - 1) * 26 + 10, 217, 21}; }
    static QString finishCaption(int pageCount);

    // Brings the result into its limits before it is stored: margins and page count in
    // range, page fields that are no longer among the fields shown dropped (and the page
    // count with them), captions cut to the page count.
    static void settle(WizardResult &r, const QStringList &available);

    // Whether a resource with this title and kind exists.
    using ExistsFn = std::function<bool(const QString &title, ResourceKind kind)>;
    // The checks of "确定" and "完成" in order; fills the default description. Returns the
    // message to show, or nothing when the result may be created.
    static std::optional<QString> validate(WizardResult &r, WizardUse use, const QString &currentCaption,
                                           const ExistsFn &exists);
};

} // namespace vek
