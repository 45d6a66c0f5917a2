#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace vek {

struct AppContext;
class VekError;

// The frame of the user and group lists: a list on the left and a column of buttons,
// each with its hint, on the right.
class ListDialog : public QDialog {
    Q_OBJECT
public:
    // The caption of the lists' messages.
    static QString caption() { return QStringLiteral("系统提示！"); }

protected:
    ListDialog(AppContext &ctx, const QString &title, const QStringList &columns, QWidget *parent);

    QPushButton *addButton(const char *name, const char *text, const char *hint);
    // What follows stands at the bottom of the column.
    void addButtonGap();
    // Tells why a change did not happen: a refusal by the rules or the rights as a
    // warning, any other failure as an error.
    void tell(const VekError &e);

    AppContext &m_ctx;
    QTableWidget *m_grid = nullptr;

private:
    QVBoxLayout *m_buttons = nullptr;
};

} // namespace vek
