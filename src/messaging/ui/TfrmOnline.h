#pragma once

#include <QDialog>

class QTabWidget;
class QTableWidget;

namespace vek {

struct AppContext;

// "在线用户": the login sessions on three pages, "联机用户", "脱机用户" and "全部用户"
// (online first), read again by "刷新".
class TfrmOnline : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOnline(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the three pages; false (after telling the user) when they cannot be read.
    bool refresh();
    // How many users the last refresh found online.
    int onlineCount() const { return m_onlineCount; }
    QTableWidget *page(int index) const;
    // "打印": the page shown through the report preview.
    void print();

private:
    AppContext &m_ctx;
    QTabWidget *m_pages = nullptr;
    int m_onlineCount = 0;
};

void ShowOnlineUsers(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
