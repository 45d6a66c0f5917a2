#pragma once

#include <QString>
#include <functional>

namespace vek {

class Prompter;
class RecordSet;

// "第一条" and "下一条" of the locate and replace windows over a window's records: the
// first match from the first record, or from the record after the current one, asking
// whether to start again at the end. -1 (and "对不起，没找到你指定的记录!") when nothing
// matches.
class RecordSearch {
public:
    using Matches = std::function<bool(const QString &value)>;

    // wrapQuestion: the window's own "已到最后一条记录了…" text.
    RecordSearch(RecordSet &rs, Prompter &prompter, QString wrapQuestion);

    int first(const QString &field, const Matches &matches);
    int next(const QString &field, const Matches &matches);

private:
    int notFound();

    RecordSet &m_rs;
    Prompter &m_prompter;
    QString m_wrapQuestion;
};

} // namespace vek
