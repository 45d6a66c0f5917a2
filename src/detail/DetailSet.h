#pragma once

#include "DetailPage.h"

#include <memory>
#include <vector>

namespace vek {

class Prompter;
class TDModule;

// The detail pages of one window, in DetailId order. Following the master takes its
// record on every page at once but reads only the page on screen; the others are read
// when they are shown.
class DetailSet {
public:
    DetailSet(TDModule &db, Prompter &prompter) : m_db(db), m_prompter(prompter) {}

    // Builds the pages of the resource. A table that will not open is told
    // ("打开数据表"+name+"错误!") and its page stays empty; the others are built. Throws
    // DbError when the links cannot be read.
    void build(int resourceId);
    void clear() { m_pages.clear(); }

    int count() const { return int(m_pages.size()); }
    DetailPage &page(int i) { return *m_pages.at(std::size_t(i)); }

    // Takes the master's record; the page visible (-1: none) is read at once.
    void follow(const MasterView &master, int visible);
    // A page comes on screen: reads it when the master moved since.
    void show(int index);

    static QString openFailedText(const QString &table)
    {
        return QStringLiteral("打开数据表") + table + QStringLiteral("错误!");
    }

private:
    TDModule &m_db;
    Prompter &m_prompter;
    std::vector<std::unique_ptr<DetailPage>> m_pages;
};

} // namespace vek
