#pragma once

#include <QListWidget>

class QComboBox;

namespace vek {

// The search list of a combo box: a list under the box, as wide as the box, offering the
// items that match what was typed (hint "双击选择"). It does not take the focus, so
// typing goes on in the box; a click on an item hands it over with chosen() and closes
// the list. objectName "searchList".
class SearchListPopup : public QListWidget {
    Q_OBJECT
public:
    explicit SearchListPopup(QComboBox *box);

    // Shows items under the box; the height follows the box's item count.
    void offer(const QStringList &items);

Q_SIGNALS:
    void chosen(const QString &item);

private:
    QComboBox *m_box;
};

} // namespace vek
