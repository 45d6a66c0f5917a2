#pragma once

#include <QWidget>

namespace vek {

class TDBExpress;

// One page of a report as a sheet of paper: outline, shadow and corner marks, the page
// drawn by the report's own routine. Only this one page image exists at a time.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(const TDBExpress &report, QWidget *parent = nullptr);
    void setPage(int page);
    int page() const { return m_page; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TDBExpress &m_report;
    int m_page = 0; // 0: nothing built yet
};

} // namespace vek
